#pragma once

#include "models/cash_transaction.h"
#include "providers/sync/synced_list.h"
#include "providers/till_rights.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The drawer's cash in and cash out entries: the list shown (newest first), recording an entry, the
// first-run pull of the server's entries and the push of the unsent ones.
//
// The entries are a SyncedList. An entry is stored first and sent afterwards; it counts as sent only
// when the server answers with its id, which is stored with the mark. One push runs at a time: a push
// asked for while one runs joins it, and the running one goes round once more for what was stored
// meanwhile, so overlapping pushes never send a row twice. Entries are never changed or deleted. (A request
// whose answer is lost may still leave a row on the server that is sent again later: the server's protocol
// has no key to recognise it.)
class CashTransactionProvider : public QObject {
    Q_OBJECT
public:
    // Why an entry may not be recorded now (no signed-in user, no open shift), or nothing.
    using EntryGate = std::function<std::optional<QString>()>;

    static constexpr const char* cashIn = "cash_in";
    static constexpr const char* cashOut = "cash_out";

    explicit CashTransactionProvider(QObject* parent = nullptr);

    void setEntryGate(EntryGate gate) { _gate = std::move(gate); }
    // The signed-in account's rights: an entry needs "cash_register" add, as on the server.
    void setPermissionTest(TillRights::PermissionTest test) { _permissions = std::move(test); }
    // The local id of the signed-in user, who records the entry: it counts in that user's shift.
    void setUserIdSource(std::function<std::optional<qint64>()> source) { _userId = std::move(source); }

    // Opens the store. Raises when the database cannot be opened.
    void init();
    // Reads the entries (on an empty table, the server's while online and signed in), then pushes the
    // unsent ones. A failure keeps the list and sets error().
    QCoro::Task<void> load();
    // Stores the entry unsent, as the signed-in user's, and shows it; then, without waiting, pushes it
    // (with every other unsent entry), which shows the entries it sent; a list never read is read
    // after it. False, with error(), when the account may not
    // record it (the refusal names the right), the gate refuses, the till does not take its amount
    // (TillAmount) or the store fails; nothing is stored
    // then. A failed send is no failure (the entry waits for the next push).
    QCoro::Task<bool> add(CashTransaction entry);
    // Sends every unsent entry while online and signed in. Never raises.
    QCoro::Task<void> syncUnsynced();

    const QList<CashTransaction>& transactions() const { return _rows->rows(); }
    const std::optional<QString>& error() const { return _rows->error(); }
    bool isPushing() const { return _rows->isPushing(); }
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

signals:
    void changed();
    // The push ended; a push that joined it goes on.
    void pushFinished();

private:
    EntryGate _gate;
    TillRights::PermissionTest _permissions;
    std::function<std::optional<qint64>()> _userId;
    SyncedList<CashTransaction>* _rows;
};
