#pragma once

#include "models/purchase.h"
#include "models/supplier_balance.h"
#include "models/supplier_credit_note.h"
#include "models/supplier_ledger_model.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"
#include "providers/stock_change_pushes.h"
#include "services/local_supplier_ledger_service.h"
#include "services/supplier_receipt_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class SyncedListBase;

// The ledger of one supplier at a time (the one last loaded, whose local id it keeps): the bills,
// payments, credit notes and returns, the balance and the statement built from them. Payments,
// credit notes and returns are written to the local store first and then sent to the account
// server when the machine is online and a user is signed in.
//
// Sending rules: the three tables are pushed in turn (payments, returns, credit notes), each through
// its own push (SupplierLedgerPushes: one runner, a second caller joins; unsent rows read a page at a
// time). A supplier the server does not know yet keeps its rows. A row names bills, products and
// returns by their server ids: a row whose bill is not on the server yet waits for it, a return
// whose product is not on the server yet waits for it (a product deleted here since goes as null),
// and the credit note of a return goes once its return reached the server. A row is marked synced
// when the server took it (with the id it answered; these rows are never edited afterwards, so an
// answer without an id still marks it). A push that changed rows of the supplier on screen reloads
// that supplier only.
class SupplierLedgerProvider : public QObject {
    Q_OBJECT
public:
    using LedgerTable = LocalSupplierLedgerService::LedgerTable;

    explicit SupplierLedgerProvider(QObject* parent = nullptr);
    ~SupplierLedgerProvider() override;

    // The reference a new document of the table is offered (its prefix and six digits, the next
    // number no stored row holds); without the store, the number of the moment, unchecked.
    static QString nextReference(LedgerTable table);
    // The rule a return passes before it is recorded (asked by the return dialog before it closes):
    // the stock of each product covers its lines, the lines of one product counted together. Answers,
    // by product id, the stock of each product that cannot cover them (0 for one that no longer
    // exists); empty when the return can be recorded. Raises the store's failure.
    static QHash<qint64, qint64> returnStockShortfalls(const QList<SupplierReturnItem>& lines);
    // Prints the receipt of a payment (through the system print dialog unless another printer is
    // set). Raises what the receipt's rendering raises.
    static QCoro::Task<DocumentPrinter::Outcome> printPaymentReceipt(SupplierPaymentReceipt receipt);

    // Opens the stores.
    void init();

    // Reads the supplier's ledger and makes it the one held. Never raises: a failure keeps what was
    // held and sets errorMessage() to "Failed to load ledger: " and the cause. A load overtaken by a
    // newer one is dropped.
    QCoro::Task<void> loadLedger(qint64 supplierId);

    // Local writes, then the push. True when the local write succeeded, whatever the server did;
    // false with errorMessage() ("Failed to record payment: ", "Failed to create credit note: ",
    // "Failed to record return: " and the cause) otherwise.
    QCoro::Task<bool> addPayment(SupplierPayment payment);
    QCoro::Task<bool> addCreditNote(SupplierCreditNote note);
    // A return also sends the products whose stock it took (before it) and its stock movements
    // (after it), through the product holder's pushes.
    QCoro::Task<bool> addReturn(SupplierReturn supplierReturn);
    // How the products and the stock movements a return changed are pushed.
    void setStockPushes(StockChangePushes pushes) { _stockPushes = std::move(pushes); }

    // Posts every unsynced ledger row of the suppliers the server knows. Never raises.
    QCoro::Task<void> syncAllPending();
    // The three tables' pushes, in the order syncAllPending runs them: payments, returns, credit notes.
    const QList<SyncedListBase*>& families() const { return _families; }

    // The supplier whose ledger is held; nothing before the first load.
    std::optional<qint64> supplierId() const { return _supplierId; }
    bool holds(qint64 supplierId) const { return _supplierId == supplierId && _balance.has_value(); }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    const std::optional<SupplierBalance>& balance() const { return _balance; }
    const QList<Purchase>& purchases() const { return _purchases; }
    const QList<SupplierPayment>& payments() const { return _payments; }
    const QList<SupplierCreditNote>& creditNotes() const { return _creditNotes; }
    const QList<SupplierReturn>& returns() const { return _returns; }
    // The statement of the held ledger, built once per load.
    const QList<LedgerEntry>& history() const { return _history; }
    // The held bills with something still due (a paisa or more), in the held order.
    QList<Purchase> outstandingPurchases() const;

signals:
    void changed();

private:
    QCoro::Task<bool> afterWrite(qint64 supplierId, bool movedStock = false);
    void failWrite(const QString& prefix, const std::exception& error);

    std::optional<qint64> _supplierId;
    quint64 _loadGeneration = 0;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    std::optional<SupplierBalance> _balance;
    QList<Purchase> _purchases;
    QList<SupplierPayment> _payments;
    QList<SupplierCreditNote> _creditNotes;
    QList<SupplierReturn> _returns;
    QList<LedgerEntry> _history;
    QList<SyncedListBase*> _families;
    StockChangePushes _stockPushes;
    // The suppliers of the rows the pushes marked sent since the last reload after a push.
    QSet<qint64> _changedSuppliers;
};
