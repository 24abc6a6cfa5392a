/*
 * Looks the route up and asks the permission test about its module; a route that is unknown or has
 * no module passes without a question.
 */
#include "core/navigation_guard.h"

#include "core/app_routes.h"

std::optional<QString> NavigationGuard::check(const QString& routeName) const {
    const AppRoute* route = AppRoutes::find(routeName);
    if (route == nullptr || !route->module) {
        return std::nullopt;
    }
    if (!_test || !_test(*route->module, QStringLiteral("view"))) {
        return refusalMessage;
    }
    if (route->action && !_test(*route->module, *route->action)) {
        return refusalMessage;
    }
    return std::nullopt;
}
