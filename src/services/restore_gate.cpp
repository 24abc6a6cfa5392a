/*
 * Keeps three atomic counters, for restores, changes and pushes, each raised by a guard object's
 * constructor and lowered by its destructor. The first Restore to begin runs the start watchers,
 * and the last to end hands the queued work to the event loop. The counters can be read from other
 * threads, but the two work lists have no lock, so Restore objects must be made and destroyed on
 * the interface thread.
 */
#include "services/restore_gate.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "services/backup_rebuild.h"
#include "services/database/long_write_hold.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <utility>

namespace {
std::atomic<int> restoresRunning{0};
std::atomic<int> changesRunning{0};
std::atomic<int> pushesGoingOn{0};

struct WaitingWork {
    QPointer<QObject> context;
    std::function<void()> work;
};

// The work that waits for the running restore's end (interface thread only).
QList<WaitingWork>& waitingForRestore() {
    static QList<WaitingWork> waiting;
    return waiting;
}

// The work run as each restore begins (interface thread only).
QList<WaitingWork>& startWatchers() {
    static QList<WaitingWork> watchers;
    return watchers;
}

// The zero timer lets the work run from the event loop, not inside the caller, which may be a
// Restore's destructor.
void runLater(const WaitingWork& waiting) {
    if (waiting.context) {
        QTimer::singleShot(0, waiting.context.data(), waiting.work);
    }
}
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

bool RestoreGate::restoring() {
    return restoresRunning.load(std::memory_order_acquire) > 0 || LongWriteHold::heldReason() != nullptr;
}

bool RestoreGate::pushesWait() {
    return restoring() && pushesGoingOn.load(std::memory_order_acquire) == 0;
}

void RestoreGate::afterRestore(QObject* context, std::function<void()> work) {
    WaitingWork waiting{context, std::move(work)};
    if (restoring()) {
        waitingForRestore().append(std::move(waiting));
    } else {
        runLater(waiting);
    }
}

void RestoreGate::atEachStart(QObject* context, std::function<void()> work) {
    startWatchers().append(WaitingWork{context, std::move(work)});
}

RestoreGate::Change::Change() {
    // Refusing before the count goes up keeps it balanced, since a constructor that throws has no
    // destructor run.
    if (const std::optional<QString> refused = refusal()) {
        throw AppError(*refused);
    }
    changesRunning.fetch_add(1, std::memory_order_acq_rel);
}

RestoreGate::Change::~Change() {
    changesRunning.fetch_sub(1, std::memory_order_acq_rel);
}

RestoreGate::Restore::Restore() {
    // fetch_add answers the count before the addition: 0 for the first restore, which goes on to
    // the watchers, and 1 or more for an overlapping one, which returns.
    if (restoresRunning.fetch_add(1, std::memory_order_acq_rel) > 0) {
        return;
    }
    QList<WaitingWork>& watchers = startWatchers();
    watchers.removeIf([](const WaitingWork& watcher) { return watcher.context.isNull(); });
    // A copy: a work may add a watcher of its own.
    for (const WaitingWork& watcher : QList<WaitingWork>(watchers)) {
        if (watcher.context) {
            watcher.work();
        }
    }
}

RestoreGate::Restore::~Restore() {
    if (restoresRunning.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The exchange empties the list first, so each work is handed on once and later additions
        // wait for the next restore's end.
        for (const WaitingWork& waiting : std::exchange(waitingForRestore(), {})) {
            runLater(waiting);
        }
    }
}

RestoreGate::PushesGoOn::PushesGoOn() {
    pushesGoingOn.fetch_add(1, std::memory_order_acq_rel);
}

RestoreGate::PushesGoOn::~PushesGoOn() {
    pushesGoingOn.fetch_sub(1, std::memory_order_acq_rel);
}

bool RestoreGate::changesUnderway() {
    return changesRunning.load(std::memory_order_acquire) > 0;
}
