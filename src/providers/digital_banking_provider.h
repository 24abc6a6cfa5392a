#pragma once

#include "models/digital_account.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class SerialRun;

// The shop's digital wallet and bank accounts, as last read from the local store (newest first),
// with a loading flag and the last error text, and the push of the transfers the till recorded.
// Writes go to the local store first; when a token is stored they are sent to the account server at
// once (no network test), else left for the push. A write reports success once it is stored here: a
// send that fails is logged and the row waits, unsynced, for the next push.
//
// One push of accounts and one of transfers run at a time (a second caller joins), and one first-run
// pull. Deletions of accounts the server knows go through PendingDeleteRule under the word
// "digital_account"; a pull skips accounts whose deletion is queued.
//
// Log lines hold local ids, server ids and sync flags only: never account numbers, titles, balances
// or the server's answers.
class DigitalBankingProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* accountEntity = "digital_account";

    explicit DigitalBankingProvider(QObject* parent = nullptr);

    // Opens the local store.
    QCoro::Task<void> init();
    // Reads the account list; pulls the server's accounts first when the table is empty; then pushes
    // the accounts (the list is ready, and the loading flag down, before the push).
    QCoro::Task<void> loadAccounts();
    // Reads the account list from the local store again, without a server call (the till after a
    // sale). Answers false, with the error text set, when the store cannot be read.
    bool reloadFromStore();
    // Reads only these accounts again (the till after a sale that moved money on them) and puts them
    // in place in the list; an account gone from the store leaves the list, one the list never held
    // makes it read the whole list. Answers false, with the error text set, when the store cannot be
    // read.
    bool refreshAccounts(const QList<qint64>& ids);

    const QList<DigitalAccount>& accounts() const { return _accounts; }
    bool isLoading() const { return _loading > 0; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    std::optional<DigitalAccount> accountById(qint64 id) const;

    // Stores a new active account, sends it, reloads.
    QCoro::Task<bool> addAccount(QString bankName, QString accountTitle, QString accountNumber, double balance);
    // Stores the account's values over its row (keeping the row's server id when the account brings
    // none), pushes, reloads. No transfer is recorded for a changed balance.
    QCoro::Task<bool> updateAccount(DigitalAccount account);
    // Deletes an account of the list here and on the server, or queues the server's deletion; its
    // transfers stay. Reloads.
    QCoro::Task<bool> deleteAccount(qint64 id);

    // Pushes every unsynced account. A row the server refuses stays unsynced and the push goes on; a
    // request that gets no answer ends it. Never raises; sets no error text. When rows were marked,
    // the list is read again and listeners told, so that the sync badges follow.
    QCoro::Task<void> syncAccounts();
    // Posts every unsynced transfer under its account's server id, the account read from the store.
    // A transfer whose account is missing or not yet on the server is skipped, the rest are sent.
    QCoro::Task<void> syncTransactions();

signals:
    void changed();

private:
    // loadAccounts, with or without the push that follows the read.
    QCoro::Task<void> _loadAccounts(bool push);
    QCoro::Task<void> _pullAccounts();
    QCoro::Task<void> _pushAccountsRound();
    QCoro::Task<void> _pushTransactionsRound();
    void _fail(const QString& prefix, const std::exception& error);

    SerialRun* _accountPush;
    SerialRun* _transactionPush;
    SerialRun* _accountPull;
    QList<DigitalAccount> _accounts;
    int _loading = 0;
    // A push wrote accounts since the list was last read.
    bool _accountsSent = false;
    std::optional<QString> _errorMessage;
};
