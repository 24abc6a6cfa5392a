#include "services/restore_gate.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "services/backup_rebuild.h"
#include "services/database/long_write_hold.h"

#include <atomic>

namespace {
std::atomic<int> restoresRunning{0};
std::atomic<int> changesRunning{0};
} // namespace

std::optional<QString> RestoreGate::refusal() {
    if (restoresRunning.load(std::memory_order_acquire) > 0) {
        return Lang::translate(QString::fromUtf8(BackupRebuild::restoreRunningMessage));
    }
    if (const char* reason = LongWriteHold::heldReason()) {
        return Lang::translate(QString::fromUtf8(reason));
    }
    return std::nullopt;
}

RestoreGate::Change::Change() {
    if (const std::optional<QString> refused = refusal()) {
        throw AppError(*refused);
    }
    changesRunning.fetch_add(1, std::memory_order_acq_rel);
}

RestoreGate::Change::~Change() {
    changesRunning.fetch_sub(1, std::memory_order_acq_rel);
}

RestoreGate::Restore::Restore() {
    restoresRunning.fetch_add(1, std::memory_order_acq_rel);
}

RestoreGate::Restore::~Restore() {
    restoresRunning.fetch_sub(1, std::memory_order_acq_rel);
}

bool RestoreGate::changesUnderway() {
    return changesRunning.load(std::memory_order_acquire) > 0;
}
