#include "core/widgets/toast_overlay.h"

#include "core/widgets/toast_card.h"

#include <QEvent>
#include <QVBoxLayout>
#include <cmath>

ToastOverlay::ToastOverlay(QWidget* window)
    : QWidget(window) {
    setObjectName(QStringLiteral("toastOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->setSizeConstraint(QLayout::SetFixedSize);
    window->installEventFilter(this);
    place();
    show();
    raise();
}

double ToastOverlay::scale() const {
    const QWidget* window = parentWidget();
    return window && window->width() > 0 ? window->width() / 1440.0 : 1.0;
}

ToastCard* ToastOverlay::addCard(const ToastQueue::Toast& toast) {
    // Each card is followed by 10 units of space.
    auto* slot = new QWidget(this);
    auto* slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, static_cast<int>(std::lround(10 * scale())));
    auto* card = new ToastCard(toast, scale(), slot);
    slotLayout->addWidget(card, 0, Qt::AlignRight);
    _column->addWidget(slot, 0, Qt::AlignRight);
    _cards.insert(toast.id, card);
    connect(card, &ToastCard::leaving, this, &ToastOverlay::cardLeaving);
    connect(card, &ToastCard::dismissed, this, &ToastOverlay::cardDismissed);
    slot->show();
    raise();
    place();
    return card;
}

ToastCard* ToastOverlay::card(quint64 id) const {
    return _cards.value(id);
}

QList<ToastCard*> ToastOverlay::cards() const {
    QList<ToastCard*> inOrder;
    for (int i = 0; i < _column->count(); ++i) {
        if (QWidget* slot = _column->itemAt(i)->widget()) {
            if (auto* card = slot->findChild<ToastCard*>(QString(), Qt::FindDirectChildrenOnly)) {
                inOrder.append(card);
            }
        }
    }
    return inOrder;
}

void ToastOverlay::removeCard(quint64 id) {
    const QPointer<ToastCard> card = _cards.take(id);
    if (!card) {
        return;
    }
    QWidget* slot = card->parentWidget();
    _column->removeWidget(slot);
    slot->hide();
    slot->deleteLater();
    place();
}

void ToastOverlay::place() {
    QWidget* window = parentWidget();
    if (!window) {
        return;
    }
    adjustSize();
    const int margin = static_cast<int>(std::lround(18 * scale()));
    move(window->width() - width() - margin, margin);
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
        // Widgets added to the window later must not cover the toasts.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

bool ToastOverlay::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
        place();
    }
    return handled;
}
