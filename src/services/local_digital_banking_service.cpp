/*
 * Stores accounts and the transfers that move their balances, in two tables that also carry a sync
 * mark. Single-row work on accounts goes through the shared SyncedTable constants, while lists,
 * transfers and totals use queries written here. For syncing, a sender reads the unsynced rows,
 * sends them and reports back by id through markAccountSent or updateTransactionSyncStatus, after
 * which those rows are no longer listed as unsynced. Recording a transfer touches both tables, so
 * processTransaction is the one method here that opens a transaction of its own.
 */
#include "services/local_digital_banking_service.h"

#include "core/values/iso_date_time.h"
#include "models/row_values.h"
#include "services/database/database_service.h"
#include "services/database/money_totals.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

// These constants take a table name and no connection, so a method that must run on a connection
// handed to it, such as readAllAccounts, does not go through them.
const SyncedTable accounts(QStringLiteral("digital_accounts"));
const SyncedTable transfers(QStringLiteral("digital_transactions"));
} // namespace

// The one instance is built on the first call; C++ guarantees that this happens once even when
// several threads arrive together.
LocalDigitalBankingService& LocalDigitalBankingService::instance() {
    static LocalDigitalBankingService service;
    return service;
}

// The connection is requested and not kept, so a failure in getting it surfaces here and not at
// the first query.
void LocalDigitalBankingService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<DigitalAccount> LocalDigitalBankingService::getAllAccounts() {
    return readAllAccounts(DatabaseService::db());
}

// Newest first rests on the id, not on a stored time: the account with the highest id comes first.
QList<DigitalAccount> LocalDigitalBankingService::readAllAccounts(SQLite::Database& db) {
    return StoreErrors::wrap({}, [&db] {
        return OrderedSlices::read<DigitalAccount>(db, QStringLiteral("digital_accounts"),
                                                   QStringLiteral("id"), true, &DigitalAccount::fromSource);
    });
}

// Lowest id first, so accounts are handed over in the order of their local ids. The test is
// isSynced = 0, which a NULL mark would not meet.
QList<DigitalAccount> LocalDigitalBankingService::getUnsyncedAccounts() {
    return StoreErrors::wrap({}, [] {
        return SqlRows::queryRecords<DigitalAccount>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM digital_accounts WHERE isSynced = 0 ORDER BY id"));
    });
}

std::optional<DigitalAccount> LocalDigitalBankingService::getAccountById(qint64 id) {
    return StoreErrors::wrap({}, [id] { return accounts.readById<DigitalAccount>(id); });
}

qint64 LocalDigitalBankingService::addAccount(const DigitalAccount& account) {
    return StoreErrors::wrap({}, [&account] { return accounts.insertNewUnsent(account); });
}

int LocalDigitalBankingService::updateAccount(const DigitalAccount& account) {
    // Checked before any database work, because the id is what selects the row to overwrite.
    if (!account.id) {
        throw AppError(QStringLiteral("A digital account without an id cannot be updated"));
    }
    return StoreErrors::wrap({}, [&account] { return accounts.updateKeepingServerId(account); });
}

int LocalDigitalBankingService::deleteAccount(qint64 id) {
    return StoreErrors::wrap({}, [id] { return accounts.remove(id); });
}

// Marks by id alone without looking at the content. Where the account may have been edited since
// it was read for sending, markAccountSent is the method that compares first.
void LocalDigitalBankingService::updateAccountSyncStatus(qint64 id) {
    StoreErrors::wrap({}, [id] { accounts.markSynced(id); });
}

void LocalDigitalBankingService::updateAccountServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] { accounts.setServerId(id, serverId); });
}

bool LocalDigitalBankingService::markAccountSent(const DigitalAccount& sent, std::optional<qint64> serverId) {
    return StoreErrors::wrap({}, [&sent, serverId] {
        // Only these five columns decide whether the row still is what was sent. For example, a
        // balance moved by a transfer during the send makes the row differ, so it stays unsynced
        // and the new balance is sent later. A further column that must be noticed here has to be
        // added to the list.
        const RowMap row = sent.toMap();
        RowMap values;
        for (const char* column : {"bankName", "accountTitle", "accountNumber", "balance", "status"}) {
            values.insert(QLatin1String(column), row.value(QLatin1String(column)));
        }
        return accounts.markSyncedIfUnchanged(sent.id.value_or(0), serverId, values);
    });
}

// With Conflict::Replace a pulled account takes the place of a stored row that it collides with on
// a unique key, instead of failing on it.
void LocalDigitalBankingService::insertFullAccounts(const QList<DigitalAccount>& list) {
    StoreErrors::wrap({}, [&list] { accounts.insertPulled(list, SqlRows::Conflict::Replace); });
}

// Checks the account, inserts the transfer, then moves the balance, all before the commit. Taking
// 100 minor units to the unit, a stored balance of 10.1 and a change of -250 minor units give
// ROUND(1010) - 250 = 760, stored as 7.6. A NULL balance counts as 0.
bool LocalDigitalBankingService::processTransaction(const DigitalTransaction& transaction) {
    StoreErrors::wrap({}, [&transaction] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction work(db);
        // The check is needed because an UPDATE that matches no row is no error in SQL: without
        // it, a transfer for a missing account would be stored while no balance moved. Throwing
        // here leaves before the commit.
        if (!SqlRows::queryOne(db, QStringLiteral("SELECT id FROM digital_accounts WHERE id = ?"),
                               {transaction.accountId})) {
            throw AppError(QStringLiteral("Digital account %1 does not exist; the transfer was not recorded")
                               .arg(transaction.accountId));
        }
        RowMap row = transaction.toMap();
        // Leaving the column out lets the database assign the id; a transfer that brings its own
        // id is inserted under it.
        if (!transaction.id) {
            row.remove(QStringLiteral("id"));
        }
        SqlRows::insert(db, transfers.name(), row);
        // The balance moves by an increment in the database, never by a value computed from a copy.
        // The increment is added in whole minor units to the balance rounded to them, so that the
        // stored balance stays an exact amount however many transfers move it.
        SqlRows::execute(db,
                         QStringLiteral("UPDATE digital_accounts SET balance = "
                                        "(ROUND(COALESCE(balance, 0) * %1) + ?) / %1.0 WHERE id = ?")
                             .arg(Money::minorUnitsPerUnit),
                         {transaction.balanceChange().minorUnits(), transaction.accountId});
        // Must stay after both writes, since whatever raises before this point keeps the transfer
        // and the balance change from being committed.
        work.commit();
    });
    // Failures leave as exceptions, so false is never answered.
    return true;
}

QList<DigitalTransaction> LocalDigitalBankingService::getUnsyncedTransactions() {
    return StoreErrors::wrap({}, [] {
        return SqlRows::queryRecords<DigitalTransaction>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM digital_transactions WHERE isSynced = 0 ORDER BY id"));
    });
}

// Pages by id instead of by offset: pass the last id of one page as afterId for the next. With
// afterId 40 and limit 50 the page holds up to 50 unsynced transfers from id 41 on. Rows marked
// synced between two calls therefore do not shift the next page, and a transfer that could not be
// sent does not come back in the same pass.
QList<DigitalTransaction> LocalDigitalBankingService::getUnsyncedTransactionsAfter(qint64 afterId, int limit) {
    return StoreErrors::wrap({}, [afterId, limit] {
        return SqlRows::queryRecords<DigitalTransaction>(
            DatabaseService::db(),
            QStringLiteral("SELECT * FROM digital_transactions WHERE isSynced = 0 AND id > ? ORDER BY id LIMIT ?"),
            {SqlRows::id(afterId), limit});
    });
}

std::optional<DigitalTransaction> LocalDigitalBankingService::getTransactionById(qint64 id) {
    return StoreErrors::wrap({}, [id]() -> std::optional<DigitalTransaction> {
        const std::optional<RowMap> row = SqlRows::queryOne(
            DatabaseService::db(), QStringLiteral("SELECT * FROM digital_transactions WHERE id = ?"), {SqlRows::id(id)});
        // An unknown id is an ordinary answer, not a failure.
        if (!row) {
            return std::nullopt;
        }
        return DigitalTransaction::fromMap(*row);
    });
}

// Both ends count, so two windows that share a boundary would each include a transfer stored at
// exactly that moment. The user id is bound twice: without a user the first test is true and the
// filter drops out. With user 7, rows of user 7 and rows with a NULL userId count, and those of
// user 8 do not.
Money LocalDigitalBankingService::transferPayouts(const QDateTime& from, const std::optional<QDateTime>& to,
                                                  std::optional<qint64> userId) {
    return StoreErrors::wrap(QStringLiteral("Transfer totals failed: "), [&] {
        // Times are canonical local text, so the window is a text comparison.
        const MoneyTotals totals = MoneyTotals::of(
            DatabaseService::db(),
            QStringLiteral("SELECT amount FROM digital_transactions "
                           "WHERE type = 'Cash In' AND createdOn >= ? AND createdOn <= ? "
                           "AND (? IS NULL OR userId IS NULL OR userId = ?)"),
            {IsoDateTime::format(from), IsoDateTime::format(to.value_or(QDateTime::currentDateTime())),
             RowValues::orNull(userId), RowValues::orNull(userId)});
        // The query selects the amount column alone, so its total is the first sum.
        return totals.sums.at(0);
    });
}

// No comparison with the sent content is made, unlike for accounts: this class offers no method
// that edits a recorded transfer.
void LocalDigitalBankingService::updateTransactionSyncStatus(qint64 id, std::optional<qint64> serverId) {
    StoreErrors::wrap({}, [id, serverId] { transfers.markSynced(id, serverId); });
}
