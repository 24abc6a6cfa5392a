#include "services/update_service.h"

#include <QDebug>

QCoro::Task<bool> UpdateService::checkForUpdate() {
    qInfo().noquote() << "⚠️ Update check skipped: updates are not available in this version";
    co_return false;
}
