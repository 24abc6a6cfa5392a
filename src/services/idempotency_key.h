#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace SQLite {
class Database;
}

// The "Idempotency-Key" of a row's create (and the "clientKey" of a row sent in a batch): the same
// for every send of the same row, different for every other row, also of another computer or of a
// row that got the same local id after a wipe. Built from this installation's id, the table, the
// row's local id and the moment the row was made. The server carries out a create with a key it
// has seen once, and answers its repeats with the first answer; it refuses the key sent again with
// another request.
//
// A create the server refused for its content made nothing: its row gets a new key (renew), kept in
// request_keys beside what the create sent under it (noteSent), so that a create whose answer was
// lost goes again as it first went. The server's reason for refusing a create is kept there too
// (noteRefusal), so that a row that waits because of it can say why. Once the server gave the row its
// id, the row's entry goes (forget). A row deleted here while its create had no answer keeps its
// entry: the push sends that create again, so that the server answers the id it made, and deletes it
// there (unansweredOfDeleted).
class IdempotencyKey {
public:
    // Empty when the row has no local id (it was never stored) or the installation's id cannot be
    // read; the create is then sent without a key.
    static QString forRow(const QString& table, std::optional<qint64> localId, const QString& createdOn);
    static QString forRow(const QString& table, std::optional<qint64> localId, const QDateTime& createdOn);

    // Gives the row a key no request went under yet, with nothing sent under it. Raises the
    // database's errors.
    static void renew(const QString& table, qint64 localId, const QString& createdOn);
    // What a create of the row sent under its current key; nothing when none went yet.
    static std::optional<QJsonObject> sentUnder(const QString& table, qint64 localId,
                                                const QString& createdOn);
    // Keeps what a create of the row sends under its current key, unless something went already.
    static void noteSent(const QString& table, qint64 localId, const QString& createdOn,
                         const QJsonObject& content);
    // The server gave the row its id: its key and what went under it are done with.
    static void forget(const QString& table, qint64 localId);

    // The server refused the row's create for this reason: kept beside its key until the server takes
    // the row (forget). Nothing is kept for a row without an entry. Raises the database's errors.
    static void noteRefusal(const QString& table, qint64 localId, const QString& reason);
    // The server no longer refuses the row's content for the reason kept (its latest answer judged
    // something else): the reason goes, the key stays. Raises the database's errors.
    static void forgetRefusal(const QString& table, qint64 localId);
    // The reason of the latest refusal kept for a row of the table that is still unsent; nothing when
    // there is none. Raises the database's errors.
    static std::optional<QString> refusalOfUnsent(SQLite::Database& db, const QString& table);
    // A row of a table whose create the server refused, unsent, with nothing sent since: it never goes
    // as it is.
    struct Refused {
        qint64 localId = 0;
        QString reason;
    };
    // Those rows of the table, oldest first. Raises the database's errors.
    static QList<Refused> refusedUnsent(SQLite::Database& db, const QString& table);

    // A create that went without an answer, of a row deleted here since: the server may hold the row.
    struct Unanswered {
        qint64 localId = 0;
        QString createdOn;
        QJsonObject sent;
    };
    // The unanswered creates of the table's deleted rows; the entries of deleted rows with nothing
    // sent under their key go. Raises the database's errors.
    static QList<Unanswered> unansweredOfDeleted(const QString& table);
    // How many unanswered creates of deleted rows these tables (each one this file has) hold, per
    // table (only tables with some), in one query. Raises the database's errors.
    static QHash<QString, qint64> countUnansweredOfDeleted(SQLite::Database& db, const QStringList& tables);

    // This installation's id, kept in the database beside the rows whose keys it makes; made on
    // first use. Raises the database's errors.
    static QString installationId();
};
