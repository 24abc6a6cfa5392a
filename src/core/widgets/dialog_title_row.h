#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The top line of the program's form dialogs: the heading at the left and the round close button
// (a white cross on a filled circle) at the right. The caller connects the button.
class DialogTitleRow {
public:
    // The heading arrives translated; close is styled and named "closeDialog".
    static QHBoxLayout* make(const QString& title, QPushButton* close, QWidget* parent);
};
