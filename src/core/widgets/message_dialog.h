#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A small dialog with a heading, a line of text and its buttons at the bottom right; the texts
// arrive translated. A button either accepts or rejects the dialog.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(QWidget* parent, const QString& title, const QString& text, double designWidth);

    // none: the button neither accepts nor rejects; the caller connects it (a dialog that stays open
    // while the work it asked for runs).
    enum class Answer { accept, reject, none };
    QPushButton* addButton(const QString& label, const QString& objectName, Answer answer, bool primary);
    // Puts a control under the text (in its place when the text is empty), above the buttons.
    void addContent(QWidget* content);

private:
    QVBoxLayout* _column;
    QLabel* _text;
    QHBoxLayout* _buttons;
};
