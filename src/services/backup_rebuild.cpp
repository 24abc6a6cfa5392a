#include "services/backup_rebuild.h"

#include "core/shell/app_error.h"
#include "core/values/server_id.h"
#include "core/values/value_reader.h"
#include "services/backup_row_refusal.h"
#include "services/backup_stream.h"
#include "services/database/database_service.h"
#include "services/database/database_writer.h"
#include "services/database/long_write_hold.h"
#include "services/idempotency_key.h"
#include "services/refused_rows.h"
#include "services/row_names.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace {
const QString idColumn = QStringLiteral("id");
const QString serverIdColumn = QStringLiteral("serverId");
const QString syncedColumn = QStringLiteral("isSynced");

// A row the restore cannot take: why, for the log and for the owner.
struct RowRefused {
    BackupRowRefusal refusal;
};

// The local columns of a table with the kind of value each keeps.
class TableColumns {
public:
    enum class Kind { text, integer, real };

    TableColumns(SQLite::Database& db, const QString& table) {
        QSet<QString> mayBeNull;
        SQLite::Statement info(db, ("PRAGMA table_info(" + SqlRows::identifier(table) + ")").toStdString());
        while (info.executeStep()) {
            const QString type = QString::fromStdString(info.getColumn(2).getString()).toUpper();
            const Kind kind = type.contains(QLatin1String("INT"))    ? Kind::integer
                              : type.contains(QLatin1String("REAL")) ? Kind::real
                                                                     : Kind::text;
            const QString name = QString::fromStdString(info.getColumn(1).getString());
            _kinds.insert(name, kind);
            if (info.getColumn(3).getInt() == 0) {
                mayBeNull.insert(name);
            }
        }
        for (const QString& column : uniqueColumns(db, table)) {
            if (mayBeNull.contains(column)) {
                _optionalUnique.append(column);
            }
        }
    }

    bool isEmpty() const { return _kinds.isEmpty(); }
    // The columns each value of which names one row, and that may hold none (an e-mail, a code):
    // an empty text there is no value, and stored as NULL, so that any number of rows have none.
    const QStringList& optionalUnique() const { return _optionalUnique; }
    bool has(const QString& column) const { return _kinds.contains(column); }
    bool isNumeric(const QString& column) const { return _kinds.value(column, Kind::text) != Kind::text; }
    bool isReal(const QString& column) const { return _kinds.value(column, Kind::text) == Kind::real; }
    bool isWhole(const QString& column) const { return _kinds.value(column, Kind::text) == Kind::integer; }

private:
    // The columns a unique index of the table holds alone.
    static QStringList uniqueColumns(SQLite::Database& db, const QString& table) {
        QStringList indexes;
        SQLite::Statement list(db, ("PRAGMA index_list(" + SqlRows::identifier(table) + ")").toStdString());
        while (list.executeStep()) {
            if (list.getColumn(2).getInt() == 1) {
                indexes.append(QString::fromStdString(list.getColumn(1).getString()));
            }
        }
        QStringList columns;
        for (const QString& index : indexes) {
            SQLite::Statement info(db,
                                   ("PRAGMA index_info(" + SqlRows::identifier(index) + ")").toStdString());
            QStringList held;
            while (info.executeStep()) {
                held.append(QString::fromStdString(info.getColumn(2).getString()));
            }
            if (held.size() == 1) {
                columns.append(held.constFirst());
            }
        }
        return columns;
    }

    QHash<QString, Kind> _kinds;
    QStringList _optionalUnique;
};

// "cash_in_hand" → "cashInHand".
QString camelCase(const QString& key) {
    QString camel;
    camel.reserve(key.size());
    bool upper = false;
    for (const QChar c : key) {
        if (c == QLatin1Char('_')) {
            upper = !camel.isEmpty();
            continue;
        }
        camel.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return camel;
}

// The local column a key of the backup's row fills; empty when none.
QString columnOfKey(const QString& key, const TableColumns& columns, const BackupFamily& family) {
    const auto renamed = family.renamedKeys.constFind(key);
    if (renamed != family.renamedKeys.cend()) {
        return *renamed;
    }
    if (columns.has(key)) {
        return key;
    }
    const QString camel = camelCase(key);
    return columns.has(camel) ? camel : QString();
}

// The backup's values as they come, before a lenient reader could read them as 0, nothing or now:
// an object or a list is refused in any column, text in an amount column. A whole-number column takes
// a whole number (also as text) or a truth value (true, "false"), and is given it as the number (1 or
// 0 for a truth value), so that every reader reads the same; a fraction, a number past the 64-bit
// range or a text that holds neither refuses the row.
QJsonObject checkedBackupValues(QJsonObject element, const TableColumns& columns,
                                const BackupFamily& family) {
    for (auto it = element.begin(); it != element.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isNull() || value.isUndefined()) {
            continue;
        }
        const QString column = columnOfKey(it.key(), columns, family);
        if (column.isEmpty()) {
            continue;
        }
        if (value.isObject() || value.isArray()) {
            throw RowRefused{BackupRowRefusal::unfitValue(
                QStringLiteral("%1 where the column %2 holds a number or a text")
                    .arg(value.isObject() ? QStringLiteral("an object") : QStringLiteral("a list"), column),
                column)};
        }
        if (columns.isReal(column) && value.isString()) {
            throw RowRefused{
                BackupRowRefusal::unfitValue(QStringLiteral("text in the amount column %1").arg(column), column)};
        }
        if (!columns.isWhole(column)) {
            continue;
        }
        const QVariant given = value.toVariant();
        if (const std::optional<qint64> number = ValueReader::wholeNumber(given)) {
            it.value() = QJsonValue(*number);
        } else if (const std::optional<bool> truth = ValueReader::truthValue(given)) {
            it.value() = QJsonValue(*truth ? 1 : 0);
        } else if (value.isString()) {
            throw RowRefused{BackupRowRefusal::unfitValue(
                QStringLiteral("text that is no whole number in the column %1").arg(column), column)};
        } else {
            throw RowRefused{BackupRowRefusal::unfitValue(
                QStringLiteral("a fraction or a number out of range in the whole-number column %1").arg(column),
                column)};
        }
    }
    return element;
}

// What a reader passes on as it came (an object, a list) in any column.
bool isStructured(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
        return true;
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        return json.isObject() || json.isArray();
    }
    default:
        return false;
    }
}

// The row as it would be stored: no object or list in any column; only numbers (finite), truth
// values or nothing in a number column.
void checkRowValues(const RowMap& row, const TableColumns& columns) {
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const QVariant& value = it.value();
        if (isStructured(value)) {
            throw RowRefused{BackupRowRefusal::unfitValue(
                QStringLiteral("a value that is no number nor text in %1").arg(it.key()), it.key())};
        }
        if (!columns.isNumeric(it.key()) || !value.isValid() || value.isNull()) {
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            if (!std::isfinite(value.toDouble())) {
                throw RowRefused{BackupRowRefusal::unfitValue(
                    QStringLiteral("a number that is not finite in %1").arg(it.key()), it.key())};
            }
            break;
        default:
            throw RowRefused{BackupRowRefusal::unfitValue(
                QStringLiteral("a value that is not a number in %1").arg(it.key()), it.key())};
        }
    }
}

// A refusal that concerns the row alone (a constraint, a value SQLite will not take), as opposed to
// a failure of the database.
bool concernsTheRow(const SQLite::Exception& error) {
    const int primary = error.getErrorCode() & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG ||
           primary == SQLITE_RANGE;
}

// The local sign-in passwords, by e-mail in lower case, and by username for the accounts known here
// by a username only: an account with an e-mail here is found by it alone, so that its password
// never goes to another account of the backup that took its username.
struct LocalPasswords {
    QHash<QString, QString> byEmail;
    QHash<QString, QString> byUsername;

    explicit LocalPasswords(SQLite::Database& db) {
        for (const RowMap& row :
             SqlRows::query(db, QStringLiteral("SELECT email, username, password FROM users"))) {
            const QVariant password = row.value(QStringLiteral("password"));
            if (password.isNull()) {
                continue;
            }
            const QString email = row.value(QStringLiteral("email")).toString().toLower();
            const QString username = row.value(QStringLiteral("username")).toString();
            if (!email.isEmpty()) {
                byEmail.insert(email, password.toString());
            }
            if (email.isEmpty() && !username.isEmpty()) {
                byUsername.insert(username, password.toString());
            }
        }
    }

    // The password the account keeps: its e-mail's, else its username's, else none.
    void giveTo(RowMap& user) const {
        const QString email = user.value(QStringLiteral("email")).toString().toLower();
        const QString username = user.value(QStringLiteral("username")).toString();
        const auto byItsEmail = email.isEmpty() ? byEmail.cend() : byEmail.constFind(email);
        const auto byItsUsername = username.isEmpty() ? byUsername.cend() : byUsername.constFind(username);
        user.insert(QStringLiteral("password"), byItsEmail != byEmail.cend()         ? *byItsEmail
                                                : byItsUsername != byUsername.cend() ? *byItsUsername
                                                                                     : QString());
    }
};

QString idText(const QJsonValue& id) {
    return id.isDouble() ? QString::number(id.toDouble(), 'g', 17) : id.toVariant().toString();
}

// The row stored for one element of the backup, under the server's id and marked sent. Raises
// RowRefused when the element cannot be taken (the database's own checks aside).
RowMap rowToStore(const BackupFamily& family, const QJsonValue& element, const TableColumns& columns,
                  const std::function<void(RowMap&)>& transform) {
    if (!element.isObject()) {
        throw RowRefused{BackupRowRefusal::notAnObject()};
    }
    if (columns.isEmpty()) {
        throw RowRefused{BackupRowRefusal::tableMissing()};
    }
    const std::optional<qint64> serverId = ServerId::read(element.toObject().value(idColumn));
    if (!serverId) {
        throw RowRefused{BackupRowRefusal::noServerId()};
    }
    const QJsonObject checked = checkedBackupValues(element.toObject(), columns, family);
    RowMap read;
    try {
        read = family.read(checked);
    } catch (const std::exception& error) {
        throw RowRefused{BackupRowRefusal::unreadable(AppError::messageOf(error))};
    }
    if (transform) {
        transform(read);
    }
    RowMap row;
    for (auto it = read.constBegin(); it != read.constEnd(); ++it) {
        if (columns.has(it.key())) {
            row.insert(it.key(), it.value());
        }
    }
    const QVariant serverIdValue = QVariant::fromValue<qlonglong>(*serverId);
    for (const QString& column : {idColumn, serverIdColumn}) {
        if (columns.has(column)) {
            row.insert(column, serverIdValue);
        }
    }
    if (columns.has(syncedColumn)) {
        row.insert(syncedColumn, 1);
    }
    for (const QString& column : columns.optionalUnique()) {
        const auto value = row.find(column);
        if (value != row.end() && value->typeId() == QMetaType::QString &&
            value->toString().trimmed().isEmpty()) {
            *value = QVariant();
        }
    }
    checkRowValues(row, columns);
    return row;
}

// The values of an element the restore could not make a row of, by the columns they would fill: what
// the row is named by.
RowMap valuesForNaming(const QJsonValue& element, const TableColumns& columns, const BackupFamily& family) {
    RowMap values;
    const QJsonObject object = element.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString column = columnOfKey(it.key(), columns, family);
        if (!column.isEmpty() && !it.value().isObject() && !it.value().isArray()) {
            values.insert(column, it.value().toVariant());
        }
    }
    return values;
}

// One table being filled from the backup's list of its rows. The rows it leaves out are named, up to
// the limit of the list they go to.
class TableFilling {
public:
    TableFilling(SQLite::Database& db, const BackupFamily& family, std::function<void(RowMap&)> transform,
                 QList<BackupRebuild::SkippedRow>& named)
        : _db(db)
        , _family(family)
        , _columns(db, family.table)
        , _transform(std::move(transform))
        , _named(named) {
        try {
            db.exec(("DELETE FROM " + SqlRows::identifier(family.table)).toStdString());
        } catch (const std::exception& error) {
            throw AppError(QStringLiteral("Restore: the table %1 could not be cleared: %2")
                               .arg(family.table, QString::fromUtf8(error.what())));
        }
    }

    const QString& table() const { return _family.table; }
    int skipped() const { return _skipped; }

    // Stores one element; false when it was skipped.
    bool take(const QJsonValue& element) {
        RowMap row;
        try {
            row = rowToStore(_family, element, _columns, _transform);
            try {
                // Never "or replace": the table was emptied, so a row met here is one of the same
                // backup, which stays; the later row is refused and counted.
                SqlRows::insert(_db, _family.table, row);
            } catch (const SQLite::Exception& error) {
                // A failure that ended the transaction (a full disk, an I/O error) ends the rebuild.
                if (!concernsTheRow(error) || sqlite3_get_autocommit(_db.getHandle()) != 0) {
                    throw;
                }
                throw RowRefused{BackupRowRefusal::ofDatabase(error, _family.table, row)};
            }
            return true;
        } catch (const RowRefused& refused) {
            ++_skipped;
            const QString id = idText(element.toObject().value(idColumn));
            qWarning().noquote() << QStringLiteral("Restore: skipped a %1 row (id %2) — %3")
                                        .arg(_family.table, id, refused.refusal.logged);
            if (_named.size() < BackupRebuild::namedSkippedLimit) {
                const RowMap values = row.isEmpty() ? valuesForNaming(element, _columns, _family) : row;
                _named.append({_family.table,
                               RowNames::shortened(RowNames::ofValues(_db, _family.table, values, id),
                                                   RowNames::nameLength),
                               RowNames::shortened(refused.refusal.said, RowNames::reasonLength)});
            }
            return false;
        }
    }

private:
    SQLite::Database& _db;
    const BackupFamily& _family;
    const TableColumns _columns;
    const std::function<void(RowMap&)> _transform;
    QList<BackupRebuild::SkippedRow>& _named;
    int _skipped = 0;
};

const BackupFamily* familyNamed(const QList<BackupFamily>& families, const QString& table) {
    for (const BackupFamily& family : families) {
        if (family.table == table) {
            return &family;
        }
    }
    return nullptr;
}

// Whether every row of `rows` is among `among`.
bool allAmong(const BackupRebuild::RowIds& rows, const BackupRebuild::RowIds& among) {
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const QList<qint64> given = among.value(it.key());
        for (const qint64 id : it.value()) {
            if (!given.contains(id)) {
                return false;
            }
        }
    }
    return true;
}

// Refuses the rebuild while anything here could be lost by it, but the refused changes given up.
// Answers the rows given up that wait (none when nothing waits).
BackupRebuild::RowIds refuseWhileWorkWaits(SQLite::Database& db, const BackupRebuild::WriteMark& since,
                                           const BackupRebuild::RowIds& givenUp) {
    const BackupRebuild::Waiting waiting = BackupRebuild::waitingWork(db);
    if (!waiting.isEmpty() && !(waiting.onlyRefused() && allAmong(waiting.refused, givenUp))) {
        throw AppError(waiting.message());
    }
    // The program's connection is opened serialized (SQLite guards it with a lock of its own), so its
    // count may be read from this thread; while this transaction holds the file it cannot commit.
    if (since.connection == nullptr || since.connection->getTotalChanges() != since.changes) {
        throw AppError(QString::fromUtf8(BackupRebuild::writtenMeanwhileMessage));
    }
    return waiting.refused;
}

int rowCount(SQLite::Database& db, const QString& table) {
    return static_cast<int>(
        SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + SqlRows::identifier(table)));
}
} // namespace

qint64 BackupRebuild::Waiting::refusedCount() const {
    qint64 count = 0;
    for (const QList<qint64>& ids : refused) {
        count += ids.size();
    }
    return count;
}

QString BackupRebuild::Waiting::message() const {
    QString refusals;
    for (const auto& [table, reason] : reasons) {
        refusals += QStringLiteral(" The server refused a change of %1: %2.").arg(table, reason);
    }
    return QStringLiteral("%1 change(s) on this device have not reached the server yet (%2).%3 Back up "
                          "first, then restore.")
        .arg(QString::number(total), tables.join(QStringLiteral(", ")), refusals);
}

BackupRebuild::Waiting BackupRebuild::waitingWork(SQLite::Database& db) {
    Waiting waiting;
    for (const auto& [table, count] : DatabaseService::pendingSyncCountsOn(db)) {
        waiting.total += count;
        waiting.tables.append(table + QLatin1Char(' ') + QString::number(count));
        if (table == QLatin1String("pending_deletes")) {
            continue;
        }
        if (const std::optional<QString> reason = IdempotencyKey::refusalOfUnsent(db, table)) {
            waiting.reasons.append({table, *reason});
        }
    }
    if (waiting.isEmpty()) {
        return waiting;
    }
    for (const RefusedRows::Row& row : RefusedRows::on(db)) {
        waiting.refused[row.table].append(row.localId);
        waiting.refusedNames.append(row.name);
    }
    return waiting;
}

BackupRebuild::WriteMark BackupRebuild::markWrites() {
    SQLite::Database& db = DatabaseService::db();
    return WriteMark{&db, db.getTotalChanges()};
}

namespace {
// The write-ahead log took every row the rebuild wrote, whether they were committed or undone (a
// page cache too small for them writes them there before the end): it goes back to its usual size
// rather than keep that much disk (a read under way leaves it for a later checkpoint).
void shortenTheLog(SQLite::Database& db) {
    try {
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception& error) {
        qWarning().noquote() << "Restore: the database's log could not be shortened: " + AppError::messageOf(error);
    }
}
} // namespace

BackupRebuild::Result BackupRebuild::run(SQLite::Database& db, const Source& source, const WriteMark& since,
                                         const RowIds& givenUp) {
    // Until the rebuild has ended, and its log been shortened, a sale or an edit tried in the window
    // is refused at once, saying why, rather than wait for the file.
    const LongWriteHold hold(restoreRunningMessage);
    Result result;
    try {
        result = rebuild(db, source, since, givenUp);
    } catch (...) {
        // Undone by now; the log is shortened all the same, and the failure goes on.
        shortenTheLog(db);
        throw;
    }
    shortenTheLog(db);
    return result;
}

BackupRebuild::Result BackupRebuild::rebuild(SQLite::Database& db, const Source& source, const WriteMark& since,
                                             const RowIds& givenUp) {
    // The file is this transaction's from its start: nothing the count below did not see commits
    // before it ends.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    const RowIds dropped = refuseWhileWorkWaits(db, since, givenUp);
    const LocalPasswords passwords(db);
    // The rows given up go with their lines, keys and the server's reasons, before any restored row
    // could take one of their ids.
    RefusedRows::drop(db, dropped);
    Result result;
    Found found;
    std::optional<TableFilling> filling;
    bool fillingAccounts = false;
    BackupStream::Handlers handlers;
    handlers.listBegins = [&](const QString& key, bool inData) {
        const BackupFamily* family = inData ? familyNamed(source.families, key)
                                     : key == source.users.table ? &source.users
                                                                 : nullptr;
        if (family == nullptr) {
            return false;
        }
        fillingAccounts = !inData;
        std::function<void(RowMap&)> transform;
        if (fillingAccounts) {
            transform = [&passwords](RowMap& user) { passwords.giveTo(user); };
        }
        filling.emplace(db, *family, std::move(transform), result.skippedRows);
        return true;
    };
    handlers.element = [&](const QJsonValue& element) {
        const bool taken = filling->take(element);
        if (fillingAccounts && !found.signedInTaken && source.isSignedIn && element.isObject() &&
            source.isSignedIn(element.toObject())) {
            found.signedInTaken = taken;
        }
        return true;
    };
    handlers.listEnds = [&] {
        const QString& table = filling->table();
        if (filling->skipped() > 0) {
            result.skipped.insert(table, filling->skipped());
        } else {
            result.skipped.remove(table);
        }
        result.counts.insert(table, rowCount(db, table));
        filling.reset();
    };
    handlers.progress = source.progress;
    const BackupStream::Outline outline = BackupStream::read(source.path, handlers);
    found.success = outline.success;
    found.dataIsObject = outline.dataIsObject;
    if (source.refusal) {
        if (const std::optional<QString> refusal = source.refusal(found)) {
            throw AppError(*refusal);
        }
    }
    transaction.commit();
    return result;
}

QCoro::Task<BackupRebuild::Result> BackupRebuild::runApart(Source source, WriteMark since, RowIds givenUp) {
    // A connection closed since the mark was taken cannot be asked what it wrote (and may have).
    if (!DatabaseService::instance().isOpen() || since.connection != &DatabaseService::db()) {
        throw AppError(QString::fromUtf8(writtenMeanwhileMessage));
    }
    return DatabaseWriter::write<Result>(
        [source = std::move(source), since, givenUp = std::move(givenUp)](SQLite::Database& db) {
            return run(db, source, since, givenUp);
        });
}
