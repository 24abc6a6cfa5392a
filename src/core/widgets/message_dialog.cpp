#include "core/widgets/message_dialog.h"

#include "core/widgets/design_scale.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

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
    _buttons->addStretch();
    column->addWidget(heading);
    column->addWidget(_text);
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
    _column->insertWidget(_column->indexOf(_buttons), content);
}

void MessageDialog::setText(const QString& text) {
    _text->setText(text);
    _text->setVisible(!text.isEmpty());
}

QCoro::Task<bool> MessageDialog::ask(QWidget* context, Question question) {
    auto* message = new MessageDialog(context->window(), question.title, question.text, question.designWidth);
    message->setObjectName(question.objectName);
    message->addButton(question.noLabel, question.noName, Answer::reject, false);
    message->addButton(question.yesLabel, question.yesName, Answer::accept, true);
    QPointer<QDialog> dialog = message;
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return false;
    }
    const bool accepted = dialog->result() == QDialog::Accepted;
    dialog->deleteLater();
    co_return accepted;
}
