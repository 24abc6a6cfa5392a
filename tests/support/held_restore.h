#pragma once

#include "providers/sync/backup_families.h"
#include "services/backup_rebuild.h"

#include <QCoroTask>
#include <QFile>
#include <QSemaphore>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

// A restore's rebuild on the database writer that stops inside its transaction, once it has read the
// whole backup, until release() (or the end of the object): while it is held the file is the
// rebuild's for certain, however the machine schedules the threads. The backup is the file given;
// the rebuild commits it, or is undone as a backup the caller refused is.
namespace test_support {

class HeldRestore {
public:
    enum class End { commits, isUndone };

    HeldRestore(const QString& backupPath, End end)
        : _gates(std::make_shared<Gates>()) {
        BackupRebuild::Source source;
        source.path = backupPath;
        source.families = BackupFamilies::all();
        source.users = BackupFamilies::users();
        if (end == End::isUndone) {
            source.refusal = [](const BackupRebuild::Found&) -> std::optional<QString> {
                return QStringLiteral("refused by the test");
            };
        }
        // Told on the writer's thread; the whole file is read when the share reaches 1.
        source.progress = [gates = _gates](double share) {
            if (share >= 1.0 && !gates->reached.exchange(true)) {
                gates->entered.release();
                gates->gate.acquire();
            }
        };
        _running.emplace(BackupRebuild::runApart(std::move(source), BackupRebuild::markWrites()));
    }
    ~HeldRestore() { release(); }
    HeldRestore(const HeldRestore&) = delete;
    HeldRestore& operator=(const HeldRestore&) = delete;

    // Waits, without turning the event loop, until the rebuild holds; false when it ended without
    // reaching its hold (it failed first) within a minute.
    bool waitUntilHeld() { return _gates->entered.tryAcquire(1, 60000); }

    // Lets the rebuild go on to its end.
    void release() {
        if (!_released) {
            _released = true;
            _gates->gate.release();
        }
    }

    // The rebuild, to be awaited after release().
    QCoro::Task<BackupRebuild::Result> running() { return std::move(*_running); }

    // A backup of one category under the server's id 41: every table but the categories stays.
    static void writeBackupOfOneCategory(const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"success": true, "data": {"categories": [)"
                       R"({"id": 41, "name": "Restored", "status": 1, "createdOn": "2026-01-02T09:00:00.000"}]}})");
        }
    }

private:
    struct Gates {
        QSemaphore entered;
        QSemaphore gate;
        std::atomic<bool> reached = false;
    };
    std::shared_ptr<Gates> _gates;
    std::optional<QCoro::Task<BackupRebuild::Result>> _running;
    bool _released = false;
};

} // namespace test_support

using test_support::HeldRestore;
