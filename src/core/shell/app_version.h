#pragma once

#include <QString>

// The program's own version number, as the build gave it ("1.0.0"): one text for the splash screen,
// the settings page's update section and the update check.
class AppVersion {
public:
    static QString text();
};
