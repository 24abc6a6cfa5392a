#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace test_support {

// Which widget has the keyboard, for a failed check's message.
inline QString focusedWidgetName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused == nullptr ? QStringLiteral("no widget has the focus")
                              : QStringLiteral("the focus is on ") + focused->objectName();
}

} // namespace test_support

using test_support::focusedWidgetName;
