#pragma once

#include "core/shell/app_error.h"
#include "providers/sync/synced_list_base.h"
#include "providers/sync/synced_rows.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/local_pending_delete_service.h"

#include <QCoroTask>
#include <QDebug>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

// The rows a synchronised list shows, as its local table holds them: the load (the table read on the
// database reader's thread, the server's list taken once into an empty table), a read again here and
// now, and one row read again in its place. SyncedList adds the writes and the push to it; a family
// derives from SyncedList and gives its table's specifics through the hooks of both.
//
// The load: the table is read on the database reader's thread (the family's tableRead, which the
// interface thread only waits for); when it is empty and a token is at hand, the server's list is
// stored as synced (rows whose deletion is queued here left out), through one pull runner, so that two
// loads store it once, and the table is read again. A failed pull keeps the rows as they were (unless
// the family shows the table as it holds it); a failed read too, with the error text set. Only the last
// load started sets the rows, and rows written while it read are read again after it. The rows a load
// replaced are freed on the reader's thread.
template <typename Row, typename List = QList<Row>> class ListedRows : public SyncedListBase {
public:
    // How a family names itself.
    struct Words {
        QString entity; // its word in pending_deletes ("category")
        QString noun;   // a row in log lines ("Category")
        QString one;    // a row in messages ("category": "Failed to add category: ")
        QString many;   // the rows in messages ("categories": "Failed to load categories: ")
        QString table;  // its table, which names the keys of its creates ("categories")
    };

    const List& rows() const { return _rows; }
    const Words& words() const { return _words; }

    QCoro::Task<bool> load() override;
    qsizetype rowCount() const override { return _rows.size(); }
    // Reads the table again here and now, without the server. Answers false with the error text set.
    bool reload();
    // Reads only these rows again (the till after a sale that moved them); a row the rows never held
    // makes them read the whole table. Answers false, with the error text set, when the table cannot
    // be read.
    bool refresh(const QList<qint64>& ids);
    // Reads one row again and puts it in its place in the rows (in, changed or out).
    void patch(qint64 id) {
        if (_loads > 0) {
            _patchedWhileLoading.insert(id);
        }
        patchRow(id);
    }

protected:
    ListedRows(Words words, QObject* parent)
        : SyncedListBase(parent)
        , _words(std::move(words)) {}

    // ---- the local table ----
    virtual bool tableEmpty() = 0;
    // The whole table as the rows show it (in their order), read on the connection given. A load runs
    // it on the database reader's thread: it touches nothing but that connection and what it holds by
    // value (never the holder), and hands back plain values. Long tables are read in one statement
    // where that holds up no write (the reader of a file with the write-ahead log), else in slices
    // (TableSlices, OrderedSlices), so that a sale's commit waits for one slice at most.
    using TableRead = std::function<List(SQLite::Database&)>;
    virtual TableRead tableRead() const = 0;
    // The same read here and now, on the interface thread's connection.
    List readAllNow() { return tableRead()(DatabaseService::db()); }
    virtual std::optional<Row> readOne(qint64 id) = 0;

    // ---- the account server ----
    // Which token the family's requests take: only while online, or whatever is stored.
    virtual SyncedRows::TokenSource tokenSource() const { return SyncedRows::TokenSource::whenOnline; }
    // Whether an empty table takes the server's list.
    virtual bool pullsWhenEmpty() const { return true; }
    // The server's list as rows to store (with their server ids, synced).
    virtual QCoro::Task<QList<Row>> fetchFromServer(QString token) {
        Q_UNUSED(token);
        co_return QList<Row>();
    }
    virtual void storePulled(const QList<Row>& rows) { Q_UNUSED(rows); }

    // ---- how the rows are shown ----
    // Reads one row again into the rows; the common way keeps the rows' order by placeOf.
    virtual void patchRow(qint64 id);
    // Where a row new to the rows goes (the common way: first, as the newest).
    virtual qsizetype placeOf(const Row& row) const {
        Q_UNUSED(row);
        return 0;
    }

    // ---- words of messages and log lines ----
    virtual QString loadFailurePrefix() const {
        return QStringLiteral("Failed to load %1: ").arg(_words.many);
    }
    // A row in the log ("Tea", "account 4"): never a contact detail, an account number or a balance.
    virtual QString nameInLog(const Row& row) const { return QString::number(row.id.value_or(0)); }
    // What of a failure reaches the log.
    virtual QString failureForLog(const std::exception& error) const { return AppError::messageOf(error); }
    // Whether a load whose pull failed shows the table as it holds it (empty); the common way keeps the
    // rows shown before.
    virtual bool showsTableAfterFailedPull() const { return false; }
    // A pull that failed: the common way keeps the rows and sets the error text.
    virtual void pullFailed(const std::exception& error) { loadFailed(error); }

    // Sets the error text of a failed read and logs it.
    void loadFailed(const std::exception& error) {
        setError(loadFailurePrefix() + AppError::messageOf(error));
        qWarning().noquote() << loadFailurePrefix() + failureForLog(error);
    }
    // The token of the family's requests, or nothing.
    QCoro::Task<std::optional<QString>> token() {
        std::optional<QString> found;
        if (tokenSource() == SyncedRows::TokenSource::stored) {
            found = co_await SyncedRows::storedToken();
        } else {
            found = co_await SyncedRows::tokenWhenOnline();
        }
        co_return found;
    }
    List& rowsHere() { return _rows; }
    void rowsDeleted(const QString& table, const QList<qint64>& ids) override {
        if (table != _words.table || !loaded()) {
            return;
        }
        for (const qint64 id : ids) {
            patch(id);
        }
    }

private:
    // The load's read; nothing, with the error text set, when it fails.
    QCoro::Task<std::optional<List>> readForLoad();
    QCoro::Task<void> pullRound();
    void replaceRows(List rows);
    // Empties the rows (no screen shows them); a load under way sets nothing.
    void releaseRows() override;
    // The rows a load or a read replaced, freed on the reader's thread (100,000 records take longer
    // than a frame to free).
    static void discard(List replaced) { DatabaseReader::disposeOf(std::move(replaced)); }
    // The rows a load read and will not show (the list is gone or released, or a later load replaces
    // them), freed on the reader's thread; with forGood their memory goes back to the system.
    static void discardUnshown(std::optional<List>& rows, bool forGood) {
        if (rows) {
            DatabaseReader::disposeOf(std::move(*rows), forGood);
            rows.reset();
        }
    }

    Words _words;
    List _rows;
};

// ---------------------------------------------------------------------------------------------------

template <typename Row, typename List> QCoro::Task<bool> ListedRows<Row, List>::load() {
    QPointer<SyncedListBase> self(this);
    const quint64 load = ++_lastLoad;
    ++_loads;
    clearError();
    emit changed();
    std::optional<List> rows;
    rows = co_await readForLoad();
    if (!self) {
        discardUnshown(rows, true);
        co_return false;
    }
    if (rows && rows->size() == 0 && pullsWhenEmpty()) {
        bool pulled = false;
        try {
            co_await pullRun()->run([this] { return pullRound(); });
            pulled = true;
        } catch (const std::exception& error) {
            if (self) {
                pullFailed(error);
            }
        }
        if (!self) {
            co_return false;
        }
        if (pulled) {
            rows = co_await readForLoad();
            if (!self) {
                discardUnshown(rows, true);
                co_return false;
            }
        } else if (!showsTableAfterFailedPull()) {
            rows.reset(); // the rows stay as they were
        }
    }
    --_loads;
    if (rows && load == _lastLoad) {
        replaceRows(std::move(*rows));
        if (_loads == 0) {
            // Rows written here while the table was read may have been read before the write.
            for (const qint64 id : std::exchange(_patchedWhileLoading, {})) {
                patchRow(id);
            }
        }
    } else {
        discardUnshown(rows, !_loaded);
    }
    if (_loads == 0) {
        _patchedWhileLoading.clear();
    }
    emit changed();
    co_return rows.has_value();
}

template <typename Row, typename List> QCoro::Task<std::optional<List>> ListedRows<Row, List>::readForLoad() {
    QPointer<SyncedListBase> self(this);
    std::optional<List> rows;
    try {
        rows = co_await DatabaseReader::read(tableRead());
    } catch (const std::exception& error) {
        if (self) {
            loadFailed(error);
        }
    }
    co_return rows;
}

template <typename Row, typename List> bool ListedRows<Row, List>::reload() {
    clearError();
    try {
        replaceRows(readAllNow());
    } catch (const std::exception& error) {
        loadFailed(error);
        return false;
    }
    emit changed();
    return true;
}

template <typename Row, typename List> bool ListedRows<Row, List>::refresh(const QList<qint64>& ids) {
    const QSet<qint64> unique(ids.cbegin(), ids.cend());
    try {
        for (const qint64 id : unique) {
            bool listed = false;
            for (qsizetype at = 0; at < _rows.size() && !listed; ++at) {
                listed = _rows.at(at).id == id;
            }
            if (!listed && readOne(id)) {
                return reload(); // the rows are older than the table
            }
        }
    } catch (const std::exception& error) {
        loadFailed(error);
        return false;
    }
    for (const qint64 id : unique) {
        patch(id);
    }
    return true;
}

template <typename Row, typename List> void ListedRows<Row, List>::replaceRows(List rows) {
    emit rowsAboutToBeReplaced();
    List replaced = std::exchange(_rows, std::move(rows));
    _loaded = true;
    emit rowsReplaced();
    discard(std::move(replaced));
}

template <typename Row, typename List> void ListedRows<Row, List>::releaseRows() {
    ++_lastLoad;
    _patchedWhileLoading.clear();
    if (!_loaded && _rows.size() == 0) {
        return;
    }
    emit rowsAboutToBeReplaced();
    List released = std::exchange(_rows, List());
    _loaded = false;
    emit rowsReplaced();
    emit changed();
    DatabaseReader::disposeOf(std::move(released), true);
}

template <typename Row, typename List> QCoro::Task<void> ListedRows<Row, List>::pullRound() {
    QPointer<SyncedListBase> self(this);
    if (!tableEmpty()) {
        co_return; // another load filled it
    }
    const std::optional<QString> bearer = co_await token();
    if (!self || !bearer || pullWaitsForRestore(_words.noun)) {
        co_return;
    }
    const QList<Row> fetched = co_await fetchFromServer(*bearer);
    // A restore begun meanwhile: the list is not stored either.
    if (!self || pullWaitsForRestore(_words.noun)) {
        co_return;
    }
    if (!tableEmpty()) {
        qInfo().noquote() << QStringLiteral(
                                 "%1 rows arrived meanwhile: the server's list is not stored again")
                                 .arg(_words.noun);
        co_return;
    }
    // Rows deleted here whose deletion has not reached the server yet stay deleted.
    const QSet<qint64> queued = LocalPendingDeleteService::instance().serverIdsQueuedFor(_words.entity);
    QList<Row> kept;
    kept.reserve(fetched.size());
    for (const Row& row : fetched) {
        if (!row.serverId || !queued.contains(*row.serverId)) {
            kept.append(row);
        }
    }
    if (!kept.isEmpty()) {
        storePulled(kept);
    }
    qInfo().noquote()
        << QStringLiteral("Pulled %1 %2 row(s) from the server").arg(kept.size()).arg(_words.noun);
}

template <typename Row, typename List> void ListedRows<Row, List>::patchRow(qint64 id) {
    // A list that can take a row at any place (QList, KeyedRows).
    if constexpr (requires(List & list, qsizetype at, Row row) {
                      list.insert(at, std::move(row));
                      list.replace(at, std::move(row));
                      list.removeAt(at);
                  }) {
        std::optional<Row> stored;
        try {
            stored = readOne(id);
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("%1 %2 not read again: ").arg(_words.noun).arg(id) +
                                        failureForLog(error);
            return;
        }
        qsizetype position = -1;
        for (qsizetype at = 0; at < _rows.size(); ++at) {
            if (_rows.at(at).id == id) {
                position = at;
                break;
            }
        }
        if (position >= 0 && stored) {
            emit rowAboutToBePatched(Patch::replaced, static_cast<int>(position));
            _rows.replace(position, std::move(*stored));
            emit rowPatched(Patch::replaced, static_cast<int>(position));
        } else if (position >= 0) {
            emit rowAboutToBePatched(Patch::removed, static_cast<int>(position));
            _rows.removeAt(position);
            emit rowPatched(Patch::removed, static_cast<int>(position));
        } else if (stored) {
            const qsizetype place = std::clamp<qsizetype>(placeOf(*stored), 0, _rows.size());
            emit rowAboutToBePatched(Patch::inserted, static_cast<int>(place));
            _rows.insert(place, std::move(*stored));
            emit rowPatched(Patch::inserted, static_cast<int>(place));
        }
        emit changed();
    } else {
        // A family with another kind of list patches its own.
        Q_UNUSED(id);
    }
}

