#pragma once

#include "services/database/sql_rows.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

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

// Replaces local tables with the account server's full backup in one transaction. Only the tables
// the backup carries (an array under their name) and the users are cleared and refilled; every
// other table stays as it is. Each row gets the server's id as its local id and as its server id and
// is marked sent.
//
// A row that cannot be taken is skipped and counted for its table: one that is not an object or has
// no server id, one whose family's reader refuses it, one with a value that does not fit its column
// (an object or a list where a column holds a number or a text, text in an amount column or in a
// number column, a number that is not finite), one the database refuses (a constraint). A lenient
// reader would have stored such a value as 0, nothing or now.
// A failure of the database itself (or a table that cannot be cleared) undoes everything and is
// raised.
//
// Before anything is cleared, inside the same transaction, it counts the changes still waiting to be
// sent and looks whether this connection wrote anything since `since` was taken (before the
// download): a sale rung up meanwhile may have been sent at once, so the backup, taken before it,
// would lose it. Either raises AppError with the text below, and nothing changes.
class BackupRebuild {
public:
    // What the program's connection has written so far.
    struct WriteMark {
        const SQLite::Database* connection = nullptr;
        qint64 changes = 0;
    };
    static WriteMark markWrites();

    struct Result {
        // Rows present per table afterwards (users under "users"), for every table that was rebuilt.
        QMap<QString, int> counts;
        // Rows of the backup not taken, per table; only tables that lost rows.
        QMap<QString, int> skipped;
    };

    static constexpr const char* writtenMeanwhileMessage =
        "Something was saved on this device while the backup downloaded, so nothing was replaced. "
        "Back up, then restore again.";

    // Why the tables must not be replaced yet: "2 change(s) on this device have not reached the
    // server yet (categories 1, pending_deletes 1). The server refused a change of categories:
    // <its reason>. Back up first, then restore." (the reason where the server refused the create of
    // one of them: IdempotencyKey::refusalOfUnsent); nothing when nothing waits. Raises the database's
    // errors.
    static std::optional<QString> waitingWork(SQLite::Database& db);

    // Why the rebuild would skip this element of the family's table (the database's own checks
    // aside); nothing when it takes it. Raises the database's errors.
    static std::optional<QString> refusalOf(const BackupFamily& family, const QJsonValue& element);

    // users: the reader of the backup's "users" (each keeps the local sign-in password of the account
    // with the same e-mail, in any letter case; the backup's own passwords are never stored).
    static Result run(const QList<BackupFamily>& families, const BackupFamily& users, const QJsonObject& data,
                      const QJsonArray& userRows, const WriteMark& since);
};
