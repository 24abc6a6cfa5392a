#pragma once

#include "services/database/sql_rows.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace SQLite {
class Database;
}

// One table of the account server's full backup: its name (the key of the backup's "data" and the
// local table) and how one of its rows is read, the way the family's own pull reads the server's
// rows. The reader answers the local row (column → value) and raises when the row cannot be read.
struct BackupFamily {
    QString table;
    std::function<RowMap(const QJsonObject& element)> read;
    // The backup's keys that the reader puts in a column of another name (key → column), or in
    // none (key → empty). Every other key fills the column of its name, or of its camel-case form
    // (the server's snake case: "cash_in_hand" fills cashInHand), when the table has one.
    QHash<QString, QString> renamedKeys;
};

// Replaces local tables with the account server's full backup in one transaction, reading the
// received file row by row (BackupStream) and writing each row as it is read, on a connection of its
// own away from the interface thread (DatabaseWriter). Only the tables the backup carries (a list
// under their name) and the users are cleared and refilled; every other table stays as it is. Each
// row gets the server's id as its local id and as its server id and is marked sent.
//
// A row that cannot be taken is skipped, counted for its table and, among the first ones, named with
// the reason in plain words (SkippedRow): one that is not an object or has
// no server id, one whose family's reader refuses it, one with a value that does not fit its column
// (an object or a list where a column holds a number or a text, text in an amount column, a fraction,
// a number past the 64-bit range or a word in a whole-number column, a number that is not finite),
// one the database refuses (a constraint). A lenient reader would have stored such a value as 0, cut,
// nothing or now. A whole-number column's truth value (true, "false") and number given as text are
// read as the number they stand for. A row never replaces another: one whose id or unique value (a
// name, an e-mail, a code) an earlier row of the backup holds is skipped and counted. An empty text
// in a unique column that may hold none (a missing e-mail or code) is stored as none (NULL), so any
// number of rows may lack it.
// A failure of the database itself (or a table that cannot be cleared), a file that cannot be read
// to its end, or a backup the caller refuses once it has been read (Source::refusal) undoes
// everything and is raised.
//
// While it runs, a write of the interface thread's connection fails at once, saying that a restore
// is running and nothing was stored (LongWriteHold); reads go on.
//
// Before anything is cleared, inside the same transaction, it counts the changes still waiting to be
// sent and looks whether the program's connection wrote anything since `since` was taken (before the
// download): a sale rung up meanwhile may have been sent at once, so the backup, taken before it,
// would lose it. Either raises AppError with the text below, and nothing changes. The one exception
// is the changes that can never reach the server that the user agreed to lose (`givenUp`): the creates
// the server refused and the rows that wait for them (RefusedRows). When they are all that waits, they
// go with the rebuild (also from a table the backup does not carry), and so do their lines, request
// keys and the server's reasons.
class BackupRebuild {
public:
    // Local ids of rows per table.
    using RowIds = QMap<QString, QList<qint64>>;

    // What still waits to be sent, as a restore sees it.
    struct Waiting {
        qint64 total = 0;
        // "categories 1", one per table with changes waiting (pending_deletes for queued deletions).
        QStringList tables;
        // The latest reason the server gave per table where it refused a change.
        QList<std::pair<QString, QString>> reasons;
        // The rows that will never go as they are: the unsent creates the server refused for their
        // content (nothing sent since), and the unsent rows that wait for one of them (RefusedRows).
        RowIds refused;
        // Each of them by name: "Product Tea: <the server's reason>", "Order #ORD-12 (waits for
        // Product Tea)".
        QStringList refusedNames;

        bool isEmpty() const { return total == 0; }
        qint64 refusedCount() const;
        // Whether those rows are all that waits (nothing that could still be sent).
        bool onlyRefused() const { return total > 0 && refusedCount() == total; }
        // Why the tables must not be replaced yet: "2 change(s) on this device have not reached the
        // server yet (categories 1, pending_deletes 1). The server refused a change of categories:
        // <its reason>. Back up first, then restore."
        QString message() const;
    };

    // What the program's connection has written so far.
    struct WriteMark {
        const SQLite::Database* connection = nullptr;
        qint64 changes = 0;
    };
    static WriteMark markWrites();

    // A row of the backup not taken, as the owner is told of it.
    struct SkippedRow {
        QString table;
        // As the program names rows: "Customer Ali Khan", "Customer #9101" when it has no name.
        QString name;
        // Why, in plain words: "another customer has the e-mail ali@shop.test".
        QString reason;
    };
    // How many of the rows not taken are named; the rest are counted only.
    static constexpr qsizetype namedSkippedLimit = 100;

    struct Result {
        // Rows present per table afterwards (users under "users"), for every table that was rebuilt.
        QMap<QString, int> counts;
        // Rows of the backup not taken, per table; only tables that lost rows.
        QMap<QString, int> skipped;
        // The first of them (up to namedSkippedLimit), in the order they were read.
        QList<SkippedRow> skippedRows;
    };

    // What a write of the window's connection is told while the rebuild keeps the file
    // (LongWriteHold): it fails at once and stores nothing.
    static constexpr const char* restoreRunningMessage =
        "A restore of your data is running, so nothing was stored. Try again when it has finished.";
    static constexpr const char* writtenMeanwhileMessage =
        "Something was saved on this device while the backup downloaded, so nothing was replaced. "
        "Back up, then restore again.";

    // What waits to be sent on this connection. Raises the database's errors.
    static Waiting waitingWork(SQLite::Database& db);

    // What the backup held besides its rows, as the caller's refusal sees it.
    struct Found {
        // "success" was true.
        bool success = false;
        // "data" was an object.
        bool dataIsObject = false;
        // Whether the first account Source::isSignedIn named was taken; nothing when none was named.
        std::optional<bool> signedInTaken;
    };

    struct Source {
        // The received backup.
        QString path;
        QList<BackupFamily> families;
        // The reader of the backup's "users": each keeps the local sign-in password of the account
        // with the same e-mail (in any letter case), else of the one with the same username that has
        // no e-mail here (an account made with a username only); the backup's own passwords are never
        // stored.
        BackupFamily users;
        // Whether an account of the backup is the one signed in here.
        std::function<bool(const QJsonObject& account)> isSignedIn;
        // Why the backup must not replace the tables after all, asked once it has been read, before
        // the commit; nothing when it may.
        std::function<std::optional<QString>(const Found& found)> refusal;
        // The share of the file read so far (0 to 1), told now and then on the writer's thread.
        std::function<void(double share)> progress;
    };

    // The rebuild on the writer's connection `db`. Raises as above. Committed or undone, the
    // write-ahead log it grew is given back (checkpointed and truncated) before it returns.
    static Result run(SQLite::Database& db, const Source& source, const WriteMark& since,
                      const RowIds& givenUp = {});
    // The rebuild on the program's database writer (DatabaseWriter). Raises as above, as AppError
    // (at once when the program's connection is no longer the one the mark was taken on).
    static QCoro::Task<Result> runApart(Source source, WriteMark since, RowIds givenUp = {});

private:
    // The rebuild's transaction, committed or undone when it returns.
    static Result rebuild(SQLite::Database& db, const Source& source, const WriteMark& since,
                          const RowIds& givenUp);
};
