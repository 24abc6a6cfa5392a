#include "core/navigation_guard.h"

#include "core/app_routes.h"

std::optional<QString> NavigationGuard::check(const QString& routeName) const {
    const std::optional<QString> module = AppRoutes::moduleOf(routeName);
    if (!module) {
        return std::nullopt;
    }
    if (_test && _test(*module, QStringLiteral("view"))) {
        return std::nullopt;
    }
    return refusalMessage;
}
