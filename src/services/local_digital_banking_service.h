#pragma once

#include "models/digital_account.h"
#include "models/digital_transaction.h"

#include <QDateTime>
#include <QList>
#include <optional>

// The shop's digital wallet and bank accounts and the transfers sold through them
// ("digital_accounts", "digital_transactions"). Database failures reach the caller with the
// database's own message.
namespace SQLite {
class Database;
}

class LocalDigitalBankingService {
public:
    static LocalDigitalBankingService& instance();

    void init();

    QList<DigitalAccount> getAllAccounts(); // newest first

    // The same on the connection given (the database reader's), read whole (OrderedSlices::read).

    QList<DigitalAccount> readAllAccounts(SQLite::Database& db);
    QList<DigitalAccount> getUnsyncedAccounts();
    std::optional<DigitalAccount> getAccountById(qint64 id);
    qint64 addAccount(const DigitalAccount& account);
    // Stores the account under its id, unsynced; an account without a server id keeps the stored one.
    // Raises when the account has no id.
    int updateAccount(const DigitalAccount& account);
    // Deletes the account only; its transactions stay.
    int deleteAccount(qint64 id);
    void updateAccountSyncStatus(qint64 id);
    void updateAccountServerId(qint64 id, qint64 serverId);
    // The server took the account as sent: stores the server id it answered (when given) and marks
    // the row synced unless it changed while the send was in flight. Answers whether it was marked.
    bool markAccountSent(const DigitalAccount& sent, std::optional<qint64> serverId);
    // The first-run pull: every account as a new synced row, in one transaction; a row that fails
    // undoes the whole pull and raises.
    void insertFullAccounts(const QList<DigitalAccount>& accounts);

    // Records a transfer and moves its account's balance by DigitalTransaction::balanceChange, both
    // in one database transaction: either both happen or neither. A transfer for an account that does
    // not exist is refused. No balance test: a balance may go below zero (the till refuses a cash-out
    // larger than the balance). Answers true.
    bool processTransaction(const DigitalTransaction& transaction);
    QList<DigitalTransaction> getUnsyncedTransactions();
    // At most `limit` unsynced transfers whose local id is above `afterId`, by id.
    QList<DigitalTransaction> getUnsyncedTransactionsAfter(qint64 afterId, int limit);
    std::optional<DigitalTransaction> getTransactionById(qint64 id);
    // The cash the drawer handed customers for the "Cash In" transfers recorded from one moment to
    // the other (now when none is given), both included: their amounts (DigitalTransferTerms). With a
    // user: the transfers that user sold, and those of no known user (from the server, or sold before
    // the seller was kept).
    Money transferPayouts(const QDateTime& from, const std::optional<QDateTime>& to = std::nullopt,
                          std::optional<qint64> userId = std::nullopt);
    // Marks the transfer synced, with the server id its create answered when it gave one.
    void updateTransactionSyncStatus(qint64 id, std::optional<qint64> serverId = std::nullopt);

private:
    LocalDigitalBankingService() = default;
};
