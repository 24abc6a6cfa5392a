#pragma once

#include "models/supplier_balance.h"
#include "models/supplier_credit_note.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

// The unsynced ledger rows of every supplier, grouped by supplier, with the server ids that their
// server bodies name instead of local ids.
struct PendingLedger {
    struct Group {
        qint64 supplierId = 0;
        std::optional<qint64> supplierServerId; // nothing while the server does not know the supplier
        QList<SupplierPayment> payments;        // each list in id order
        QList<SupplierCreditNote> creditNotes;
        QList<SupplierReturn> returns;          // with their lines
    };
    // Suppliers in the order first met among the payments, then the credit notes, then the returns.
    QList<Group> groups;
    // The bills that the rows name and that exist here; those the server knows, with their server ids.
    QSet<qint64> billsHere;
    QHash<qint64, qint64> billServerIds;
    // The products of the returns' lines that the server knows.
    QHash<qint64, qint64> productServerIds;
    // The returns that raised the credit notes and that reached the server; those it answered an id
    // for, with that id.
    QSet<qint64> returnsSent;
    QHash<qint64, qint64> returnServerIds;

    int rowCount() const;
};

// The supplier ledger: payments, credit notes and returns ("supplier_payments",
// "supplier_credit_notes", "supplier_returns", "supplier_return_items"), a supplier's balance, and
// the effects of a payment on its bill and of a return on the stock. Database failures reach the
// caller with the database's own message.
class LocalSupplierLedgerService {
public:
    // The ledger tables a row can be marked synced in.
    enum class LedgerTable { payments, creditNotes, returns };

    static LocalSupplierLedgerService& instance();

    // Opens the database and makes sure the four ledger tables exist.
    void init();

    QList<SupplierPayment> getPayments(qint64 supplierId);       // newest first
    QList<SupplierCreditNote> getCreditNotes(qint64 supplierId); // newest first
    QList<SupplierReturn> getReturns(qint64 supplierId);         // newest first, each with its lines
    SupplierBalance getBalance(qint64 supplierId);

    // Records a payment, unsynced, and when it names a purchase applies it to that bill (paid raised,
    // due lowered, payment status moved, the bill marked unsynced), all in one database transaction.
    // The amounts are money: the payment is stored rounded to the paisa, and the bill is "Paid" once
    // its due comes to exactly 0. A payment that does not come to a paisa (0 or less) is refused. A
    // named purchase that does not exist leaves the payment stored on account. Answers the new
    // payment id. A payment naming a bill of another supplier is refused.
    qint64 addPayment(const SupplierPayment& payment);
    qint64 addCreditNote(const SupplierCreditNote& note);
    // Records a return as one event, in one database transaction: the return (unsynced), each line
    // of one unit or more with the product's stock lowered by it and a "supplier_return" stock
    // movement, and, for a return settled by credit with a total above 0, an Open credit note. A line
    // whose product is missing or holds fewer units than the line refuses the whole return, and
    // nothing is stored, as is a return naming a bill of another supplier. Answers the new return id.
    qint64 addReturn(const SupplierReturn& supplierReturn);
    // What addReturn would refuse for the stock: the products of the lines (those of one unit or
    // more, the lines of one product counted together) whose stock cannot cover them, each with the
    // stock it holds (0 for a product that no longer exists). Empty when the stock covers every line.
    QHash<qint64, qint64> returnStockShortfalls(const QList<SupplierReturnItem>& items);

    QList<SupplierPayment> getUnsyncedPayments();
    QList<SupplierCreditNote> getUnsyncedCreditNotes();
    QList<SupplierReturn> getUnsyncedReturns();
    // At most `limit` unsynced rows of the table whose id is above `afterId`, by id (returns with their
    // lines).
    QList<SupplierPayment> getUnsyncedPaymentsAfter(qint64 afterId, int limit);
    QList<SupplierCreditNote> getUnsyncedCreditNotesAfter(qint64 afterId, int limit);
    QList<SupplierReturn> getUnsyncedReturnsAfter(qint64 afterId, int limit);
    std::optional<SupplierPayment> getPaymentById(qint64 id);
    std::optional<SupplierCreditNote> getCreditNoteById(qint64 id);
    std::optional<SupplierReturn> getReturnById(qint64 id);
    // What this computer knows of a row a ledger row names, whose server id its body sends.
    struct Linked {
        bool here = false;   // the row exists here
        bool synced = false; // it reached the server
        std::optional<qint64> serverId;
    };
    enum class LinkedTable { suppliers, bills, returns };
    Linked linked(LinkedTable table, qint64 id);
    // Marks a row synced, storing the server id with it when one is given (an absent one keeps the
    // stored id).
    void markSynced(LedgerTable table, qint64 id, std::optional<qint64> serverId);
    // Every unsynced ledger row, read once and grouped by supplier.
    PendingLedger pendingBySupplier();
    // Local return id to server id, for the returns the server has.
    QHash<qint64, qint64> returnServerIdsByLocalId();

    // The reference a new row of the table is offered: "SP-" (payments), "CN-" (credit notes) or
    // "SR-" (returns) and six digits, the last six of the milliseconds since the epoch; when a row of
    // the table already holds that reference, the next number that none holds (after 999999 comes
    // 000000).
    QString nextReference(LedgerTable table, qint64 millisecondsSinceEpoch);
    static QString referencePrefix(LedgerTable table);

private:
    LocalSupplierLedgerService() = default;
};
