/*
 * Collects a password and emits it to the owner, which answers through setBusy() and
 * showRefusal(). A click and the Enter key both end in submit(), which drops empty input and
 * anything sent while busy. The prompt keeps no flag of its own for this: the button's enabled
 * state serves as one.
 */
#include "desktop_screens/auth_screens/password_prompt.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordPrompt::PasswordPrompt(QWidget* parent)
    : QWidget(parent)
    , _field(new QLineEdit(this))
    , _button(new QPushButton(Lang::translate(QStringLiteral("Sign In")), this))
    , _error(new QLabel(this)) {
    setObjectName(QStringLiteral("passwordPrompt"));
    _field->setObjectName(QStringLiteral("passwordPromptField"));
    _field->setEchoMode(QLineEdit::Password);
    _field->setPlaceholderText(Lang::translate(QStringLiteral("Enter your password")));
    _button->setObjectName(QStringLiteral("passwordPromptButton"));
    _button->setProperty("variant", "primary");
    _button->setCursor(Qt::PointingHandCursor);
    _error->setObjectName(QStringLiteral("passwordPromptError"));
    // A reason that contains markup characters is shown literally.
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger().name()));
    _error->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_field);
    column->addWidget(_error);
    column->addWidget(_button);

    // Enter in the field sends the password and nothing else: passed on, a dialog around the prompt
    // would press its own default button too (its Cancel, once the busy field gave the focus away).
    _button->setAutoDefault(false);
    _field->installEventFilter(this);
    connect(_button, &QPushButton::clicked, this, &PasswordPrompt::submit);
}

bool PasswordPrompt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter. Returning
        // true ends the event here, even when submit() sent nothing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString PasswordPrompt::errorText() const {
    // Visibility is asked relative to the prompt, so the text is also reported while the prompt or
    // its window is hidden.
    return _error->isVisibleTo(this) ? _error->text() : QString();
}

void PasswordPrompt::setBusy(bool busy) {
    // Read-only rather than disabled, so that the field keeps the focus.
    _field->setReadOnly(busy);
    _button->setEnabled(!busy);
}

void PasswordPrompt::showRefusal(const QString& text) {
    _field->clear();
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
    _field->setFocus();
}

void PasswordPrompt::submit() {
    // A read-only field still receives key presses, so Enter gets here during a check and has to
    // be stopped by the button's state.
    if (!_button->isEnabled() || _field->text().isEmpty()) {
        return;
    }
    emit submitted(_field->text());
}
