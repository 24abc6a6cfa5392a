#pragma once

#include "core/widgets/app_navigator.h"

#include <QHash>
#include <QString>

// The screen each named route builds. Each screen is created without arguments; one that needs an
// argument of the push reads it from its route (see AppNavigator::argumentsOf).
class AppScreens {
public:
    // A new map of the 36 named routes (the root adds "splash" itself).
    static QHash<QString, ScreenFactory> getRoutes();
};
