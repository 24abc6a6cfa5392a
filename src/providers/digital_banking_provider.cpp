/*
 * Ties the local digital banking store and the remote service to two row families and hands the
 * provider's calls on to them. AccountRows reads, stores, pulls and pushes accounts, while
 * TransferPush only sends transfers. The base classes decide when an override runs; the override
 * names the store or server call that does the work. Both families go through one store instance,
 * and a transfer can be sent only once its account has a server id there, so accounts have to be
 * pushed or pulled first. A failed push is logged with its text redacted.
 */
#include "providers/digital_banking_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/iso_date_time.h"
#include "core/values/server_id.h"
#include "core/security/log_redaction.h"
#include "providers/sync/pushed_rows.h"
#include "providers/sync/synced_rows.h"
#include "services/local_digital_banking_service.h"
#include "services/server_side_services/remote_digital_banking_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

LocalDigitalBankingService& bankingStore() {
    return LocalDigitalBankingService::instance();
}

// The digital accounts as a synchronised list: sent with whatever token is stored (no network test);
// a write pushes the accounts and reads the list again. Log lines name accounts by their ids only.
class AccountRows final : public SyncedList<DigitalAccount> {
public:
    // The entity word comes from the provider's public constant, so deletions are queued under the
    // same word that other code can refer to.
    explicit AccountRows(QObject* parent)
        : SyncedList({QString::fromLatin1(DigitalBankingProvider::accountEntity), QStringLiteral("Account"),
                      QStringLiteral("account"), QStringLiteral("accounts"), QStringLiteral("digital_accounts")},
                     parent) {}

protected:
    // A failed first-run pull leaves the list as the table holds it (a row deleted here goes from it).
    bool showsTableAfterFailedPull() const override { return true; }
    // Reads the whole table to learn whether it holds a row; an empty one makes the load pull the
    // server's accounts first.
    bool tableEmpty() override { return readAllNow().isEmpty(); }
    // The function captures nothing and reads through the database it is handed, so it does not
    // depend on this object still being there when it runs.
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return bankingStore().readAllAccounts(db);
        };
    }
    std::optional<DigitalAccount> readOne(qint64 id) override { return bankingStore().getAccountById(id); }
    // The store is opened here as well because syncAccounts() does not open it before it pushes.
    QList<DigitalAccount> readUnsent() override {
        bankingStore().init();
        return bankingStore().getUnsyncedAccounts();
    }
    qint64 storeNew(DigitalAccount& account) override {
        bankingStore().init();
        const qint64 id = bankingStore().addAccount(account);
        // Logged after the insert has returned, so an insert that raises leaves no line saying the
        // account was stored.
        qInfo().noquote() << QStringLiteral("Account %1 stored").arg(id);
        return id;
    }
    // The row keeps its server id when the account brings none.
    void storeEdit(DigitalAccount& account) override {
        bankingStore().init();
        // An answer of 0 is taken to mean that the row is gone. Raising then keeps an edit of an
        // account deleted in the meantime from being reported as stored.
        if (bankingStore().updateAccount(account.copyWith(0)) == 0) {
            throw AppError(QStringLiteral("The account no longer exists"));
        }
        qInfo().noquote() << QStringLiteral("Account %1 updated").arg(*account.id);
    }
    void deleteHere(qint64 id) override { bankingStore().deleteAccount(id); }
    std::optional<QString> missingRow(qint64) const override { return QStringLiteral("Account not found"); }
    bool markSent(const DigitalAccount& sent, std::optional<qint64> serverId) override {
        return bankingStore().markAccountSent(sent, serverId);
    }

    SyncedRows::TokenSource tokenSource() const override { return SyncedRows::TokenSource::stored; }
    QCoro::Task<QList<DigitalAccount>> fetchFromServer(QString token) override {
        const QJsonArray list = co_await RemoteDigitalBankingService::getAccounts(token);
        co_return SyncedRows::rowsOf<DigitalAccount>(list);
    }
    void storePulled(const QList<DigitalAccount>& rows) override { bankingStore().insertFullAccounts(rows); }
    // No coroutine of its own: the service's task is handed back as it is, and its failure reaches
    // whoever awaits it. updateOnServer() does the same.
    QCoro::Task<QJsonObject> createOnServer(DigitalAccount row, QString token) override {
        return RemoteDigitalBankingService::createAccount(row, token);
    }
    QCoro::Task<bool> updateOnServer(DigitalAccount row, QString token) override {
        return RemoteDigitalBankingService::updateAccount(row, token);
    }
    // The task carries no value, so an answer of false has to become an exception; otherwise a
    // deletion the server did not make would look done.
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        const bool deleted = co_await RemoteDigitalBankingService::deleteAccount(serverId, token);
        if (!deleted) {
            throw AppError(QStringLiteral("The server did not delete account %1").arg(serverId));
        }
    }

    // The id and the flag are not needed, since the push takes every unsent account. One left over
    // from an earlier failed send goes along with the one just written.
    QCoro::Task<void> afterWrite(qint64 id, bool added) override {
        Q_UNUSED(id);
        Q_UNUSED(added);
        co_await pushThenRead(this);
    }
    // Reads the whole list again instead of patching one row, so a new account also lands in its
    // place in the order.
    QCoro::Task<void> showWrite(qint64 id) override {
        Q_UNUSED(id);
        co_await load();
    }
    // An account without an id appears as 0 in the log.
    QString rowFailureLabel(const DigitalAccount& account) const override {
        return QStringLiteral("Account sync error: account %1: ").arg(account.id.value_or(0));
    }
    QString pushFailureLabel() const override { return QStringLiteral("Account sync error: "); }
    QString failureForLog(const std::exception& error) const override {
        return LogRedaction::failureForLog(error);
    }

private:
    // The push of every unsent account (its failure logged), then the list read again.
    static QCoro::Task<void> pushThenRead(AccountRows* rows) {
        // The list may be destroyed while the push waits for the server. The pointer is then null,
        // and neither the log line nor the second read touches the list. The function is static so
        // that no member is reached through an implicit this after the wait.
        QPointer<AccountRows> self(rows);
        try {
            co_await rows->push();
        } catch (const std::exception& error) {
            if (self) {
                qWarning().noquote() << rows->pushFailureLabel() + rows->failureForLog(error);
            }
        }
        // Reached after a failed push too: the write is already in the store and has to show,
        // whatever the server said.
        if (self) {
            co_await rows->load();
        }
    }
};

// The transfers the till recorded, only pushed from here: each under its account's server id, the
// account read from the store (the list may not be loaded yet, or be older). A transfer whose account
// is missing or not yet on the server waits. Sent with whatever token is stored; the server's
// "success" takes it, with the id it answers when it gives one.
class TransferPush final : public PushedRows<DigitalTransaction> {
public:
    explicit TransferPush(QObject* parent)
        : PushedRows({QStringLiteral("digital_transaction"), QStringLiteral("TX"), QStringLiteral("transaction"),
                      QStringLiteral("transactions"), QStringLiteral("digital_transactions")},
                     parent) {}

protected:
    // Transfers that wait stay unsent, so a read that began at the start each time would meet them
    // again. Going on after the last id seen gets past them.
    QList<DigitalTransaction> readUnsentAfter(qint64 afterId, int limit) override {
        bankingStore().init();
        return bankingStore().getUnsyncedTransactionsAfter(afterId, limit);
    }
    std::optional<DigitalTransaction> readOne(qint64 id) override { return bankingStore().getTransactionById(id); }
    // A transfer is never changed once recorded.
    bool markSent(const DigitalTransaction& sent, std::optional<qint64> serverId) override {
        // Marked by id alone and answered with true, without comparing the stored row with the one
        // sent. The server id may be empty when the answer gave none.
        bankingStore().updateTransactionSyncStatus(sent.id.value_or(0), serverId);
        return true;
    }
    // Answering true leaves the transfer unsent for a later push. For example, a transfer on
    // account 7 waits while account 7 has no server id; once the store holds 42 for it, this
    // answers false and the transfer is posted under 42. A missing account is logged as a warning,
    // an unsynced one only as information, because the next account push can settle it.
    bool waits(const DigitalTransaction& transfer) override {
        const std::optional<DigitalAccount> account = bankingStore().getAccountById(transfer.accountId);
        if (!account) {
            qWarning().noquote() << QStringLiteral("TX %1 skipped: account %2 not found")
                                        .arg(transfer.id.value_or(0))
                                        .arg(transfer.accountId);
            return true;
        }
        if (!account->serverId) {
            qInfo().noquote() << QStringLiteral("TX %1 skipped: account %2 not synced")
                                     .arg(transfer.id.value_or(0))
                                     .arg(transfer.accountId);
            return true;
        }
        return false;
    }

    SyncedRows::TokenSource tokenSource() const override { return SyncedRows::TokenSource::stored; }
    QCoro::Task<QJsonObject> createOnServer(DigitalTransaction row, QString token) override {
        // waits() asks the same question, but the account is read afresh here and its server id is
        // dereferenced below, so both are checked again. The exception is raised before any
        // request is made, and from the call itself, as this is not a coroutine.
        const std::optional<DigitalAccount> account = bankingStore().getAccountById(row.accountId);
        if (!account || !account->serverId) {
            throw AppError(QStringLiteral("The account of transaction %1 is not on the server").arg(row.id.value_or(0)));
        }
        return RemoteDigitalBankingService::createTransaction(row, *account->serverId, token);
    }
    // The server refuses what it does not take: an answer is its "success".
    bool tookCreate(const QJsonObject& answer) const override {
        Q_UNUSED(answer);
        return true;
    }

    QString rowFailureLabel(const DigitalTransaction& transfer) const override {
        return QStringLiteral("TX sync error: TX %1: ").arg(transfer.id.value_or(0));
    }
    QString pushFailureLabel() const override { return QStringLiteral("TX sync error: "); }
    QString failureForLog(const std::exception& error) const override {
        return LogRedaction::failureForLog(error);
    }
};

} // namespace

// Both families are children of the provider and are deleted with it.
DigitalBankingProvider::DigitalBankingProvider(QObject* parent)
    : QObject(parent)
    , _accounts(new AccountRows(this))
    , _transactions(new TransferPush(this)) {
    // Only the accounts' changes are passed on: the provider shows no list of transfers, so a
    // transfer push tells its listeners nothing.
    connect(_accounts, &SyncedListBase::changed, this, &DigitalBankingProvider::changed);
}

// Nothing is waited for, but as a coroutine it delivers a failure to open the store to whoever
// awaits the task.
QCoro::Task<void> DigitalBankingProvider::init() {
    bankingStore().init();
    co_return;
}

// Searches the loaded list, not the store, so before the first load it finds nothing. An account
// without an id never matches, and the answer is a copy.
std::optional<DigitalAccount> DigitalBankingProvider::accountById(qint64 id) const {
    for (const DigitalAccount& account : accounts()) {
        if (account.id == id) {
            return account;
        }
    }
    return std::nullopt;
}

QCoro::Task<void> DigitalBankingProvider::loadAccounts() {
    // The provider may be deleted while the list loads, so it is used after the wait only if it
    // still exists. A load that answers false is not followed by a push.
    QPointer<DigitalBankingProvider> self(this);
    bool loaded = false;
    loaded = co_await _accounts->load();
    // The list is ready before the push: nothing that reads it waits for the server.
    if (self && loaded) {
        co_await syncAccounts();
    }
}

bool DigitalBankingProvider::reloadFromStore() {
    return _accounts->reload();
}

bool DigitalBankingProvider::refreshAccounts(const QList<qint64>& ids) {
    return _accounts->refresh(ids);
}

QCoro::Task<bool> DigitalBankingProvider::addAccount(QString bankName, QString accountTitle,
                                                     QString accountNumber, Money balance) {
    DigitalAccount account;
    account.bankName = bankName;
    account.accountTitle = accountTitle;
    account.accountNumber = accountNumber;
    account.balance = balance;
    account.status = 1;
    account.createdOn = IsoDateTime::now();
    // Marks the account as unsent, which is what puts it among the rows the push reads.
    account.isSynced = 0;
    std::optional<qint64> id;
    id = co_await _accounts->add(account);
    // Only whether an id came back is passed on; an empty one means the account was not stored.
    co_return id.has_value();
}

QCoro::Task<bool> DigitalBankingProvider::updateAccount(DigitalAccount account) {
    return _accounts->update(account);
}

QCoro::Task<bool> DigitalBankingProvider::deleteAccount(qint64 id) {
    return _accounts->remove(id);
}

QCoro::Task<void> DigitalBankingProvider::syncAccounts() {
    // The push's exception surfaces at the co_await, so the wait has to be inside the try for the
    // failure to end here.
    try {
        co_await _accounts->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Account sync error: " + LogRedaction::failureForLog(error);
    }
}

QCoro::Task<void> DigitalBankingProvider::syncTransactions() {
    try {
        co_await _transactions->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "TX sync error: " + LogRedaction::failureForLog(error);
    }
}

// Nobody awaits this task. A failed push is already caught and logged in syncTransactions(), so
// the sale hears nothing of it.
void DigitalBankingProvider::sendRecordedTransfers() {
    DetachedTask::start(syncTransactions(), QStringLiteral("Transfer sync"));
}

SyncedListBase& DigitalBankingProvider::transactionRows() const {
    return *_transactions;
}
