#pragma once

#include "providers/sync/give_up_rights.h"
#include "providers/sync/run_alarm.h"
#include "services/refused_rows.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

// Sends the local changes that the account server has not received yet, and counts them. A run
// pushes every family through its holder's own push (the holder's one runner, so a run and a
// screen's push never send a row twice), one family after another in a fixed order, then the
// queued deletions, oldest first. Runs never overlap; an automatic one waits at least a minute
// after the end of the last, on a monotonic clock, and one held back so (or by a run in progress)
// runs when that minute ends: one alarm, however many were held back, cancelled by any run that
// starts meanwhile. A run starts only online with a token. Offline it does nothing; online without
// a token (no keychain kept it past a restart, or the sign-in happened offline) it says so:
// needsSignIn() holds until a token is stored. A token stored while changes wait (a sign-in whose
// server half ended after its run found no token) starts a run at once, spacing or not. A family
// whose push fails is logged and the run goes on; after three requests in a row got no answer, the
// rest of the run sends nothing.
class SyncManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds automaticGap{60};

    // The families in the order a run pushes them.
    static const QStringList& familyOrder();

    // A family's push.
    using PushStep = std::function<QCoro::Task<void>()>;
    // A monotonic clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit SyncManager(QObject* parent = nullptr);

    // Puts the family's push in its place of the order (a family outside the order goes last, before
    // the deletions); a second push for the same family replaces the first.
    void addPushStep(const QString& family, PushStep step);
    QStringList registeredFamilies() const;
    void setClock(Clock clock);
    // The alarm of held-back automatic runs (tests ring their own).
    void setAlarm(std::unique_ptr<RunAlarm> alarm);
    // An automatic run was held back and waits for its alarm.
    bool hasHeldBackRun() const { return _waitsForRun || _alarm->isArmed(); }

    // A run as above; true when it ran (passed its guard, spacing, network and token tests). Raises
    // only when the database cannot be opened (the run then ends at once).
    QCoro::Task<bool> flush(bool automatic = false);
    // Counts the waiting changes again and notifies. A count that fails keeps the last one known, so
    // that a failure never shows as "everything sent". While changes wait, the refused ones among them
    // are named afterwards on the reader (refusedChanges). Also done by itself, on the reader, a moment
    // after any commit of the program's connection outside a run (a run counts at its end), so that a
    // change saved anywhere shows as waiting at once.
    void refreshPendingCount();
    // The same count made on the database reader, off the interface thread (a screen's sync button
    // as it first shows); notifies when the count changed.
    void refreshPendingCountOnReader();
    // How long after a commit the count is made again: a burst of writes is counted once.
    static constexpr std::chrono::milliseconds countAfterCommit{250};

    // The changes the server refused for good and the rows that wait for them (RefusedRows), each
    // named with the server's reason, as the last count on the reader found them.
    const QList<RefusedRows::Row>& refusedChanges() const { return _refused; }
    // Whether they are all that waits: nothing else is left to send.
    bool onlyRefusedWait() const { return !_refused.isEmpty() && _refused.size() >= _pendingCount; }
    // The signed-in account's permission test (UserProvider::hasPermission): who may give changes up.
    // Without one nobody may.
    void setPermissionTest(GiveUpRights::PermissionTest test) { _permissions = std::move(test); }
    // Why the signed-in account may not give up these rows (GiveUpRights: it lacks the delete right
    // of a kind of row among them), in the window's language; nothing when it may.
    std::optional<QString> giveUpRefusal(const QList<RefusedRows::Row>& rows) const;
    // Gives up those of these rows that are still refused or waiting for a refused one (a push may
    // have sent one again since they were listed): they are deleted here with their lines, keys and
    // the server's reasons, in one transaction (RefusedRows::drop: the stock stays as it is, as when a
    // bill is deleted); every other change stays. The lists shown take them out, and changesGivenUp()
    // tells those who show figures of them; then the changes are counted again. Answers how many rows
    // went. Raises AppError with giveUpRefusal's text when the
    // signed-in account may not delete them all, and the database's errors; then nothing is given up.
    int giveUp(const QList<RefusedRows::Row>& rows);

    bool isSyncing() const { return _isSyncing; }
    // A run is between its start and its end (also while it tests the network and the token).
    bool isRunning() const { return _inProgress; }
    int pendingCount() const { return _pendingCount; }
    // The last run found the machine online but the session without a token: nothing can be sent until
    // the user signs in again. Cleared when a token is stored or a run finds one.
    bool needsSignIn() const { return _needsSignIn; }
    std::optional<QDateTime> lastSyncAt() const { return _lastSyncAt; }
    std::optional<QDateTime> lastRun() const { return _lastSyncAt; }

    // Waits until no run is in progress (a restore waits so).
    QCoro::Task<void> waitForRun();
    // While held (a restore rebuilds the tables) no run starts.
    void setHeld(bool held) { _held = held; }
    bool isHeld() const { return _held; }

    // Opens the database (raises when it cannot), then readies every store a push uses, so that the
    // tables made on first use exist even when no screen of their family was opened; a store that
    // fails is logged and the others go on.
    static void prepareStores();

signals:
    void changed();
    void runFinished();
    // needsSignIn() turned on or off.
    void signInNeededChanged();
    // Refused changes were given up: these rows (local ids by table) were deleted here. A holder or a
    // screen showing figures that counted them reads them again.
    void changesGivenUp(const QMap<QString, QList<qint64>>& rows);

private:
    QCoro::Task<void> safe(QString family, PushStep step);
    // The count made on the reader's connection, off the interface thread.
    QCoro::Task<void> countOnReader();
    // The waiting changes: how many, and the refused ones among them.
    struct Waiting {
        int count = 0;
        QList<RefusedRows::Row> refused;
    };
    // Counted on the connection given; raises the database's errors.
    static Waiting waitingOn(SQLite::Database& db);
    // Counted on the reader; nothing when it fails (logged).
    static QCoro::Task<std::optional<Waiting>> waitingOnReader();
    // Keeps a count; answers whether it differs from the one shown.
    bool keep(Waiting waiting);
    // Arms the alarm for the end of the spacing after the last run.
    void holdBackForSpacing();
    QCoro::Task<void> drainPendingDeletes(QString token);
    void setNeedsSignIn(bool needed);
    // A token was stored: sends what waits, unless a run with a token does.
    void tokenStored();
    QCoro::Task<void> sendWhatWaitsForToken();

    struct Step {
        QString family;
        PushStep push;
    };
    QList<Step> _steps;
    Clock _clock;
    std::unique_ptr<RunAlarm> _alarm;
    // An automatic run asked for while one was running: held back until it ends.
    bool _waitsForRun = false;
    bool _inProgress = false;
    bool _held = false;
    bool _isSyncing = false;
    bool _needsSignIn = false;
    // A token stored is being answered (its count is under way).
    bool _sendsForToken = false;
    // Runs that passed their token test so far.
    quint64 _runsWithToken = 0;
    int _pendingCount = 0;
    QList<RefusedRows::Row> _refused;
    GiveUpRights::PermissionTest _permissions;
    // Counts asked so far: an answer of an older one than the last is dropped.
    quint64 _countsAsked = 0;
    QTimer* _countTimer = nullptr;
    std::optional<QDateTime> _lastSyncAt;
    std::optional<std::chrono::steady_clock::time_point> _lastEnded;
};
