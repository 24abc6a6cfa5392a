#pragma once

#include <QCoroTask>

// Asks whether a newer version of the program exists and offers it. This version has no update
// channel yet: the check answers false (nothing to install) and says so in the log.
class UpdateService {
public:
    // True only when the user chose to install an update, which then takes over. Never raises.
    static QCoro::Task<bool> checkForUpdate();
};
