#include "services/update_service.h"

#include <QDebug>

namespace {
UpdateService::ManualCheck& manualCheck() {
    static UpdateService::ManualCheck check;
    return check;
}
} // namespace

QCoro::Task<bool> UpdateService::checkForUpdate() {
    qInfo().noquote() << "⚠️ Update check skipped: updates are not available in this version";
    co_return false;
}

QCoro::Task<UpdateCheckResult> UpdateService::checkForUpdateManual(QWidget* context) {
    if (manualCheck()) {
        const ManualCheck check = manualCheck();
        co_return co_await check(context);
    }
    qInfo().noquote() << "❌ Manual update check failed: updates are not available in this version";
    co_return UpdateCheckResult::failed;
}

void UpdateService::setManualCheck(ManualCheck check) {
    manualCheck() = std::move(check);
}
