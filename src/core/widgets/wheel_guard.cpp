#include "core/widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

void WheelGuard::install(QApplication& app) {
    app.installEventFilter(new WheelGuard(&app));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    auto* field = qobject_cast<QWidget*>(watched);
    if (!field || !(qobject_cast<QComboBox*>(field) || qobject_cast<QAbstractSpinBox*>(field))) {
        return false;
    }
    if (field->hasFocus()) {
        return false;
    }
    // The wheel alone must not give the field the focus either, or the next turn would change it.
    if (field->focusPolicy() == Qt::WheelFocus) {
        field->setFocusPolicy(Qt::StrongFocus);
    }
    for (QWidget* around = field->parentWidget(); around; around = around->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(around)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            break;
        }
    }
    return true;
}
