/*
 * Builds the password card and runs one change at a time. A click starts updatePassword, which
 * reads the three fields, stops with a warning at the first rule they break, and otherwise waits
 * for the provider's answer. The _updating flag and the busy button span that wait and are both
 * reset after either outcome.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/password_section.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/user_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// SettingsControls::field creates the line edit and stores it through edit, so the masking has to
// come after that call.
QWidget* maskedField(const char* label, const QString& objectName, QLineEdit** edit) {
    QWidget* box = SettingsControls::field(label, objectName, edit);
    (*edit)->setEchoMode(QLineEdit::Password);
    (*edit)->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    return box;
}
} // namespace

PasswordSection::PasswordSection(UserProvider& users, QWidget* parent)
    : QWidget(parent)
    , _users(&users) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("passwordSection"),
                                                    "Update Password", QStringLiteral("lock"));
    QWidget* current = maskedField("Current Password", QStringLiteral("currentPasswordField"), &_current);
    QWidget* fresh = maskedField("New Password", QStringLiteral("newPasswordField"), &_new);
    QWidget* confirm = maskedField("Confirm Password", QStringLiteral("confirmPasswordField"), &_confirm);
    content->addWidget(FormSection::row({current, fresh, confirm}, 3));
    _button = new BusyButton(SettingsControls::text("Update Password"), this);
    _button->setObjectName(QStringLiteral("updatePasswordButton"));
    _button->setProperty("variant", "destructive");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_button);
    content->addLayout(buttons);
    connect(_button, &QPushButton::clicked, this, [this] { updatePassword(); });
}

// Public, so it can run without a click: the _updating test, not just the busy button, keeps a
// second change from starting during the first.
QCoro::Task<void> PasswordSection::updatePassword() {
    QPointer<PasswordSection> self(this);
    QPointer<UserProvider> users = _users;
    if (_updating || !users) {
        co_return;
    }
    const QString current = _current->text();
    const QString fresh = _new->text();
    const QString confirmation = _confirm->text();
    if (current.isEmpty() || fresh.isEmpty() || confirmation.isEmpty()) {
        AppNotifier::warning(this, SettingsControls::text("All fields are required"));
        co_return;
    }
    // Counts what will be sent, without outer spaces: "  abc12 " has 5 characters here and is
    // refused.
    if (fresh.trimmed().size() < 6) {
        AppNotifier::warning(this, SettingsControls::text("Password must be at least 6 characters"));
        co_return;
    }
    // Compares the texts as typed, so a space at the end of only one of them counts as a
    // difference.
    if (fresh != confirmation) {
        AppNotifier::warning(this, SettingsControls::text("Passwords do not match"));
        co_return;
    }
    _updating = true;
    _button->setBusy(true);
    const bool changed = co_await users->changePassword(current.trimmed(), fresh.trimmed());
    // The card can be destroyed during the wait; from here on its members may be touched only if
    // self still stands.
    if (!self) {
        co_return;
    }
    if (changed) {
        AppNotifier::success(this, SettingsControls::text("Password updated successfully"));
        _current->clear();
        _new->clear();
        _confirm->clear();
    } else {
        // The refusals of this computer have their translation; the server's own words are shown
        // as they came.
        const QString reason = users ? users->errorMessage().value_or(QString()) : QString();
        // The provider may have gone during the wait or have no error text; both give an empty
        // reason and the general message.
        AppNotifier::error(this, reason.isEmpty() ? SettingsControls::text("Password update failed")
                                                  : Lang::translate(reason));
    }
    _updating = false;
    _button->setBusy(false);
}
