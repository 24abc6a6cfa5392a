#include "services/local_digital_banking_service.h"

#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {
SQLite::Database& database() {
    return DatabaseService::instance().database();
}

template <typename Record> QList<Record> readAll(const QString& sql) {
    QList<Record> records;
    for (const RowMap& row : SqlRows::query(database(), sql)) {
        records.append(Record::fromMap(row));
    }
    return records;
}

const QString accounts = QStringLiteral("digital_accounts");
} // namespace

LocalDigitalBankingService& LocalDigitalBankingService::instance() {
    static LocalDigitalBankingService service;
    return service;
}

void LocalDigitalBankingService::init() {
    StoreErrors::wrap({}, [] { database(); });
}

QList<DigitalAccount> LocalDigitalBankingService::getAllAccounts() {
    return StoreErrors::wrap({}, [] {
        return readAll<DigitalAccount>(QStringLiteral("SELECT * FROM digital_accounts ORDER BY id DESC"));
    });
}

QList<DigitalAccount> LocalDigitalBankingService::getUnsyncedAccounts() {
    return StoreErrors::wrap({}, [] {
        return readAll<DigitalAccount>(
            QStringLiteral("SELECT * FROM digital_accounts WHERE isSynced = 0 ORDER BY id"));
    });
}

std::optional<DigitalAccount> LocalDigitalBankingService::getAccountById(qint64 id) {
    return StoreErrors::wrap({}, [id]() -> std::optional<DigitalAccount> {
        const auto row = SqlRows::queryOne(
            database(), QStringLiteral("SELECT * FROM digital_accounts WHERE id = ?"), {id});
        if (!row) {
            return std::nullopt;
        }
        return DigitalAccount::fromMap(*row);
    });
}

qint64 LocalDigitalBankingService::addAccount(const DigitalAccount& account) {
    return StoreErrors::wrap({}, [&account] {
        RowMap row = account.toMap();
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::insert(database(), accounts, row);
    });
}

int LocalDigitalBankingService::updateAccount(const DigitalAccount& account) {
    if (!account.id) {
        throw AppError(QStringLiteral("A digital account without an id cannot be updated"));
    }
    return StoreErrors::wrap({}, [this, &account] {
        const std::optional<DigitalAccount> stored = getAccountById(*account.id);
        RowMap row = account.toMap();
        row.remove(QStringLiteral("id"));
        if (!account.serverId && stored && stored->serverId) {
            row.insert(QStringLiteral("serverId"), *stored->serverId);
        }
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::update(database(), accounts, row, QStringLiteral("id = ?"), {*account.id});
    });
}

int LocalDigitalBankingService::deleteAccount(qint64 id) {
    return StoreErrors::wrap({}, [id] {
        return SqlRows::execute(database(), QStringLiteral("DELETE FROM digital_accounts WHERE id = ?"),
                                {id});
    });
}

void LocalDigitalBankingService::updateAccountSyncStatus(qint64 id) {
    StoreErrors::wrap({}, [id] {
        SqlRows::execute(database(), QStringLiteral("UPDATE digital_accounts SET isSynced = 1 WHERE id = ?"),
                         {id});
    });
}

void LocalDigitalBankingService::updateAccountServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] {
        SqlRows::execute(database(), QStringLiteral("UPDATE digital_accounts SET serverId = ? WHERE id = ?"),
                         {serverId, id});
    });
}

void LocalDigitalBankingService::insertFullAccounts(const QList<DigitalAccount>& list) {
    StoreErrors::wrap({}, [&list] {
        SQLite::Database& db = database();
        SQLite::Transaction transaction(db);
        for (const DigitalAccount& account : list) {
            RowMap row = account.toMap();
            row.remove(QStringLiteral("id"));
            row.insert(QStringLiteral("isSynced"), 1);
            try {
                SqlRows::insert(db, accounts, row, SqlRows::Conflict::Replace);
            } catch (const std::exception&) {
                // One bad row does not keep the others out.
            }
        }
        transaction.commit();
    });
}

bool LocalDigitalBankingService::processTransaction(const DigitalTransaction& transaction) {
    StoreErrors::wrap({}, [&transaction] {
        SQLite::Database& db = database();
        SQLite::Transaction work(db);
        if (!SqlRows::queryOne(db, QStringLiteral("SELECT id FROM digital_accounts WHERE id = ?"),
                               {transaction.accountId})) {
            throw AppError(QStringLiteral("Digital account %1 does not exist; the transfer was not recorded")
                               .arg(transaction.accountId));
        }
        RowMap row = transaction.toMap();
        if (!transaction.id) {
            row.remove(QStringLiteral("id"));
        }
        SqlRows::insert(db, QStringLiteral("digital_transactions"), row);
        // The balance moves by an increment in the database, never by a value computed from a copy.
        SqlRows::execute(
            db, QStringLiteral("UPDATE digital_accounts SET balance = COALESCE(balance, 0) + ? WHERE id = ?"),
            {transaction.balanceChange(), transaction.accountId});
        work.commit();
    });
    return true;
}

QList<DigitalTransaction> LocalDigitalBankingService::getUnsyncedTransactions() {
    return StoreErrors::wrap({}, [] {
        return readAll<DigitalTransaction>(
            QStringLiteral("SELECT * FROM digital_transactions WHERE isSynced = 0 ORDER BY id"));
    });
}

void LocalDigitalBankingService::updateTransactionSyncStatus(qint64 id) {
    StoreErrors::wrap({}, [id] {
        SqlRows::execute(database(),
                         QStringLiteral("UPDATE digital_transactions SET isSynced = 1 WHERE id = ?"), {id});
    });
}
