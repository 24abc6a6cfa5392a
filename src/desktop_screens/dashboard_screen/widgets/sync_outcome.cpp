#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"

void SyncOutcome::notify(QWidget* context, const SyncReport& report) {
    if (report.complete()) {
        AppNotifier::success(context, Lang::translate(QStringLiteral("Sync completed")));
    } else if (!report.online) {
        AppNotifier::warning(context, Lang::translate(QStringLiteral("You're offline")));
    } else {
        AppNotifier::error(context, QString::number(report.pending) + QLatin1Char(' ') +
                                        Lang::translate(QStringLiteral("change(s) still pending")));
    }
}
