#pragma once

#include <QApplication>
#include <QDialog>
#include <QWidget>

// The dialogs a screen under test opened as windows of their own.
namespace test_support {

// The first visible top-level dialog of the type, or none.
template <typename Dialog> Dialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Closes every top-level dialog a case left open.
inline void closeOpenDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget)) {
            widget->close();
        }
    }
}

} // namespace test_support

using test_support::closeOpenDialogs;
using test_support::openDialog;
