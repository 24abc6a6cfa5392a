#pragma once

#include "services/update_service.h"

#include <QString>

// What the screens reach of the self-update: the dialogs it asks through.
class UpdateProvider {
public:
    using Prompts = UpdateService::Prompts;

    // The dialogs the update asks through; empty prompts when the window that showed them goes.
    static void setPrompts(Prompts prompts);
    // A key to check installers with is configured; without one no update is offered.
    static bool isSetUp();
    static constexpr const char* notSetUpMessage = "Updates are not set up on this computer";
};
