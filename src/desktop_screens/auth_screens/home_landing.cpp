/*
 * Picks the first screen for a signed-in account from its role and the session's permissions, and
 * signs out an account that has none.
 */
#include "desktop_screens/auth_screens/home_landing.h"

#include "core/shell/app_routes.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "models/user.h"
#include "providers/user_provider.h"

#include <QDebug>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

HomeRoute HomeLanding::of(const User& user, const UserProvider& users) {
    const UserProvider* session = &users;
    return HomeRoute::of(user.role, [session](const QString& module, const QString& action) {
        return session->hasPermission(module, action);
    });
}

QCoro::Task<void> HomeLanding::turnAway(QWidget* context, QPointer<UserProvider> users, QString refusal) {
    QPointer<QWidget> caller(context);
    qWarning().noquote() << "Signed in with nowhere to land: " + refusal;
    if (users) {
        co_await users->logoutSwitchAccount();
    }
    // The sign-out needs no widget, so it runs even when the caller is gone; the navigation below
    // does need one.
    if (!caller) {
        co_return;
    }
    AppNavigator* navigator = AppNavigator::of(caller);
    if (navigator == nullptr) {
        co_return;
    }
    QWidget* login =
        navigator->pushNamedAndRemoveAll(AppRoutes::login, QVariantMap{{QStringLiteral("forceForm"), true}});
    // A push that yields no form leaves the navigator to carry the warning.
    AppNotifier::warning(login != nullptr ? login : navigator, refusal);
}
