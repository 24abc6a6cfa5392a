#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <optional>

// Sends the local changes that the account server has not received yet, and counts them. This version
// counts the waiting changes and keeps the rules of a push (never two at once, an automatic one at
// least a minute after the last), but sends nothing yet: the families' pushes come with their holders.
class SyncManager : public QObject {
    Q_OBJECT
public:
    static constexpr int automaticGapSeconds = 60;

    explicit SyncManager(QObject* parent = nullptr);

    // A push of every waiting change when none runs and the machine is online with a token; an
    // automatic one is skipped within a minute of the last. Afterwards the count is refreshed, the
    // time recorded and listeners told. Never raises; callers need not wait.
    QCoro::Task<void> flush(bool automatic = false);
    // Counts the waiting changes again (0 when they cannot be counted) and notifies.
    void refreshPendingCount();

    bool isRunning() const { return _running; }
    int pendingCount() const { return _pendingCount; }
    std::optional<QDateTime> lastRun() const { return _lastRun; }

signals:
    void changed();

private:
    bool _running = false;
    int _pendingCount = 0;
    std::optional<QDateTime> _lastRun;
};
