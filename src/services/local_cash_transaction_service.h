#pragma once

#include "core/values/money.h"
#include "models/cash_transaction.h"

#include <QDateTime>
#include <QList>
#include <optional>

// The cash put into and taken out of the drawer within a span of time.
namespace SQLite {
class Database;
}

struct CashMovementTotals {
    Money cashIn;  // entries of type "cash_in"
    Money cashOut; // every other entry
};

// Cash in and cash out of the drawer in the local database. One process-wide instance; every
// operation takes the shared connection afresh. Failures carry the database's own message.
class LocalCashTransactionService {
public:
    static LocalCashTransactionService& instance();

    // Opens the database if it is not open yet.
    void init();

    // Stores the entry with a new id, as not yet synced (the record's id and flag are ignored).
    qint64 addTransaction(const CashTransaction& entry);
    // Newest first.
    QList<CashTransaction> getAll();
    // The same on the connection given (the database reader's), read whole (OrderedSlices::read).
    QList<CashTransaction> readAll(SQLite::Database& db);
    QList<CashTransaction> getUnsynced();
    // One entry by its local id; nothing when there is none.
    std::optional<CashTransaction> getById(qint64 id);
    bool isEmpty();
    void updateSync(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);
    // The entries created from the start to the end (now when none is given), both ends included,
    // added as money. With a user: that user's entries, and those of no known user (pulled from the
    // server, or recorded before the user was kept), which count in every shift they fall in.
    CashMovementTotals getTotals(const QDateTime& from, const std::optional<QDateTime>& to = std::nullopt,
                                 std::optional<qint64> userId = std::nullopt);
    // Stores the server's entries as synced rows with new ids, in one transaction: all or none.
    void insertFull(const QList<CashTransaction>& entries);

private:
    LocalCashTransactionService() = default;
};
