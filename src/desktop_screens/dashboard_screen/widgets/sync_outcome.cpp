/*
 * Turns the result of a sync into one toast, testing for completeness first, then for a report
 * that was not online, and treating the rest as partly sent.
 */
#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"

#include "core/localization/app_language.h"
#include "core/network/network_helper.h"
#include "core/widgets/app_notifier.h"
#include "providers/sync/sync_provider.h"

void SyncOutcome::notify(QWidget* context, const SyncReport& report) {
    if (report.complete()) {
        AppNotifier::success(context, Lang::translate(QStringLiteral("Sync completed")));
    } else if (!report.online) {
        nothingSent(context);
    } else {
        // The number stands before the translated words, so 3 pending changes give "3 change(s)
        // still pending" in English.
        AppNotifier::error(context, QString::number(report.pending) + QLatin1Char(' ') +
                                        Lang::translate(QStringLiteral("change(s) still pending")));
    }
}

void SyncOutcome::nothingSent(QWidget* context) {
    // The connection is asked for now, not taken from a report, so callers without a report can
    // use this too.
    AppNotifier::warning(context, Lang::translate(NetworkHelper::isConnected()
                                                      ? QStringLiteral("Sign in again to send changes")
                                                      : QStringLiteral("You're offline")));
}

// A true result means the user has already been told, and the caller should not start its sync.
bool SyncOutcome::refusedWhileRestoring(QWidget* context) {
    const std::optional<QString> refused = SyncProvider::refusalWhileRestoring();
    if (refused) {
        AppNotifier::error(context, *refused);
    }
    return refused.has_value();
}
