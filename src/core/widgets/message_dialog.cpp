/*
 * Stacks a heading, a text, any added content and a row of buttons in one column. Content is
 * inserted just before the button row, so it appears in the order of the calls. ask() does the
 * whole round as a coroutine: it builds the dialog from a Question, opens it, suspends until it
 * finishes and turns the result into a bool.
 */
#include "core/widgets/message_dialog.h"

#include "core/widgets/design_scale.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

MessageDialog::MessageDialog(QWidget* parent, const QString& title, const QString& text, double designWidth)
    : OverlayDialog(parent)
    , _column(new QVBoxLayout(this))
    , _text(new QLabel(text, this))
    , _buttons(new QHBoxLayout) {
    setWindowTitle(title);
    QVBoxLayout* column = _column;
    auto* heading = new QLabel(title, this);
    heading->setProperty("role", "heading");
    _text->setWordWrap(true);
    _text->setProperty("role", "subtitle");
    // The stretch comes first and takes the spare width, which pushes later buttons to the right
    // in the order they are added.
    _buttons->addStretch();
    column->addWidget(heading);
    column->addWidget(_text);
    // The row was created without a parent; this hands it to the column, which owns it from here
    // on.
    column->addLayout(_buttons);
    const DesignScale& scale = DesignScale::instance();
    column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(20));
    column->setSpacing(scale.h(14));
    setFixedWidth(scale.w(designWidth));
}

QPushButton* MessageDialog::addButton(const QString& label, const QString& objectName, Answer answer,
                                      bool primary) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    if (primary) {
        button->setProperty("variant", "primary");
    }
    if (answer != Answer::none) {
        connect(button, &QPushButton::clicked, this, answer == Answer::accept ? &QDialog::accept : &QDialog::reject);
    }
    _buttons->addWidget(button);
    return button;
}

void MessageDialog::addContent(QWidget* content) {
    _text->setVisible(!_text->text().isEmpty());
    // The row's index is looked up each time because it moves: it starts at 2, after heading and
    // text, so the first content goes in at 2 and the next at 3.
    _column->insertWidget(_column->indexOf(_buttons), content);
}

void MessageDialog::setText(const QString& text) {
    _text->setText(text);
    _text->setVisible(!text.isEmpty());
}

void MessageDialog::addList(const QStringList& items) {
    auto* list = new QListView(this);
    list->setObjectName(QStringLiteral("messageList"));
    list->setModel(new QStringListModel(items, list));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Read, not chosen from: the buttons keep the keyboard, the wheel and the bar scroll it.
    list->setFocusPolicy(Qt::NoFocus);
    list->setWordWrap(true);
    // A few lines show at once; more scroll.
    constexpr int shownLines = 6;
    // sizeHintForRow() gives -1 for an empty list, so the font's line spacing serves as the lower
    // limit.
    const int lineHeight = std::max(list->sizeHintForRow(0), list->fontMetrics().lineSpacing());
    const int frame = 2 * list->frameWidth();
    const int lines = static_cast<int>(std::min<qsizetype>(items.size(), shownLines));
    // Three items get three lines and twenty get six: with lines of 18 pixels and a frame of 1,
    // that is 6 * 18 + 2 = 110.
    list->setFixedHeight(lines * lineHeight + frame);
    addContent(list);
}

// The question is taken by value so that it lives in the coroutine's frame across the wait. The
// context is used only before the wait, and must not be null.
QCoro::Task<bool> MessageDialog::ask(QWidget* context, Question question) {
    auto* message = new MessageDialog(context->window(), question.title, question.text, question.designWidth);
    message->setObjectName(question.objectName);
    if (!question.listed.isEmpty()) {
        message->addList(question.listed);
    }
    if (!question.textAfterList.isEmpty()) {
        auto* after = new QLabel(question.textAfterList, message);
        after->setWordWrap(true);
        after->setProperty("role", "subtitle");
        message->addContent(after);
    }
    const bool asks = !question.yesLabel.isEmpty();
    // When there is nothing to ask, the no button is the only one and takes the primary look.
    message->addButton(question.noLabel, question.noName, Answer::reject, !asks);
    if (asks) {
        message->addButton(question.yesLabel, question.yesName, Answer::accept, true);
    }
    // The dialog can be destroyed along with its parent window during the wait; the pointer then
    // turns null and the answer is no.
    QPointer<QDialog> dialog = message;
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return false;
    }
    const bool accepted = dialog->result() == QDialog::Accepted;
    // Deletion waits for the event loop, since the dialog may still be emitting finished() when
    // this resumes; the result is read first.
    dialog->deleteLater();
    co_return accepted;
}
