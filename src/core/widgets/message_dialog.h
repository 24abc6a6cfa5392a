#pragma once

#include "core/widgets/overlay_dialog.h"

#include <QCoroTask>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A small dialog with a heading, a line of text and its buttons at the bottom right; the texts
// arrive translated. A button either accepts or rejects the dialog. It opens inside its parent's
// window, over the page it asks about.
class MessageDialog : public OverlayDialog {
    Q_OBJECT
public:
    MessageDialog(QWidget* parent, const QString& title, const QString& text, double designWidth);

    // none: the button neither accepts nor rejects; the caller connects it (a dialog that stays open
    // while the work it asked for runs).
    enum class Answer { accept, reject, none };
    QPushButton* addButton(const QString& label, const QString& objectName, Answer answer, bool primary);
    // Puts a control under the text (in its place when the text is empty), above the buttons.
    void addContent(QWidget* content);
    // Changes the line of text (a dialog that follows work under way).
    void setText(const QString& text);
    // Puts the items under the text, one a line, in a list that scrolls past a few lines.
    void addList(const QStringList& items);

    // A question with two answers over the context's window: "yes" (accepts) and "no" (rejects);
    // every text arrives translated, the names are the buttons' object names. Without a yes label it
    // only tells: its one button is the no.
    struct Question {
        QString title;
        QString text;
        QString objectName;
        QString noLabel;
        QString noName;
        QString yesLabel;
        QString yesName;
        double designWidth = 480;
        // Shown under the text, one a line (addList), then the text after them.
        QStringList listed;
        QString textAfterList;
    };
    // Whether "yes" was chosen; closing the dialog in any other way answers no.
    static QCoro::Task<bool> ask(QWidget* context, Question question);

private:
    QVBoxLayout* _column;
    QLabel* _text;
    QHBoxLayout* _buttons;
};
