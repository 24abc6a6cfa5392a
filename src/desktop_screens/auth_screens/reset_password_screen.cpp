/*
 * Builds a form with two masked password fields, a button and a link back to the login. Everything
 * is wired in the constructor, and the screen keeps no state of its own. The button leads only to
 * a notice, so the typed text goes nowhere.
 */
#include "desktop_screens/auth_screens/reset_password_screen.h"

#include "core/shell/app_routes.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/icon_line_edit.h"
#include "desktop_screens/auth_screens/auth_banner.h"
#include "desktop_screens/auth_screens/auth_form.h"

#include <QPushButton>

namespace {

// A masked field whose crossed eye is only a sign: it never shows the text.
IconLineEdit* maskedField(const QString& hint, const QString& name) {
    auto* field = new IconLineEdit(hint, QStringLiteral("eye_off"));
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    // Qt style sheets take the mask character as a decimal Unicode number; 8226 is the round
    // bullet, which replaces the platform style's own choice.
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    return field;
}

} // namespace

ResetPasswordScreen::ResetPasswordScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ResetPasswordScreen"));
    auto* form = new AuthForm(this);
    form->addTitle(Lang::translate(QStringLiteral("Reset password?")));
    form->addSubtitle(Lang::translate(QStringLiteral("Passwords are not changed from this screen: the shop's "
                                                     "administrator or support sets the new one.")));

    // The fields go straight into the form and no pointer to them is kept, because nothing reads
    // or compares what is typed.
    form->addField(Lang::translate(QStringLiteral("New Password *")),
                   maskedField(Lang::translate(QStringLiteral("Enter new password")),
                               QStringLiteral("newPasswordField")));
    form->addField(
        Lang::translate(QStringLiteral("Confirm Password *")),
        maskedField(Lang::translate(QStringLiteral("Confirm new password")), QStringLiteral("confirmField")));

    auto* change = new QPushButton(Lang::translate(QStringLiteral("Change Password")));
    change->setObjectName(QStringLiteral("changePasswordButton"));
    change->setProperty("variant", "primary");
    change->setCursor(Qt::PointingHandCursor);
    // The height comes from the scale handed to the callback, which captures the button alone and
    // not the screen.
    DesignScale::bind(change, [change](const DesignScale& scale) { change->setFixedHeight(scale.h(50)); });
    form->addSpacing(24);
    form->addWidget(change);
    // The same notice appears whatever the fields hold, even when they are empty or differ.
    connect(change, &QPushButton::clicked, this, [this] {
        AppNotifier::info(
            this, Lang::translate(QStringLiteral(
                      "Your password was not changed. Ask the shop's administrator or support to set it.")));
    });

    form->addLinkLine(Lang::translate(QStringLiteral("Return to ")), Lang::translate(QStringLiteral("Login")),
                      QStringLiteral("loginLink"), [this] {
                          // Without a navigator around the screen the link does nothing. Otherwise
                          // the login is pushed on top and this screen stays beneath it.
                          if (AppNavigator* navigator = AppNavigator::of(this)) {
                              navigator->pushNamed(AppRoutes::login);
                          }
                      });
    form->finish();
    AuthForm::splitScreen(this, form, new AuthBanner(this));
}
