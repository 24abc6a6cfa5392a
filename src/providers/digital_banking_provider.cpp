#include "providers/digital_banking_provider.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/security/log_redaction.h"
#include "providers/serial_run.h"
#include "providers/synced_rows.h"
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

QString accountEntityWord() {
    return QString::fromLatin1(DigitalBankingProvider::accountEntity);
}

bool accountTableEmpty() {
    bankingStore().init();
    return bankingStore().getAllAccounts().isEmpty();
}

QCoro::Task<void> deleteAccountOnServer(qint64 serverId, QString token) {
    const bool deleted = co_await RemoteDigitalBankingService::deleteAccount(serverId, token);
    if (!deleted) {
        throw AppError(QStringLiteral("The server did not delete account %1").arg(serverId));
    }
}

} // namespace

DigitalBankingProvider::DigitalBankingProvider(QObject* parent)
    : QObject(parent)
    , _accountPush(new SerialRun(this))
    , _transactionPush(new SerialRun(this))
    , _accountPull(new SerialRun(this)) {}

QCoro::Task<void> DigitalBankingProvider::init() {
    bankingStore().init();
    co_return;
}

void DigitalBankingProvider::_fail(const QString& prefix, const std::exception& error) {
    _errorMessage = prefix + AppError::messageOf(error);
    qWarning().noquote() << "❌ " + prefix + LogRedaction::failureForLog(error);
    emit changed();
}

std::optional<DigitalAccount> DigitalBankingProvider::accountById(qint64 id) const {
    for (const DigitalAccount& account : _accounts) {
        if (account.id == id) {
            return account;
        }
    }
    return std::nullopt;
}

QCoro::Task<void> DigitalBankingProvider::loadAccounts() {
    co_await _loadAccounts(true);
}

QCoro::Task<void> DigitalBankingProvider::_loadAccounts(bool push) {
    ++_loading;
    _errorMessage.reset();
    emit changed();
    SyncedRows::ListLoad load;
    load.tableEmpty = accountTableEmpty;
    load.pull = _accountPull;
    load.pullRound = [this] { return _pullAccounts(); };
    load.readList = [this] { _accounts = bankingStore().getAllAccounts(); };
    load.failurePrefix = QStringLiteral("Failed to load accounts: ");
    load.setError = [this](const QString& message) { _errorMessage = message; };
    SyncedRows::LoadOutcome outcome = SyncedRows::LoadOutcome::failed;
    outcome = co_await SyncedRows::loadList(this, load);
    if (outcome == SyncedRows::LoadOutcome::holderGone) {
        co_return;
    }
    // The list is ready before the push: nothing that reads it waits for the server.
    --_loading;
    emit changed();
    if (outcome != SyncedRows::LoadOutcome::loaded || !push) {
        co_return;
    }
    co_await syncAccounts();
}

QCoro::Task<void> DigitalBankingProvider::_pullAccounts() {
    std::optional<QJsonArray> list;
    list = co_await SyncedRows::pulledList(this, accountTableEmpty, RemoteDigitalBankingService::getAccounts);
    if (!list) {
        co_return;
    }
    const QList<DigitalAccount> pulled =
        SyncedRows::rowsToStore(accountEntityWord(), bankingStore().getAllAccounts(), *list);
    if (!pulled.isEmpty()) {
        bankingStore().insertFullAccounts(pulled);
    }
    qInfo().noquote() << QStringLiteral("✅ Pulled %1 account(s) from the server").arg(pulled.size());
}

bool DigitalBankingProvider::reloadFromStore() {
    try {
        bankingStore().init();
        _accounts = bankingStore().getAllAccounts();
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to load accounts: "), error);
        return false;
    }
    emit changed();
    return true;
}

bool DigitalBankingProvider::refreshAccounts(const QList<qint64>& ids) {
    if (ids.isEmpty()) {
        return true;
    }
    try {
        bankingStore().init();
        QList<DigitalAccount> accounts = _accounts;
        for (const qint64 id : QSet<qint64>(ids.cbegin(), ids.cend())) {
            const auto listed = std::find_if(accounts.begin(), accounts.end(),
                                             [id](const DigitalAccount& account) { return account.id == id; });
            const std::optional<DigitalAccount> stored = bankingStore().getAccountById(id);
            if (listed == accounts.end() && stored) {
                // The list is older than the store: read it whole.
                accounts = bankingStore().getAllAccounts();
                break;
            }
            if (listed != accounts.end() && stored) {
                *listed = *stored;
            } else if (listed != accounts.end()) {
                accounts.erase(listed);
            }
        }
        _accounts = std::move(accounts);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to refresh digital accounts: "), error);
        return false;
    }
    emit changed();
    return true;
}

QCoro::Task<bool> DigitalBankingProvider::addAccount(QString bankName, QString accountTitle, QString accountNumber,
                                                     double balance) {
    QPointer<DigitalBankingProvider> self(this);
    qint64 id = 0;
    try {
        DigitalAccount account;
        account.bankName = bankName;
        account.accountTitle = accountTitle;
        account.accountNumber = accountNumber;
        account.balance = balance;
        account.status = 1;
        account.createdOn = IsoDateTime::now();
        account.isSynced = 0;
        bankingStore().init();
        id = bankingStore().addAccount(account);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to add account: "), error);
        co_return false;
    }
    qInfo().noquote() << QStringLiteral("✅ Account %1 stored").arg(id);
    co_await syncAccounts();
    if (!self) {
        co_return true;
    }
    co_await _loadAccounts(false);
    co_return true;
}

QCoro::Task<bool> DigitalBankingProvider::updateAccount(DigitalAccount account) {
    QPointer<DigitalBankingProvider> self(this);
    try {
        if (!account.id) {
            throw AppError(QStringLiteral("The account has no local id"));
        }
        bankingStore().init();
        if (bankingStore().updateAccount(account.copyWith(0)) == 0) {
            throw AppError(QStringLiteral("The account no longer exists"));
        }
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to update account: "), error);
        co_return false;
    }
    qInfo().noquote() << QStringLiteral("✅ Account %1 updated").arg(*account.id);
    co_await syncAccounts();
    if (!self) {
        co_return true;
    }
    co_await _loadAccounts(false);
    co_return true;
}

QCoro::Task<bool> DigitalBankingProvider::deleteAccount(qint64 id) {
    QPointer<DigitalBankingProvider> self(this);
    const std::optional<DigitalAccount> account = accountById(id);
    if (!account) {
        _fail(QStringLiteral("Failed to delete account: "), AppError(QStringLiteral("Account not found")));
        co_return false;
    }
    SyncedRows::ListedDeletion deletion;
    deletion.row = {QStringLiteral("Account"), accountEntityWord(), id, account->serverId};
    deletion.deleteOnServer = deleteAccountOnServer;
    deletion.deleteLocally = [id] { bankingStore().deleteAccount(id); };
    deletion.fail = [this](const std::exception& error) { _fail(QStringLiteral("Failed to delete account: "), error); };
    bool deleted = false;
    deleted = co_await SyncedRows::deleteListedRow(this, deletion);
    if (!deleted || !self) {
        co_return deleted;
    }
    co_await _loadAccounts(false);
    co_return true;
}

QCoro::Task<void> DigitalBankingProvider::syncAccounts() {
    bool present = false;
    present = co_await SyncedRows::runPush(this, _accountPush, [this] { return _pushAccountsRound(); },
                                           QStringLiteral("❌ ACCOUNT SYNC ERROR: "));
    if (present && _accountsSent) {
        // The badges follow what reached the server.
        _accountsSent = false;
        try {
            _accounts = bankingStore().getAllAccounts();
            emit changed();
        } catch (const std::exception& error) {
            qWarning().noquote() << "❌ Failed to load accounts: " + LogRedaction::failureForLog(error);
        }
    }
}

QCoro::Task<void> DigitalBankingProvider::syncTransactions() {
    co_await SyncedRows::runPush(this, _transactionPush, [this] { return _pushTransactionsRound(); },
                                 QStringLiteral("❌ TX SYNC ERROR: "));
}

QCoro::Task<void> DigitalBankingProvider::_pushAccountsRound() {
    QPointer<DigitalBankingProvider> self(this);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!self || !token) {
        co_return;
    }
    bankingStore().init();
    const QList<DigitalAccount> unsynced = bankingStore().getUnsyncedAccounts();
    for (const DigitalAccount& account : unsynced) {
        const qint64 id = account.id.value_or(0);
        SyncedRows::RowSend send;
        send.row = {QStringLiteral("Account"), accountEntityWord(), id, account.serverId};
        send.failureLabel = QStringLiteral("❌ ACCOUNT SYNC ERROR: account %1: ").arg(id);
        send.create = [account, bearer = *token] { return RemoteDigitalBankingService::createAccount(account, bearer); };
        send.update = [account, bearer = *token] { return RemoteDigitalBankingService::updateAccount(account, bearer); };
        send.stillStored = [id] { return bankingStore().getAccountById(id).has_value(); };
        send.markSent = [account](std::optional<qint64> serverId) {
            return bankingStore().markAccountSent(account, serverId);
        };
        SyncedRows::SendOutcome outcome = SyncedRows::SendOutcome::unsent;
        outcome = co_await SyncedRows::sendRow(this, send);
        if (outcome == SyncedRows::SendOutcome::holderGone) {
            co_return;
        }
        if (outcome == SyncedRows::SendOutcome::sent) {
            _accountsSent = true;
        }
    }
}

QCoro::Task<void> DigitalBankingProvider::_pushTransactionsRound() {
    QPointer<DigitalBankingProvider> self(this);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!self || !token) {
        co_return;
    }
    bankingStore().init();
    const QList<DigitalTransaction> unsynced = bankingStore().getUnsyncedTransactions();
    QHash<qint64, std::optional<DigitalAccount>> accountsSeen;
    for (const DigitalTransaction& transaction : unsynced) {
        const qint64 id = transaction.id.value_or(0);
        // The account as stored now: the holder's list may not be loaded yet, or be older.
        auto seen = accountsSeen.find(transaction.accountId);
        if (seen == accountsSeen.end()) {
            seen = accountsSeen.insert(transaction.accountId, bankingStore().getAccountById(transaction.accountId));
        }
        const std::optional<DigitalAccount>& account = seen.value();
        if (!account) {
            qWarning().noquote() << QStringLiteral("⚠️ SKIP TX %1 → ACCOUNT %2 NOT FOUND").arg(id).arg(transaction.accountId);
            continue;
        }
        if (!account->serverId) {
            qInfo().noquote() << QStringLiteral("⚠️ SKIP TX %1 → ACCOUNT %2 NOT SYNCED").arg(id).arg(transaction.accountId);
            continue;
        }
        try {
            co_await RemoteDigitalBankingService::createTransaction(transaction, *account->serverId, *token);
            if (!self) {
                co_return;
            }
            bankingStore().updateTransactionSyncStatus(id);
            qInfo().noquote() << QStringLiteral("✅ TX %1 sent for account %2 (server %3)")
                                     .arg(id)
                                     .arg(transaction.accountId)
                                     .arg(*account->serverId);
        } catch (const std::exception& error) {
            if (SyncedRows::endsThePush(error)) {
                throw;
            }
            qWarning().noquote() << QStringLiteral("❌ TX SYNC ERROR: TX %1: ").arg(id) +
                                        LogRedaction::failureForLog(error);
        }
    }
}
