/*
 * Watches the whole application's events and, when a dialog is shown, gives it the layout
 * direction of the window that owns it.
 */
#include "core/widgets/dialog_direction.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>

DialogDirection::DialogDirection(QWidget* window)
    : QObject(window)
    , _window(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool DialogDirection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && _window) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        const QWidget* owner = dialog != nullptr ? dialog->parentWidget() : nullptr;
        // The parent may be a widget deep inside the window, so its top-level window is compared.
        if (owner != nullptr && owner->window() == _window &&
            dialog->layoutDirection() != _window->layoutDirection()) {
            dialog->setLayoutDirection(_window->layoutDirection());
        }
    }
    return QObject::eventFilter(watched, event);
}
