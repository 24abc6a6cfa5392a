#include "core/widgets/app_screens.h"

#include "core/app_routes.h"
#include "desktop_screens/placeholder_screen.h"

namespace {

ScreenFactory placeholder(const QString& screenName) {
    return [screenName] {
        auto* screen = new PlaceholderScreen(screenName);
        screen->setObjectName(screenName);
        return screen;
    };
}

} // namespace

QHash<QString, ScreenFactory> AppScreens::getRoutes() {
    QHash<QString, ScreenFactory> routes;
    for (const AppRoute& route : AppRoutes::table()) {
        // Each screen takes the place of its placeholder here as it is built.
        routes.insert(route.name, placeholder(route.screen));
    }
    return routes;
}
