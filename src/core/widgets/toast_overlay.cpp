#include "core/widgets/toast_overlay.h"

#include "core/widgets/toast_card.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Whether the widget takes the focus when clicked, as a control does (a card that a click opens,
// a selectable text). A scroll area takes it for its keys only: the page it scrolls is background.
bool takesFocusByClick(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::ClickFocus) != 0 && qobject_cast<const QAbstractScrollArea*>(widget) == nullptr;
}

// Whether the widget is, or is part of, a control that a click works: a button, a field, a list, a
// slider, a tab, or any widget that takes the focus with a click. A page's background, a label or a
// frame is none.
bool isClickedControl(const QWidget* widget) {
    for (; widget != nullptr && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractButton*>(widget) != nullptr ||
            qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
            qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
            qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
            qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
            qobject_cast<const QTabBar*>(widget) != nullptr || takesFocusByClick(widget)) {
            return true;
        }
    }
    return false;
}

} // namespace

ToastOverlay::ToastOverlay(QWidget* window)
    : QWidget(window) {
    setObjectName(QStringLiteral("toastOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks go through to what lies under the cards; the crosses are served by the filter below,
    // which sees every press before the widget under it does (and the window's resizes).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->setSizeConstraint(QLayout::SetFixedSize);
    QCoreApplication::instance()->installEventFilter(this);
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

bool ToastOverlay::_crossTakes(QObject* receiver, const QMouseEvent& mouse) {
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (widget == nullptr || widget->window() != window()) {
        return false;
    }
    const QPoint at = mouse.globalPosition().toPoint();
    const auto under = [at](const QToolButton* cross) {
        return cross->isVisible() && QRect(cross->mapToGlobal(QPoint(0, 0)), cross->size()).contains(at);
    };
    if (mouse.type() == QEvent::MouseButtonRelease) {
        if (!_pressedCross) {
            return false;
        }
        const QPointer<QToolButton> cross = _pressedCross;
        _pressedCross = nullptr;
        if (under(cross)) {
            cross->click();
        }
        return true;
    }
    // A control under the cross keeps its click: the cross serves only where the click would reach
    // nothing. (A press sent to the cross itself is a button's: it handles it as any button.) The
    // widget under the pointer tells: one that lets a press pass (a card that acts on the release)
    // hands it on to its parents, which are no control themselves.
    const QWidget* hit = widget->window()->childAt(widget->window()->mapFromGlobal(at));
    if (mouse.button() != Qt::LeftButton || isClickedControl(hit != nullptr ? hit : widget)) {
        return false;
    }
    for (const ToastCard* card : cards()) {
        QToolButton* cross = card->closeButton();
        if (!card->isLeaving() && under(cross)) {
            _pressedCross = cross;
            return true;
        }
    }
    return false;
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return _crossTakes(watched, *static_cast<QMouseEvent*>(event));
    default:
        break;
    }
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
