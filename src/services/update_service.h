#pragma once

#include <QCoroTask>
#include <functional>

class QWidget;

// The outcome of an update check the user asked for: a newer version was offered (whatever the user
// chose), the program is the latest, or the check failed.
enum class UpdateCheckResult { updateAvailable, upToDate, failed };

// Asks whether a newer version of the program exists and offers it. This version has no update
// channel yet: both checks say so in the log; the start-up check answers false (nothing to install)
// and the check the user asks for answers failed.
class UpdateService {
public:
    // True only when the user chose to install an update, which then takes over. Never raises.
    static QCoro::Task<bool> checkForUpdate();
    // The check of the settings page's update section (context: the page asking). Never raises.
    static QCoro::Task<UpdateCheckResult> checkForUpdateManual(QWidget* context);

    // Puts another check in place of checkForUpdateManual's own (tests); an empty one brings it back.
    using ManualCheck = std::function<QCoro::Task<UpdateCheckResult>(QWidget* context)>;
    static void setManualCheck(ManualCheck check);
};
