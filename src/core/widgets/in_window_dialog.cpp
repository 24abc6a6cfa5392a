#include "core/widgets/in_window_dialog.h"

#include "core/widgets/app_navigator.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

namespace {

// The window shows through, dimmed.
const QColor backdropColour(0, 0, 0, 90);

// The first widget inside the dialog that takes the focus with Tab.
QWidget* firstFocusableIn(QWidget* dialog) {
    for (QWidget* widget = dialog->nextInFocusChain(); widget != nullptr && widget != dialog;
         widget = widget->nextInFocusChain()) {
        if (dialog->isAncestorOf(widget) && widget->isVisibleTo(dialog) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            return widget;
        }
    }
    return nullptr;
}

// The button Enter presses in the dialog stays that button wherever the focus goes. A dialog that is a
// window of its own gives its default back to that button when the focus leaves another button; a
// default button that also takes the default with the focus, inside the window, stops being the
// default as soon as the focus has been on it and left (it finds no dialog window to give it back to),
// and Enter in the dialog's fields then presses nothing. Without taking the default with the focus it
// keeps it; focused, Enter still presses it.
void keepDefaultButtons(QDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            button->setAutoDefault(false);
        }
    }
}

// The page of the window's navigator that a dialog is opened from: the one its parent lies on, or
// the page shown when it is opened over the whole window (or over another dialog). Without pages,
// its parent.
QWidget* pageOf(QWidget* owner) {
    for (QWidget* widget = owner; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<AppNavigator*>(widget->parentWidget()) != nullptr) {
            return widget;
        }
    }
    const auto* pages = owner->window()->findChild<AppNavigator*>();
    if (pages != nullptr && pages->currentPage() != nullptr) {
        return pages->currentPage();
    }
    return owner;
}

} // namespace

void InWindowDialog::open(QDialog* dialog, OutsideClick outsideClick) {
    QWidget* owner = dialog->parentWidget();
    if (owner == nullptr) {
        dialog->QDialog::open();
        return;
    }
    new InWindowDialog(dialog, owner->window(), outsideClick);
}

QList<QDialog*> InWindowDialog::dialogsIn(const QWidget* window) {
    QList<QDialog*> dialogs;
    for (const InWindowDialog* backdrop : window->findChildren<InWindowDialog*>(Qt::FindDirectChildrenOnly)) {
        if (!backdrop->_finished && backdrop->_dialog && backdrop->_dialog->isVisible()) {
            dialogs.append(backdrop->_dialog);
        }
    }
    return dialogs;
}

InWindowDialog::InWindowDialog(QDialog* dialog, QWidget* window, OutsideClick outsideClick)
    : QWidget(window)
    , _dialog(dialog)
    , _dialogEvents(dialog)
    , _asWindow{dialog->parentWidget(),
                dialog->windowFlags(),
                dialog->windowModality(),
                dialog->testAttribute(Qt::WA_Moved),
                dialog->testAttribute(Qt::WA_ShowWithoutActivating),
                dialog->autoFillBackground()}
    , _previous(window->focusWidget())
    , _page(pageOf(dialog->parentWidget()))
    , _outsideClick(outsideClick) {
    setObjectName(QStringLiteral("inWindowDialog"));
    // The field the dialog focused for its opening: moving the dialog into the window forgets it.
    const QPointer<QWidget> first = dialog->focusWidget();
    // Inside the window the toolkit's modality has nothing to block, and the dialog does not take the
    // window's focus for itself while it is shown: it is given below.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    // A sub-window keeps Tab within it. The layout places it, not the dialog's own centring on a
    // parent window.
    dialog->setParent(this, Qt::SubWindow);
    keepDefaultButtons(dialog);
    dialog->setAutoFillBackground(true);
    dialog->setAttribute(Qt::WA_Moved);
    auto* middle = new QGridLayout(this);
    middle->addWidget(dialog, 0, 0, Qt::AlignCenter);

    window->installEventFilter(this);
    dialog->installEventFilter(this);
    _page->installEventFilter(this);
    connect(dialog, &QObject::destroyed, this, [this] { finish(); });
    connect(_asWindow.parent, &QObject::destroyed, this, [this] { finish(); });
    connect(_page, &QObject::destroyed, this, [this] { finish(); });

    // Newest of the window's children, the backdrop covers the page; the toasts' layer has kept
    // itself above it (it rises over every widget added to the window).
    setGeometry(window->rect());
    show();
    dialog->setResult(0);
    dialog->show();
    middle->activate();
    QWidget* focus = first && dialog->isAncestorOf(first) ? first.data() : firstFocusableIn(dialog);
    (focus != nullptr ? focus : dialog)->setFocus(Qt::OtherFocusReason);
}

InWindowDialog::~InWindowDialog() {
    // The dialog may still be a child here, and goes with this backdrop: nothing more to finish.
    if (_dialog) {
        disconnect(_dialog, nullptr, this, nullptr);
    }
}

bool InWindowDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    } else if (watched == _dialogEvents && event->type() == QEvent::Hide && !event->spontaneous()) {
        finish();
    } else if (watched == _page && event->type() == QEvent::Hide && !event->spontaneous() && !_finished) {
        // The page is leaving the window (a sign-out, another page over it): the dialog ends as if
        // cancelled, while its page is still there for what its closing does.
        if (_dialog) {
            _dialog->reject();
        }
        finish();
    }
    return QWidget::eventFilter(watched, event);
}

// The window takes input again at once, and the keyboard goes back where it was: keys typed right
// after the one that closed the dialog are the window's. The dialog is given back to its parent once
// its own closing is over.
void InWindowDialog::finish() {
    if (_finished) {
        return;
    }
    _finished = true;
    if (_previous && _previous->isVisible() && _previous->isEnabled()) {
        _previous->setFocus(Qt::OtherFocusReason);
    } else if (parentWidget() != nullptr) {
        parentWidget()->setFocus(Qt::OtherFocusReason);
    }
    hide();
    QMetaObject::invokeMethod(
        this,
        [this] {
            giveDialogBack();
            deleteLater();
        },
        Qt::QueuedConnection);
}

// A dialog whose parent is gone stays a child here and goes with the backdrop.
void InWindowDialog::giveDialogBack() {
    if (!_dialog || !_asWindow.parent || _dialog->parentWidget() != this) {
        return;
    }
    _dialog->removeEventFilter(this);
    disconnect(_dialog, nullptr, this, nullptr);
    _dialog->setParent(_asWindow.parent, _asWindow.flags);
    _dialog->setWindowModality(_asWindow.modality);
    _dialog->setAttribute(Qt::WA_Moved, _asWindow.moved);
    _dialog->setAttribute(Qt::WA_ShowWithoutActivating, _asWindow.showWithoutActivating);
    _dialog->setAutoFillBackground(_asWindow.autoFillBackground);
}

void InWindowDialog::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), backdropColour);
}

// A click the dialog did not take reaches the backdrop too: only one beside the dialog is outside.
bool InWindowDialog::isOutsideDialog(const QMouseEvent* event) const {
    return _dialog && !_dialog->geometry().contains(event->position().toPoint());
}

void InWindowDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
    _pressedOutside =
        _outsideClick == OutsideClick::closes && event->button() == Qt::LeftButton && isOutsideDialog(event);
}

// Pressed and released outside the dialog: a click on the backdrop, which closes such a dialog without
// a choice.
void InWindowDialog::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool clicked = _pressedOutside && event->button() == Qt::LeftButton && isOutsideDialog(event);
    _pressedOutside = false;
    if (clicked && !_finished && _dialog) {
        _dialog->reject();
    }
}

void InWindowDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void InWindowDialog::wheelEvent(QWheelEvent* event) {
    event->accept();
}
