#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Sends the local changes that the account server has not received yet, and counts them, by the rules
// of a push: never two at once, an automatic one at least a minute after the last. The families' pushes
// come with their holders, which register them as steps (run in the order registered), and so do the
// senders of their queued deletions (run last, oldest first). A queued deletion whose word has no
// sender yet stays queued for the version that brings it.
class SyncManager : public QObject {
    Q_OBJECT
public:
    static constexpr int automaticGapSeconds = 60;

    // A family's push; it never raises.
    using PushStep = std::function<QCoro::Task<void>()>;
    // Sends one queued deletion with the token: true when the server deleted the row, false when it
    // refused; a request that gets no answer raises.
    using DeletionSender = std::function<QCoro::Task<bool>(qint64 serverId, QString token)>;

    explicit SyncManager(QObject* parent = nullptr);

    void addPushStep(const QString& family, PushStep step);
    void addDeletionSender(const QString& entity, DeletionSender sender);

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
    // Sends the queued deletions that have a sender, oldest first; a request without an answer ends
    // the step.
    QCoro::Task<void> sendQueuedDeletions(QString token);

    QList<std::pair<QString, PushStep>> _steps;
    QHash<QString, DeletionSender> _deletionSenders;
    bool _running = false;
    int _pendingCount = 0;
    std::optional<QDateTime> _lastRun;
};
