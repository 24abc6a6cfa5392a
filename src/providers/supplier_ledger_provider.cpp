#include "providers/supplier_ledger_provider.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "core/network/network_helper.h"
#include "providers/sync/serial_run.h"
#include "providers/sync/create_rule.h"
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

using LedgerTable = LocalSupplierLedgerService::LedgerTable;

QJsonValue ledgerServerIdOrNull(const QHash<qint64, qint64>& ids, qint64 localId) {
    const auto found = ids.constFind(localId);
    if (found == ids.cend()) {
        return QJsonValue::Null;
    }
    return QJsonValue(found.value());
}

// Whether a row naming this bill must wait: the bill exists here but the server does not know it yet.
bool billNotSentYet(const PendingLedger& pending, const std::optional<qint64>& billId) {
    return billId && pending.billsHere.contains(*billId) && !pending.billServerIds.contains(*billId);
}

QJsonObject paymentBody(const SupplierPayment& payment, const PendingLedger& pending) {
    QJsonObject body = payment.toJson();
    body.insert(QStringLiteral("purchaseId"),
                payment.purchaseId ? ledgerServerIdOrNull(pending.billServerIds, *payment.purchaseId)
                                   : QJsonValue(QJsonValue::Null));
    return body;
}

QJsonObject returnBody(const SupplierReturn& back, const PendingLedger& pending) {
    QJsonObject body = back.toJson();
    body.insert(QStringLiteral("purchaseId"), back.purchaseId
                                                  ? ledgerServerIdOrNull(pending.billServerIds, *back.purchaseId)
                                                  : QJsonValue(QJsonValue::Null));
    QJsonArray lines;
    for (const SupplierReturnItem& item : back.items) {
        QJsonObject line = item.toJson();
        line.insert(QStringLiteral("productId"), ledgerServerIdOrNull(pending.productServerIds, item.productId));
        lines.append(line);
    }
    body.insert(QStringLiteral("items"), lines);
    return body;
}

QJsonObject creditNoteBody(const SupplierCreditNote& note, std::optional<qint64> returnServerId) {
    QJsonObject body = note.toJson();
    body.insert(QStringLiteral("returnId"), returnServerId ? QJsonValue(*returnServerId) : QJsonValue(QJsonValue::Null));
    return body;
}
} // namespace

SupplierLedgerProvider::SupplierLedgerProvider(QObject* parent)
    : QObject(parent)
    , _push(new SerialRun(this)) {}

SupplierLedgerProvider::~SupplierLedgerProvider() = default;

void SupplierLedgerProvider::init() {
    ledgerStore().init();
    LocalPurchaseService::instance().init();
}

QString SupplierLedgerProvider::nextReference(LedgerTable table) {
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
    const quint64 generation = ++_loadGeneration;
    _isLoading = true;
    _errorMessage.reset();
    emit changed();
    try {
        init();
        QList<Purchase> purchases = LocalPurchaseService::instance().getPurchasesOfSupplier(supplierId);
        QList<SupplierPayment> payments = ledgerStore().getPayments(supplierId);
        QList<SupplierCreditNote> notes = ledgerStore().getCreditNotes(supplierId);
        QList<SupplierReturn> returns = ledgerStore().getReturns(supplierId);
        const SupplierBalance balance = ledgerStore().getBalance(supplierId);
        if (generation != _loadGeneration) {
            co_return;
        }
        _history = SupplierLedgerHistory::build(purchases, payments, notes, returns);
        _purchases = std::move(purchases);
        _payments = std::move(payments);
        _creditNotes = std::move(notes);
        _returns = std::move(returns);
        _balance = balance;
        _supplierId = supplierId;
    } catch (const std::exception& error) {
        if (generation != _loadGeneration) {
            co_return;
        }
        _errorMessage = QStringLiteral("Failed to load ledger: ") + AppError::messageOf(error);
        qWarning().noquote() << *_errorMessage;
    }
    _isLoading = false;
    emit changed();
}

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
    co_return co_await afterWrite(supplierReturn.supplierId);
}

// The written supplier's ledger is read again at once, then the row is sent. Another supplier's
// ledger that the screen loaded meanwhile is never replaced by this one.
QCoro::Task<bool> SupplierLedgerProvider::afterWrite(qint64 supplierId) {
    QPointer<SupplierLedgerProvider> self(this);
    if (!_supplierId || *_supplierId == supplierId) {
        co_await loadLedger(supplierId);
        if (!self) {
            co_return true;
        }
    }
    co_await syncAllPending();
    co_return true;
}

QCoro::Task<void> SupplierLedgerProvider::syncAllPending() {
    try {
        co_await _push->run([this] { return pushRound(); });
    } catch (const std::exception& error) {
        qWarning().noquote() << "Supplier ledger sync failed: " + LogRedaction::failureForLog(error);
    }
}

QCoro::Task<void> SupplierLedgerProvider::pushRound() {
    QPointer<SupplierLedgerProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self || !token) {
        co_return;
    }
    init();
    const PendingLedger pending = ledgerStore().pendingBySupplier();
    QSet<qint64> changedSuppliers;
    for (qsizetype group = 0; group < pending.groups.size(); ++group) {
        if (!pending.groups.at(group).supplierServerId) {
            qInfo().noquote() << QStringLiteral("Supplier %1 has no serverId yet — ledger stays pending.")
                                     .arg(pending.groups.at(group).supplierId);
            continue;
        }
        co_await postGroup(pending, group, *token, &changedSuppliers);
        if (!self) {
            co_return;
        }
    }
    if (_supplierId && changedSuppliers.contains(*_supplierId)) {
        co_await loadLedger(*_supplierId);
    }
}

QCoro::Task<void> SupplierLedgerProvider::postGroup(const PendingLedger& pending, qsizetype group, QString token,
                                                    QSet<qint64>* changedSuppliers) {
    QPointer<SupplierLedgerProvider> self(this);
    const PendingLedger::Group& rows = pending.groups.at(group);
    const qint64 supplierServerId = *rows.supplierServerId;
    // Each row goes with the body that went under its key the first time (CreateRule), so that the
    // server answers a replay even when a product it names got its server id since.
    for (const SupplierPayment& payment : rows.payments) {
        if (billNotSentYet(pending, payment.purchaseId)) {
            continue;
        }
        const CreateRule rule(QStringLiteral("supplier_payments"), *payment.id, payment.createdOn);
        try {
            const QString key = rule.key();
            const std::optional<qint64> serverId = co_await RemoteSupplierLedgerService::postPayment(
                rule.content(paymentBody(payment, pending)), supplierServerId, token, key);
            if (!self) {
                co_return;
            }
            ledgerStore().markSynced(LedgerTable::payments, *payment.id, serverId);
            rule.confirmed();
            changedSuppliers->insert(rows.supplierId);
        } catch (const std::exception& error) {
            rule.failed(error);
            qWarning().noquote() << "Pending payment sync failed: " + LogRedaction::failureForLog(error);
        }
        if (!self) {
            co_return;
        }
    }
    // Returns before credit notes, so that the note of a return sent now follows it in this round.
    QSet<qint64> returnsSent = pending.returnsSent;
    QHash<qint64, qint64> returnServerIds = pending.returnServerIds;
    for (const SupplierReturn& back : rows.returns) {
        if (billNotSentYet(pending, back.purchaseId)) {
            continue;
        }
        const CreateRule rule(QStringLiteral("supplier_returns"), *back.id, back.createdOn);
        try {
            const QString key = rule.key();
            const std::optional<qint64> serverId = co_await RemoteSupplierLedgerService::postReturn(
                rule.content(returnBody(back, pending)), supplierServerId, token, key);
            if (!self) {
                co_return;
            }
            ledgerStore().markSynced(LedgerTable::returns, *back.id, serverId);
            rule.confirmed();
            changedSuppliers->insert(rows.supplierId);
            returnsSent.insert(*back.id);
            if (serverId) {
                returnServerIds.insert(*back.id, *serverId);
            }
        } catch (const std::exception& error) {
            rule.failed(error);
            qWarning().noquote() << "Pending return sync failed: " + LogRedaction::failureForLog(error);
        }
        if (!self) {
            co_return;
        }
    }
    for (const SupplierCreditNote& note : rows.creditNotes) {
        std::optional<qint64> returnServerId;
        if (note.returnId) {
            if (!returnsSent.contains(*note.returnId)) {
                continue; // waits for its return
            }
            const auto found = returnServerIds.constFind(*note.returnId);
            if (found != returnServerIds.cend()) {
                returnServerId = found.value();
            }
        }
        const CreateRule rule(QStringLiteral("supplier_credit_notes"), *note.id, note.createdOn);
        try {
            const QString key = rule.key();
            const std::optional<qint64> serverId = co_await RemoteSupplierLedgerService::postCreditNote(
                rule.content(creditNoteBody(note, returnServerId)), supplierServerId, token, key);
            if (!self) {
                co_return;
            }
            ledgerStore().markSynced(LedgerTable::creditNotes, *note.id, serverId);
            rule.confirmed();
            changedSuppliers->insert(rows.supplierId);
        } catch (const std::exception& error) {
            rule.failed(error);
            qWarning().noquote() << "Pending credit note sync failed: " + LogRedaction::failureForLog(error);
        }
        if (!self) {
            co_return;
        }
    }
}
