#pragma once

#include "core/widgets/in_window_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

// The dialogs a screen under test opened: as windows of their own, or inside a window.
namespace test_support {

// Every visible dialog: the top-level ones, and those shown inside a top-level window.
inline QList<QDialog*> shownDialogs() {
    QList<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialogs.append(dialog);
        }
        dialogs.append(InWindowDialog::dialogsIn(widget));
    }
    return dialogs;
}

// The first visible dialog of the type, or none.
template <typename Dialog> Dialog* openDialog() {
    for (QDialog* shown : shownDialogs()) {
        if (auto* dialog = qobject_cast<Dialog*>(shown)) {
            return dialog;
        }
    }
    return nullptr;
}

// Closes every dialog a case left open.
inline void closeOpenDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget)) {
            widget->close();
        }
    }
    for (QDialog* dialog : shownDialogs()) {
        dialog->close();
    }
}

} // namespace test_support

using test_support::closeOpenDialogs;
using test_support::openDialog;
