#pragma once

#include "models/cash_transaction.h"
#include "providers/sync/synced_list.h"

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

    // Opens the store. Raises when the database cannot be opened.
    void init();
    // Reads the entries (on an empty table, the server's while online and signed in), then pushes the
    // unsent ones. A failure keeps the list and sets error().
    QCoro::Task<void> load();
    // Stores the entry unsent and shows it; then, without waiting, pushes it (with every other unsent
    // entry) and reloads. False, with error(), when the gate refuses or the store fails; a failed send
    // is no failure (the entry waits for the next push).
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
    SyncedList<CashTransaction>* _rows;
};
