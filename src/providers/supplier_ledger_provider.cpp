/*
 * Holds one supplier's ledger for the screen and carries local writes on to the server. A write
 * goes to the local store, the ledger is read again, and then the pushes run; what the pushes do
 * no longer changes the write's answer. While they run, they report the suppliers of the rows they
 * mark through a hook that fills _changedSuppliers, and if the held supplier is among them its
 * ledger is loaded once more. Loads are numbered by _loadGeneration, so an older one cannot
 * overwrite a newer one.
 */
#include "providers/supplier_ledger_provider.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "providers/supplier_ledger_pushes.h"
#include "providers/sync/synced_list_base.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/server_side_services/remote_supplier_ledger_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QPointer>

namespace {
LocalSupplierLedgerService& ledgerStore() {
    return LocalSupplierLedgerService::instance();
}

} // namespace

// The pushes get the address of _stockPushes, not a copy: the member is declared after _families,
// so it is not yet constructed here, and setStockPushes() fills it later. The hook uses this
// object too, so the pushes must not run once it is gone.
SupplierLedgerProvider::SupplierLedgerProvider(QObject* parent)
    : QObject(parent)
    , _families(SupplierLedgerPushes::make(
          this, [this](qint64 supplierId) { _changedSuppliers.insert(supplierId); }, &_stockPushes)) {}

SupplierLedgerProvider::~SupplierLedgerProvider() = default;

void SupplierLedgerProvider::init() {
    ledgerStore().init();
    LocalPurchaseService::instance().init();
}

QString SupplierLedgerProvider::nextReference(LedgerTable table) {
    // Serves both ways: the store takes the moment as an argument, and the fallback uses its last
    // six digits, padded with zeros. 1700000012345 gives 012345 after the prefix.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    try {
        ledgerStore().init();
        return ledgerStore().nextReference(table, now);
    } catch (const std::exception&) {
        // Without the store the number is offered unchecked; the user may change it.
        return LocalSupplierLedgerService::referencePrefix(table) +
               QStringLiteral("%1").arg(now % 1000000, 6, 10, QLatin1Char('0'));
    }
}

QHash<qint64, qint64> SupplierLedgerProvider::returnStockShortfalls(const QList<SupplierReturnItem>& lines) {
    // This is a static call that needs no provider, so it cannot count on init() having run.
    ledgerStore().init();
    return ledgerStore().returnStockShortfalls(lines);
}

QCoro::Task<DocumentPrinter::Outcome>
SupplierLedgerProvider::printPaymentReceipt(SupplierPaymentReceipt receipt) {
    return SupplierReceiptService::printPaymentReceipt(std::move(receipt));
}

QList<Purchase> SupplierLedgerProvider::outstandingPurchases() const {
    QList<Purchase> outstanding;
    for (const Purchase& bill : _purchases) {
        if (bill.dueAmount.isPositive()) {
            outstanding.append(bill);
        }
    }
    return outstanding;
}

QCoro::Task<void> SupplierLedgerProvider::loadLedger(qint64 supplierId) {
    // Each load takes the next number and compares it before it changes what is held. Nothing in
    // here is awaited, so a newer load can only start from within a call, for example in a slot of
    // changed().
    const quint64 generation = ++_loadGeneration;
    _isLoading = true;
    _errorMessage.reset();
    emit changed();
    try {
        // The ledger's tables are made when the file is opened: a load only needs it open.
        LocalPurchaseService::instance().init();
        // Everything is read into locals first: a read that raises halfway leaves the held ledger
        // whole, not a mix of two suppliers.
        QList<Purchase> purchases = LocalPurchaseService::instance().getPurchasesOfSupplier(supplierId);
        QList<SupplierPayment> payments = ledgerStore().getPayments(supplierId);
        QList<SupplierCreditNote> notes = ledgerStore().getCreditNotes(supplierId);
        QList<SupplierReturn> returns = ledgerStore().getReturns(supplierId);
        const SupplierBalance balance = ledgerStore().getBalance(supplierId);
        if (generation != _loadGeneration) {
            co_return;
        }
        // Built before the moves below, which take the contents out of these lists.
        _history = SupplierLedgerHistory::build(purchases, payments, notes, returns);
        _purchases = std::move(purchases);
        _payments = std::move(payments);
        _creditNotes = std::move(notes);
        _returns = std::move(returns);
        _balance = balance;
        _supplierId = supplierId;
    } catch (const std::exception& error) {
        // The failure of an overtaken load is dropped as well: the message and the loading flag
        // belong to the newer one.
        if (generation != _loadGeneration) {
            co_return;
        }
        _errorMessage = QStringLiteral("Failed to load ledger: ") + AppError::messageOf(error);
        qWarning().noquote() << *_errorMessage;
    }
    _isLoading = false;
    emit changed();
}

// Used when the local write failed: the held ledger stays as it is, and the caller returns without
// starting a push.
void SupplierLedgerProvider::failWrite(const QString& prefix, const std::exception& error) {
    _errorMessage = prefix + AppError::messageOf(error);
    qWarning().noquote() << *_errorMessage;
    emit changed();
}

QCoro::Task<bool> SupplierLedgerProvider::addPayment(SupplierPayment payment) {
    try {
        init();
        ledgerStore().addPayment(payment);
    } catch (const std::exception& error) {
        failWrite(QStringLiteral("Failed to record payment: "), error);
        co_return false;
    }
    co_return co_await afterWrite(payment.supplierId);
}

QCoro::Task<bool> SupplierLedgerProvider::addCreditNote(SupplierCreditNote note) {
    try {
        init();
        ledgerStore().addCreditNote(note);
    } catch (const std::exception& error) {
        failWrite(QStringLiteral("Failed to create credit note: "), error);
        co_return false;
    }
    co_return co_await afterWrite(note.supplierId);
}

QCoro::Task<bool> SupplierLedgerProvider::addReturn(SupplierReturn supplierReturn) {
    try {
        init();
        ledgerStore().addReturn(supplierReturn);
    } catch (const std::exception& error) {
        failWrite(QStringLiteral("Failed to record return: "), error);
        co_return false;
    }
    // A return takes stock, so its push has to run between those of the products and the stock
    // movements.
    co_return co_await afterWrite(supplierReturn.supplierId, true);
}

// The written supplier's ledger is read again at once, then the row is sent (a write that moved stock
// between the pushes of its products and of its stock movements). Another supplier's ledger that the
// screen loaded meanwhile is never replaced by this one.
QCoro::Task<bool> SupplierLedgerProvider::afterWrite(qint64 supplierId, bool movedStock) {
    // The provider may be deleted before a co_await resumes, so the guard is tested before a
    // member is used again. The row is stored by then, and the answer stays true.
    QPointer<SupplierLedgerProvider> self(this);
    // With no ledger held yet, the written supplier's becomes the held one.
    if (!_supplierId || *_supplierId == supplierId) {
        co_await loadLedger(supplierId);
        if (!self) {
            co_return true;
        }
    }
    if (movedStock) {
        co_await StockChangePushes::around(_stockPushes, this, [this] { return syncAllPending(); },
                                           QStringLiteral("Supplier return sync"));
    } else {
        co_await syncAllPending();
    }
    co_return true;
}

QCoro::Task<void> SupplierLedgerProvider::syncAllPending() {
    QPointer<SupplierLedgerProvider> self(this);
    // The loop walks a copy, as the member would go with the provider if that were deleted during
    // a push.
    const QList<SyncedListBase*> families = _families;
    for (SyncedListBase* family : families) {
        bool failed = false;
        try {
            co_await family->push();
        } catch (const std::exception& error) {
            failed = true;
            if (self) {
                qWarning().noquote() << "Supplier ledger sync failed: " + LogRedaction::failureForLog(error);
            }
        }
        // The first failure ends the round, and the tables after it are not tried.
        // _changedSuppliers keeps what was marked so far, and the next round that gets through
        // reloads for it.
        if (!self || failed) {
            co_return;
        }
    }
    // A push that changed rows of the supplier on screen reads that supplier's ledger again.
    const bool heldChanged = _supplierId && _changedSuppliers.contains(*_supplierId);
    // Cleared before the reload, so that suppliers reported while it is awaited count for the next
    // round. Those not on screen can be forgotten: their ledger is read from the store whenever it
    // is loaded.
    _changedSuppliers.clear();
    if (heldChanged) {
        co_await loadLedger(*_supplierId);
    }
}
