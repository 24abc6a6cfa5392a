#pragma once

#include "models/digital_account.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The shop's digital wallet and bank accounts, as last read from the local store (newest first),
// with a loading flag and the last error text, and the push of the transfers the till recorded.
// Writes go to the local store first; when a token is stored they are sent to the account server at
// once (no network test), else left for the push. A write reports success once it is stored here: a
// send that fails is logged and the row waits, unsynced, for the next push.
//
// The accounts are a SyncedList: one push of accounts at a time (a second caller joins), one first-run
// pull, deletions of accounts the server knows through PendingDeleteRule under the word
// "digital_account", and a pull skips accounts whose deletion is queued. The transfers are the
// push-only half of such a list (PushedRows): one push of transfers runs at a time too.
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

    const QList<DigitalAccount>& accounts() const { return _accounts->rows(); }
    bool isLoading() const { return _accounts->isLoading(); }
    const std::optional<QString>& errorMessage() const { return _accounts->error(); }
    // The accounts' family, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& accountRows() const { return *_accounts; }
    std::optional<DigitalAccount> accountById(qint64 id) const;

    // Stores a new active account, sends it, reloads.
    QCoro::Task<bool> addAccount(QString bankName, QString accountTitle, QString accountNumber,
                                 Money balance);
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
    // The till recorded transfers: they are pushed now, behind the sale, which does not wait for the
    // server; a push already running takes them on its next round.
    void sendRecordedTransfers();
    // The transfers' push, for the synchronisation.
    SyncedListBase& transactionRows() const;

signals:
    void changed();

private:
    SyncedList<DigitalAccount>* _accounts;
    SyncedListBase* _transactions;
};
