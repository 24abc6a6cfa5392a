/*
 * Shows toasts from two pieces of static state that have to agree: the queue, which decides
 * whether a message is shown and which toasts must go, and one overlay that holds their cards. The
 * four calls named after a kind lead to show(), which finds the host window, asks the queue, makes
 * the overlay on demand and adds the card. Cards report back through the overlay's signals, and
 * the overlay goes with its last toast.
 */
#include "core/widgets/app_notifier.h"

#include "core/widgets/toast_card.h"
#include "core/widgets/toast_overlay.h"

#include <QPointer>

namespace {

// The overlay is a child of the host window and dies with it; the QPointer then turns null by
// itself, so null covers both "none yet" and "gone with its window".
QPointer<ToastOverlay>& overlayHolder() {
    static QPointer<ToastOverlay> overlay;
    return overlay;
}

} // namespace

ToastQueue& AppNotifier::queue() {
    static ToastQueue queue;
    return queue;
}

ToastOverlay* AppNotifier::overlay() {
    return overlayHolder().data();
}

void AppNotifier::success(QWidget* context, const QString& message) {
    show(context, message, AppNotifType::success);
}

void AppNotifier::error(QWidget* context, const QString& message) {
    show(context, message, AppNotifType::error);
}

void AppNotifier::warning(QWidget* context, const QString& message) {
    show(context, message, AppNotifType::warning);
}

void AppNotifier::info(QWidget* context, const QString& message) {
    show(context, message, AppNotifType::info);
}

QWidget* AppNotifier::hostWindowOf(QWidget* context) {
    if (!context) {
        return nullptr;
    }
    // window() stops at a dialog, which is a window itself, so the loop goes on from its parent: a
    // button in a dialog over the main window gives first the dialog, then the main window.
    QWidget* window = context->window();
    while (window->parentWidget()) {
        window = window->parentWidget()->window();
    }
    return window;
}

std::optional<quint64> AppNotifier::show(QWidget* context, const QString& message, AppNotifType type) {
    if (message.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QWidget* host = hostWindowOf(context);
    if (!host) {
        return std::nullopt;
    }
    ToastQueue& toasts = queue();
    // Done before the queue is asked, so that it decides without toasts that are no longer on
    // screen. The loop walks a copy because the removals change the list.
    if (!overlayHolder()) {
        // The previous layer went with its window: whatever it showed is gone too.
        for (const ToastQueue::Toast& toast : QList<ToastQueue::Toast>(toasts.toasts())) {
            toasts.remove(toast.id);
        }
    }
    const std::optional<ToastQueue::Shown> shown = toasts.show(message, type);
    if (!shown) {
        return std::nullopt;
    }
    if (!overlayHolder()) {
        auto* layer = new ToastOverlay(host);
        QObject::connect(layer, &ToastOverlay::cardLeaving, layer,
                         [](quint64 id) { queue().markLeaving(id); });
        QObject::connect(layer, &ToastOverlay::cardDismissed, layer,
                         [](quint64 id) { AppNotifier::remove(id); });
        overlayHolder() = layer;
    }
    ToastOverlay* layer = overlayHolder();
    layer->addCard(shown->toast);
    // A card on screen leaves through its own dismissal and is removed when the overlay reports
    // it; a toast without a card would never be reported, so it is removed here.
    for (const quint64 id : shown->dismiss) {
        if (ToastCard* card = layer->card(id)) {
            card->dismiss();
        } else {
            remove(id);
        }
    }
    return shown->toast.id;
}

void AppNotifier::withdraw(quint64 id) {
    queue().withdraw(id);
    remove(id);
}

void AppNotifier::remove(quint64 id) {
    queue().remove(id);
    ToastOverlay* layer = overlayHolder();
    if (!layer) {
        return;
    }
    layer->removeCard(id);
    if (queue().toasts().isEmpty()) {
        // The holder is emptied first, so a show() before the event loop runs makes a fresh layer.
        // Deletion is deferred because this may run inside the layer's own cardDismissed signal.
        overlayHolder() = nullptr;
        layer->hide();
        layer->deleteLater();
    }
}

void AppNotifier::reset() {
    queue().clear();
    if (ToastOverlay* layer = overlayHolder()) {
        overlayHolder() = nullptr;
        // Deletes at once, unlike remove(), so this must not be called from a handler of the
        // layer's signals.
        delete layer;
    }
}
