/*
 * Keeps the cash entries of the cash_transactions table: single entries written by the app,
 * entries pulled from the server, and sums over a span of time. An entry recorded here goes in
 * through addTransaction as unsynced, is listed by getUnsynced, then gets its server id from
 * updateServerId and its flag from updateSync. Pulled entries skip that path, since insertFull
 * writes them already marked as synced. Database work runs inside StoreErrors::wrap, whose first
 * argument is the text put before a failure's message, empty where the cause stands alone.
 */
#include "services/local_cash_transaction_service.h"

#include "core/values/iso_date_time.h"
#include "models/row_values.h"
#include "services/database/database_service.h"
#include "services/database/money_totals.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

// Single-row writes go through this object, while the queries and insertFull spell the table name
// themselves, so a rename has to reach both.
const SyncedTable entriesTable(QStringLiteral("cash_transactions"));

// Binds no arguments, so it suits fixed statements only; a query with a value to bind calls
// RowCursor itself, as getById does.
QList<CashTransaction> readEntries(const QString& sql) {
    return RowCursor::readAll<CashTransaction>(DatabaseService::db(), sql, {}, &CashTransaction::fromSource);
}
} // namespace

LocalCashTransactionService& LocalCashTransactionService::instance() {
    // Built on the first call; C++ guarantees that threads arriving together still get a single
    // instance.
    static LocalCashTransactionService service;
    return service;
}

void LocalCashTransactionService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

qint64 LocalCashTransactionService::addTransaction(const CashTransaction& entry) {
    return StoreErrors::wrap({}, [&entry] { return entriesTable.insertNewUnsent(entry); });
}

QList<CashTransaction> LocalCashTransactionService::getAll() {
    return readAll(DatabaseService::db());
}

QList<CashTransaction> LocalCashTransactionService::readAll(SQLite::Database& db) {
    return StoreErrors::wrap({}, [&db] {
        // The true asks for descending createdOn, which puts the newest entry first.
        return OrderedSlices::read<CashTransaction>(db, QStringLiteral("cash_transactions"),
                                                    QStringLiteral("createdOn"), true,
                                                    &CashTransaction::fromSource);
    });
}

// The user id is bound twice: as NULL it makes the first test true and the user filter falls away,
// while 7 keeps the rows of user 7 and those whose userId is NULL. A missing end is taken as the
// moment of the call.
CashMovementTotals LocalCashTransactionService::getTotals(const QDateTime& from,
                                                          const std::optional<QDateTime>& to,
                                                          std::optional<qint64> userId) {
    // Each row puts its amount in one of two columns and NULL in the other, and each column is
    // summed apart. Entries of cash_in 50, another type 20 and cash_in 5 read as (50, NULL),
    // (NULL, 20), (5, NULL), giving 55 in and 20 out. A NULL type falls to the ELSE branch and
    // counts as cash out.
    return StoreErrors::wrap(QStringLiteral("Cash totals failed: "), [&] {
        // Times are canonical local text, so the window is a text comparison.
        const MoneyTotals totals = MoneyTotals::of(
            DatabaseService::db(),
            QStringLiteral("SELECT CASE WHEN type = 'cash_in' THEN amount END, "
                           "CASE WHEN type = 'cash_in' THEN NULL ELSE amount END "
                           "FROM cash_transactions WHERE createdOn >= ? AND createdOn <= ? "
                           "AND (? IS NULL OR userId IS NULL OR userId = ?)"),
            {IsoDateTime::format(from), IsoDateTime::format(to.value_or(QDateTime::currentDateTime())),
             RowValues::orNull(userId), RowValues::orNull(userId)});
        // The positions follow the order of the SELECT's columns; swapping those would swap cash
        // in and cash out without an error.
        return CashMovementTotals{totals.sums.at(0), totals.sums.at(1)};
    });
}

// The query has no ORDER BY, so callers must not rely on the order of the rows.
QList<CashTransaction> LocalCashTransactionService::getUnsynced() {
    return StoreErrors::wrap(
        {}, [] { return readEntries(QStringLiteral("SELECT * FROM cash_transactions WHERE isSynced = 0")); });
}

std::optional<CashTransaction> LocalCashTransactionService::getById(qint64 id) {
    return StoreErrors::wrap({}, [id] {
        return RowCursor::readOne<CashTransaction>(DatabaseService::db(),
                                                   QStringLiteral("SELECT * FROM cash_transactions WHERE id = ?"),
                                                   {SqlRows::id(id)}, &CashTransaction::fromSource);
    });
}

bool LocalCashTransactionService::isEmpty() {
    return StoreErrors::wrap({}, [] {
        // EXISTS stops at the first row and yields 1 or 0, so the test does not grow with the
        // table as a COUNT would.
        return SqlRows::scalar(DatabaseService::db(),
                               QStringLiteral("SELECT EXISTS (SELECT 1 FROM cash_transactions)")) == 0;
    });
}

void LocalCashTransactionService::updateSync(qint64 entryId) {
    StoreErrors::wrap({}, [entryId] { entriesTable.markSynced(entryId); });
}

void LocalCashTransactionService::updateServerId(qint64 entryId, qint64 serverId) {
    StoreErrors::wrap({}, [entryId, serverId] { entriesTable.setServerId(entryId, serverId); });
}

void LocalCashTransactionService::insertFull(const QList<CashTransaction>& entries) {
    StoreErrors::wrap({}, [&entries] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        for (const CashTransaction& entry : entries) {
            // Neither id nor userId is put in the row: SQLite assigns a new id, and getTotals
            // counts an entry without a user for every user.
            QVariantMap row;
            row.insert(QStringLiteral("type"), entry.type);
            row.insert(QStringLiteral("amount"), entry.amount.toDouble());
            row.insert(QStringLiteral("note"), entry.note ? QVariant(*entry.note) : QVariant());
            // Written in the same text form that getTotals binds for its bounds, as its comparison
            // needs. An entry without a valid time gets the present moment.
            row.insert(QStringLiteral("createdOn"),
                       entry.createdOn.isValid() ? IsoDateTime::format(entry.createdOn) : IsoDateTime::now());
            row.insert(QStringLiteral("serverId"), entry.serverId ? SqlRows::id(*entry.serverId) : QVariant());
            row.insert(QStringLiteral("isSynced"), 1);
            // As the row carries no id, Replace can only displace a stored row through some other
            // unique column.
            SqlRows::insert(database, QStringLiteral("cash_transactions"), row, SqlRows::Conflict::Replace);
        }
        // Reached only when every insert succeeded; an exception in the loop leaves before it, and
        // none of the entries stay.
        transaction.commit();
    });
}
