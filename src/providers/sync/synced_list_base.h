#pragma once

#include "providers/shown_rows.h"
#include "providers/sync/serial_run.h"
#include "providers/sync/sync_report.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

// What every synchronised list shares whatever its rows: the loading flag, the error text, the one
// runner of the family's push and the one of its first-run pull, the rows whose send is under way,
// and what listeners hear. See SyncedList.
class SyncedListBase : public QObject, public ShownRows {
    Q_OBJECT
public:
    // How a row of the list changed, for the views built on it.
    enum class Patch { replaced, inserted, removed };

    bool isLoading() const { return _loads > 0; }
    // Whether the rows were read from the table at least once.
    bool loaded() const { return _loaded; }
    bool isPushing() const { return _pushRun->isRunning(); }
    const std::optional<QString>& error() const { return _error; }

    // The family's push: every unsent row to the account server, one push at a time. A caller that
    // comes while a push runs joins it (the push goes round once more for what was written meanwhile)
    // and returns when it ended. Answers whether it could run (online and signed in) and how many rows
    // are still unsent. Raises only a failure to list the unsent rows (to the caller that started it).
    virtual QCoro::Task<SyncReport> push() = 0;
    // Rows of the family not yet on the server. Raises the store's failure.
    virtual int unsentCount() = 0;
    // Pulls when the table is empty, then reads the table on the database reader's thread. Answers
    // whether the rows were read.
    virtual QCoro::Task<bool> load() = 0;
    // How many rows the list holds.
    virtual qsizetype rowCount() const = 0;

    // Rows of a table deleted here by something other than their list (changes the server refused,
    // given up): every list of that table takes them out of the rows it shows.
    static void rowsDeletedHere(const QString& table, const QList<qint64>& ids);

    // A screen that shows the rows holds a ShownRows::InUse while it lives (see ShownRows): when it
    // closes, the rows are freed on the database reader's thread and the memory is given back to the
    // system. Rows written meanwhile are patched in as usual (the list holds only those).

signals:
    // The loading flag, the error text or the rows changed.
    void changed();
    // The rows are about to be replaced as a whole / were replaced (a load).
    void rowsAboutToBeReplaced();
    void rowsReplaced();
    // One row is about to change / changed at this position of the rows (for a removal: where it
    // was; for an insertion: where it goes).
    void rowAboutToBePatched(SyncedListBase::Patch patch, int position);
    void rowPatched(SyncedListBase::Patch patch, int position);
    // A push ended.
    void pushFinished();

protected:
    explicit SyncedListBase(QObject* parent);
    ~SyncedListBase() override;

    // Takes these rows, deleted here, out of the rows shown when the list shows that table.
    virtual void rowsDeleted(const QString& table, const QList<qint64>& ids) = 0;

    // Counts a row as being sent for as long as it lives: a push leaves the row alone meanwhile, and
    // a write's own send leaves it to the one under way.
    class Flight {
    public:
        Flight(SyncedListBase* list, qint64 id);
        ~Flight();
        Flight(const Flight&) = delete;
        Flight& operator=(const Flight&) = delete;

    private:
        QPointer<SyncedListBase> _list;
        qint64 _id;
    };

    bool inFlight(qint64 id) const { return _inFlight.contains(id); }
    // Whether a push or a row's own send, made by the program itself, waits for a running restore
    // (RestoreGate::pushesWait): the rows stay unsent, and the push is made once the restore has
    // ended (asked once however many waited). `noun` names the family in the log.
    bool pushWaitsForRestore(const QString& noun);
    // Whether the first-run pull waits for a running restore (asked before its request, and again
    // before it stores what came): the table shows as it holds it, and a load after the restore pulls
    // when it is still empty.
    static bool pullWaitsForRestore(const QString& noun);
    SerialRun* pushRun() const { return _pushRun; }
    SerialRun* pullRun() const { return _pullRun; }
    void clearError();
    // Keeps the message as the error text and tells the listeners.
    void setError(const QString& message);

    int _loads = 0;
    // The number of the last load started: only that one sets the rows.
    quint64 _lastLoad = 0;
    // Rows patched while a load read the table: patched again when it ends.
    QSet<qint64> _patchedWhileLoading;
    // Whether the last round of the push found the computer online with a token.
    bool _pushedOnline = false;
    bool _loaded = false;

private:
    std::optional<QString> _error;
    QHash<qint64, int> _inFlight;
    bool _pushAfterRestore = false;
    SerialRun* _pushRun;
    SerialRun* _pullRun;
};
