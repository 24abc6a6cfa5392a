/*
 * Fills an AuthForm from top to bottom and sets it beside an AuthBanner; its two buttons only move
 * on to other named routes. The order of the calls is the order on screen.
 */
#include "desktop_screens/auth_screens/forgot_password_screen.h"

#include "core/shell/app_routes.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/icon_line_edit.h"
#include "desktop_screens/auth_screens/auth_banner.h"
#include "desktop_screens/auth_screens/auth_form.h"

#include <QPushButton>

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ForgotPasswordScreen"));
    auto* form = new AuthForm(this);
    form->addTitle(Lang::translate(QStringLiteral("Forgot password?")));
    form->addSubtitle(Lang::translate(QStringLiteral(
        "This program does not send reset emails. A staff password is reset by the shop's owner or "
        "administrator; an owner asks support for a new one.")));

    // Created without a parent; the form's layout adopts it in addField(). No handler here reads
    // its text, so Continue works with an empty or malformed address.
    auto* email =
        new IconLineEdit(Lang::translate(QStringLiteral("Enter your email")), QStringLiteral("mail"));
    email->setObjectName(QStringLiteral("emailField"));
    form->addField(Lang::translate(QStringLiteral("Email Address *")), email);

    auto* next = new QPushButton(Lang::translate(QStringLiteral("Continue")));
    next->setObjectName(QStringLiteral("continueButton"));
    next->setProperty("variant", "primary");
    next->setCursor(Qt::PointingHandCursor);
    DesignScale::bind(next, [next](const DesignScale& scale) { next->setFixedHeight(scale.h(50)); });
    form->addSpacing(24);
    form->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, because the screen is still being built here.
        // Without one around the screen, the click does nothing.
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushNamed(AppRoutes::verifyCode);
        }
    });

    // The trailing space is part of the text to translate, so the key must match it exactly.
    form->addLinkLine(Lang::translate(QStringLiteral("Return to ")), Lang::translate(QStringLiteral("Login")),
                      QStringLiteral("loginLink"), [this] {
                          if (AppNavigator* navigator = AppNavigator::of(this)) {
                              navigator->pushNamed(AppRoutes::login);
                          }
                      });
    // Closes the column after the last piece; anything added later would land below the stretch
    // and upset the centring.
    form->finish();
    AuthForm::splitScreen(this, form, new AuthBanner(this));
}
