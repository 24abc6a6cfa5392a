#include "core/navigation_guard.h"

#include "core/app_routes.h"

std::optional<QString> NavigationGuard::check(const QString& routeName) const {
    if (!AppRoutes::needsSignIn(routeName)) {
        return std::nullopt;
    }
    if (!_session || !_session()) {
        return signInMessage;
    }
    const std::optional<QString> module = AppRoutes::moduleOf(routeName);
    if (!module) {
        return std::nullopt;
    }
    if (_test && _test(*module, QStringLiteral("view"))) {
        return std::nullopt;
    }
    return refusalMessage;
}
