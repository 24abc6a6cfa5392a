/*
 * Tests a route in a fixed order, sign-in before rights, so a signed-out user is told to sign in
 * rather than refused.
 */
#include "core/shell/navigation_guard.h"

#include "core/shell/app_routes.h"

std::optional<QString> NavigationGuard::check(const QString& routeName) const {
    if (!AppRoutes::needsSignIn(routeName)) {
        return std::nullopt;
    }
    if (!_session || !_session()) {
        return signInMessage;
    }
    const AppRoute* route = AppRoutes::find(routeName);
    if (route == nullptr || !route->module) {
        return std::nullopt;
    }
    // View comes first, then any further right: addUser needs both "view" and "add" on "users".
    if (!_test || !_test(*route->module, QStringLiteral("view"))) {
        return refusalMessage;
    }
    if (route->action && !_test(*route->module, *route->action)) {
        return refusalMessage;
    }
    return std::nullopt;
}
