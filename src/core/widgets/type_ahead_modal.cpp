#include "core/widgets/type_ahead_modal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

TypeAheadModal::TypeAheadModal(QDialog* dialog)
    : QObject(dialog)
    , _dialog(dialog) {}

void TypeAheadModal::open(QDialog* dialog) {
    // The toolkit's modality would throw the keys away before any filter saw them: the dialog is
    // shown without it, and the filter below keeps the window underneath from input instead.
    dialog->setWindowModality(Qt::NonModal);
    QCoreApplication::instance()->installEventFilter(new TypeAheadModal(dialog));
    dialog->setResult(0);
    dialog->show();
    // A dialog without the toolkit's modality is not given the keyboard by itself everywhere.
    dialog->activateWindow();
}

bool TypeAheadModal::eventFilter(QObject* watched, QEvent* event) {
    if (!_dialog) {
        return false;
    }
    if (watched == _dialog && event->type() == QEvent::Hide && !event->spontaneous()) {
        // Closed (or hidden by the program): the window underneath takes input again. A dialog shown
        // once more is opened again.
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
        return false;
    }
    if (!watched->isWidgetType() || !_dialog->isVisible() || !isUnderneath(static_cast<QWidget*>(watched))) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        redirectKey(event);
        return true;
    case QEvent::Close:
        // The window system's close button of the window underneath; the program may still close it.
        if (!event->spontaneous()) {
            return false;
        }
        event->ignore();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool TypeAheadModal::isUnderneath(const QWidget* widget) const {
    const QWidget* window = widget->window();
    for (const QWidget* above = _dialog->parentWidget(); above != nullptr;
         above = above->window()->parentWidget()) {
        if (above->window() == window) {
            return true;
        }
    }
    return false;
}

// The key goes where it would have gone had the dialog had the keyboard already: to its focus widget
// (the field it focused on opening, or the one chosen since), or to the dialog itself.
void TypeAheadModal::redirectKey(QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    QWidget* target = _dialog->focusWidget() != nullptr ? _dialog->focusWidget() : _dialog.data();
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(target, &copy);
    event->accept();
}
