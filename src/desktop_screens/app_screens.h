#pragma once

#include "core/widgets/app_navigator.h"

#include <QHash>
#include <QString>

class AppProviders;

// The screen each named route builds, handed the holders it reads from the root's set; one that needs
// an argument of the push reads it from its route (see AppNavigator::argumentsOf).
class AppScreens {
public:
    // A new map of the 36 named routes (the root adds "splash" itself); providers outlives the map.
    static QHash<QString, ScreenFactory> getRoutes(AppProviders& providers);
};
