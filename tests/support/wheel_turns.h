#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace test_support {

// One notch of the mouse wheel (down, or up with a positive count) as the window system delivers
// it: to the window, at a point of it, marked as coming from the system. The toolkit then finds the
// widget under the pointer, gives the focus by the widgets' policies and passes the turn up to the
// parents, as it does for a real mouse; an event sent to a widget directly skips all of that.
inline void turnWheelAt(QWidget* window, QPoint at, int notches = -1) {
    QWheelEvent turn(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(window->windowHandle(), &turn);
}

} // namespace test_support

using test_support::turnWheelAt;
