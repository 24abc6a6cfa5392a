#pragma once

#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace test_support {

// A click where the widget is, as the window system delivers it: to whatever lies on top there.
inline void clickInWindow(QWidget* widget, QPoint at) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

inline void clickInWindow(QWidget* widget) {
    clickInWindow(widget, widget->rect().center());
}

} // namespace test_support

using test_support::clickInWindow;
