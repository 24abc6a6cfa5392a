/*
 * Sends supplier payments, returns and credit notes to the account server. A shared template holds
 * back rows whose supplier or links are not there yet, posts the others with the key and content
 * of a CreateRule, and marks them synced. Each family adds its reads, its test of links, its JSON
 * body and its remote call. Local ids in a body are replaced by the server ids known at that
 * moment. After a mark, the hook tells the owner which supplier's ledger changed.
 */
#include "providers/supplier_ledger_pushes.h"

#include "core/security/log_redaction.h"
#include "core/shell/app_error.h"
#include "providers/stock_change_pushes.h"
#include "providers/sync/create_rule.h"
#include "providers/sync/pushed_rows.h"
#include "services/database/database_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"
#include "services/product_server_ids.h"
#include "services/server_side_services/remote_supplier_ledger_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

using LedgerTable = LocalSupplierLedgerService::LedgerTable;
using LinkedTable = LocalSupplierLedgerService::LinkedTable;

LocalSupplierLedgerService& ledgerRowsStore() {
    return LocalSupplierLedgerService::instance();
}

// The server id of a row the body names, or null while the server does not know it.
QJsonValue linkedServerIdOrNull(LinkedTable table, std::optional<qint64> id) {
    if (!id) {
        return QJsonValue::Null;
    }
    const std::optional<qint64> serverId = ledgerRowsStore().linked(table, *id).serverId;
    return serverId ? QJsonValue(*serverId) : QJsonValue(QJsonValue::Null);
}

// Whether a row naming this bill must wait: the bill exists here but the server does not know it yet.
bool waitsForBill(const std::optional<qint64>& billId) {
    if (!billId) {
        return false;
    }
    const LocalSupplierLedgerService::Linked bill = ledgerRowsStore().linked(LinkedTable::bills, *billId);
    // A bill that is no longer here does not hold the row back: it could not be sent from here any
    // more, and the row would wait for ever.
    return bill.here && !bill.serverId;
}

// What the three tables share; each family gives its reads, the row's body and its post.
template <typename Row> class LedgerPush : public PushedRows<Row> {
public:
    using Words = typename PushedRows<Row>::Words;

    LedgerPush(Words words, LedgerTable table, QString failureLead, SupplierLedgerPushes::SentHook sent,
               QObject* parent)
        : PushedRows<Row>(std::move(words), parent)
        , _table(table)
        , _failureLead(std::move(failureLead))
        , _sent(std::move(sent)) {}

protected:
    // What the row names that the server does not have yet.
    virtual bool waitsForLink(const Row& row) = 0;
    // The row as JSON, with the local ids it names replaced by server ids or null. The links are
    // looked up on each call, so the result can differ from one call to the next; the CreateRule
    // settles which body goes.
    virtual QJsonObject bodyOf(const Row& row) const = 0;
    // Posts one body under the supplier's server id and answers the id the server gave, or nothing
    // if it gave none.
    virtual QCoro::Task<std::optional<qint64>> post(QJsonObject body, qint64 supplierServerId, QString token,
                                                    QString key) = 0;

    QCoro::Task<void> beforePush(QList<Row> unsent, QString token) override {
        Q_UNUSED(unsent);
        Q_UNUSED(token);
        // Lets each round name a waiting supplier once more, but not once per row: ten rows of one
        // supplier without a server id give one log line. A family that overrides beforePush() has
        // to call this one, or the supplier is logged in the first round only.
        _suppliersTold.clear();
        co_return;
    }
    bool waits(const Row& row) override {
        // The supplier comes first because the post cannot go without its server id; the family's
        // own test, with its lookups and log lines, runs only for rows that pass this one.
        if (!ledgerRowsStore().linked(LinkedTable::suppliers, row.supplierId).serverId) {
            if (!_suppliersTold.contains(row.supplierId)) {
                _suppliersTold.insert(row.supplierId);
                qInfo().noquote() << QStringLiteral("Supplier %1 has no serverId yet — ledger stays pending.")
                                         .arg(row.supplierId);
            }
            return true;
        }
        return waitsForLink(row);
    }
    // Each row goes with the body that went under its key the first time (CreateRule), so that the
    // server answers a replay even when a row it names got its server id since.
    QCoro::Task<QJsonObject> createOnServer(Row row, QString token) override {
        const std::optional<qint64> supplier =
            ledgerRowsStore().linked(LinkedTable::suppliers, row.supplierId).serverId;
        // waits() already holds such rows back. The id is needed here as a value, and raising
        // keeps a row from being posted without one.
        if (!supplier) {
            throw AppError(QStringLiteral("Supplier %1 is not on the server").arg(row.supplierId));
        }
        // The table's name is part of the rule because local ids repeat between the tables:
        // payment 7 and return 7 must not share a key.
        const CreateRule rule(this->words().table, row.id.value_or(0), row.createdOn);
        std::optional<qint64> serverId;
        serverId = co_await post(rule.content(bodyOf(row)), *supplier, token, rule.key());
        // An answer without an id becomes an empty object, which tookCreate() accepts like any
        // other, so the row does not go out again for want of an id.
        if (!serverId) {
            co_return QJsonObject();
        }
        co_return QJsonObject{{QStringLiteral("id"), *serverId}};
    }
    // The server refuses what it does not take: an answer takes the row, with or without an id.
    bool tookCreate(const QJsonObject& answer) const override {
        Q_UNUSED(answer);
        return true;
    }
    QJsonObject sentContentOf(const Row& row) const override { return bodyOf(row); }
    // The row is never edited once written: what went is what is stored.
    Row rowOfSentContent(const QJsonObject& content, const Row& now) const override {
        Q_UNUSED(content);
        return now;
    }
    bool markSent(const Row& sent, std::optional<qint64> serverId) override {
        // The mark is written before the hook runs: if it raises, no supplier is reported, and a
        // reload set off by the hook finds the row already synced.
        ledgerRowsStore().markSynced(_table, sent.id.value_or(0), serverId);
        // The hook may be empty; it gets the local supplier id, not the server's.
        if (_sent) {
            _sent(sent.supplierId);
        }
        return true;
    }
    QString rowFailureLabel(const Row& row) const override {
        Q_UNUSED(row);
        return _failureLead;
    }
    QString pushFailureLabel() const override { return QStringLiteral("Supplier ledger sync failed: "); }
    QString failureForLog(const std::exception& error) const override {
        return LogRedaction::failureForLog(error);
    }

    // Each family calls this before it reads its unsent rows, so a push does not depend on the
    // provider's init(). The lookups of links and single rows do not open the stores themselves.
    static void openStores() {
        ledgerRowsStore().init();
        LocalPurchaseService::instance().init();
    }

private:
    // The table markSent() writes to. It must be the one the family reads its rows from, since a
    // local id means something only within its table.
    LedgerTable _table;
    QString _failureLead;
    SupplierLedgerPushes::SentHook _sent;
    // The suppliers without a server id already logged in this round.
    QSet<qint64> _suppliersTold;
};

// A payment names at most one bill. Without a bill it waits for its supplier only and goes with a
// null purchaseId.
class PaymentPush final : public LedgerPush<SupplierPayment> {
public:
    PaymentPush(SupplierLedgerPushes::SentHook sent, QObject* parent)
        : LedgerPush({QStringLiteral("supplier_payment"), QStringLiteral("Supplier payment"),
                      QStringLiteral("supplier payment"), QStringLiteral("supplier payments"),
                      QStringLiteral("supplier_payments")},
                     LedgerTable::payments, QStringLiteral("Pending payment sync failed: "), std::move(sent),
                     parent) {}

protected:
    QList<SupplierPayment> readUnsentAfter(qint64 afterId, int limit) override {
        openStores();
        return ledgerRowsStore().getUnsyncedPaymentsAfter(afterId, limit);
    }
    std::optional<SupplierPayment> readOne(qint64 id) override {
        return ledgerRowsStore().getPaymentById(id);
    }
    bool waitsForLink(const SupplierPayment& payment) override { return waitsForBill(payment.purchaseId); }
    QJsonObject bodyOf(const SupplierPayment& payment) const override {
        QJsonObject body = payment.toJson();
        // insert() replaces whatever toJson() put under this key, so the local id of the bill does
        // not go out in its place.
        body.insert(QStringLiteral("purchaseId"),
                    linkedServerIdOrNull(LinkedTable::bills, payment.purchaseId));
        return body;
    }
    QCoro::Task<std::optional<qint64>> post(QJsonObject body, qint64 supplierServerId, QString token,
                                            QString key) override {
        return RemoteSupplierLedgerService::postPayment(std::move(body), supplierServerId, std::move(token),
                                                        std::move(key));
    }
};

// A return names a bill and, in each line, a product. It is the one family here that may start
// another push first, that of the products, since its lines can name products the server has not
// seen.
class ReturnPush final : public LedgerPush<SupplierReturn> {
public:
    ReturnPush(SupplierLedgerPushes::SentHook sent, const StockChangePushes* stockPushes, QObject* parent)
        : LedgerPush({QStringLiteral("supplier_return"), QStringLiteral("Supplier return"),
                      QStringLiteral("supplier return"), QStringLiteral("supplier returns"),
                      QStringLiteral("supplier_returns")},
                     LedgerTable::returns, QStringLiteral("Pending return sync failed: "), std::move(sent),
                     parent)
        , _stockPushes(stockPushes) {}

protected:
    QList<SupplierReturn> readUnsentAfter(qint64 afterId, int limit) override {
        openStores();
        return ledgerRowsStore().getUnsyncedReturnsAfter(afterId, limit);
    }
    std::optional<SupplierReturn> readOne(qint64 id) override { return ledgerRowsStore().getReturnById(id); }
    // The products of its lines that the server does not have yet go first, with every other unsent
    // product.
    QCoro::Task<void> beforePush(QList<SupplierReturn> unsent, QString token) override {
        // Guards the members used after the co_await below, as this push may be deleted in the
        // meantime.
        QPointer<SyncedListBase> self(this);
        co_await LedgerPush::beforePush(unsent, token);
        // One pending product among the unsent returns is enough: the products are then pushed
        // once for the whole round, not once per return.
        const bool productWaits = std::any_of(unsent.cbegin(), unsent.cend(), [](const SupplierReturn& back) {
            return productsOf(back).pending;
        });
        // Read through the pointer only now, so pushes set after this object was made still count.
        // With a null pointer the returns simply wait in waitsForLink() until their products have
        // ids.
        if (self && productWaits && _stockPushes != nullptr) {
            co_await _stockPushes->pushProducts();
        }
    }
    bool waitsForLink(const SupplierReturn& back) override {
        if (waitsForBill(back.purchaseId)) {
            return true;
        }
        // Looked up afresh for each row, so a product that got its id from pushProducts() no
        // longer holds its return back, while one that is still pending does.
        if (!productsOf(back).pending) {
            return false;
        }
        qInfo().noquote()
            << QStringLiteral("Supplier return %1 waits: a product of its lines has not reached the server "
                              "yet")
                   .arg(back.id.value_or(0));
        return true;
    }
    QJsonObject bodyOf(const SupplierReturn& back) const override {
        QJsonObject body = back.toJson();
        body.insert(QStringLiteral("purchaseId"), linkedServerIdOrNull(LinkedTable::bills, back.purchaseId));
        // One lookup serves all the lines, so they are filled from the same state of the products.
        const ProductServerIds products = productsOf(back);
        QJsonArray lines;
        for (const SupplierReturnItem& item : back.items) {
            QJsonObject line = item.toJson();
            // If only product 5 is known, as 81, a line of product 5 goes with 81 and a line of
            // product 6 with null. waitsForLink() holds returns with a pending product back, so
            // null is left for products that no longer exist here.
            const auto known = products.known.constFind(item.productId);
            line.insert(QStringLiteral("productId"),
                        known != products.known.cend() ? QJsonValue(*known) : QJsonValue(QJsonValue::Null));
            lines.append(line);
        }
        // Replaces the lines toJson() wrote, which carry local product ids; the new list keeps
        // their order.
        body.insert(QStringLiteral("items"), lines);
        return body;
    }
    QCoro::Task<std::optional<qint64>> post(QJsonObject body, qint64 supplierServerId, QString token,
                                            QString key) override {
        return RemoteSupplierLedgerService::postReturn(std::move(body), supplierServerId, std::move(token),
                                                       std::move(key));
    }

private:
    // The server ids of the products the return's lines name.
    static ProductServerIds productsOf(const SupplierReturn& back) {
        // A product that stands on two lines is listed twice; the result is searched by product
        // id, so both lines find the same entry.
        QList<qint64> productIds;
        productIds.reserve(back.items.size());
        for (const SupplierReturnItem& item : back.items) {
            productIds.append(item.productId);
        }
        return ProductServerIds::of(DatabaseService::db(), productIds);
    }

    // Not owned: it points at the provider's member, which must stay alive as long as this push
    // can run. It may be null.
    const StockChangePushes* _stockPushes;
};

// A credit note names at most a return, never a bill of its own. One without a return waits for
// its supplier only.
class CreditNotePush final : public LedgerPush<SupplierCreditNote> {
public:
    CreditNotePush(SupplierLedgerPushes::SentHook sent, QObject* parent)
        : LedgerPush({QStringLiteral("supplier_credit_note"), QStringLiteral("Supplier credit note"),
                      QStringLiteral("supplier credit note"), QStringLiteral("supplier credit notes"),
                      QStringLiteral("supplier_credit_notes")},
                     LedgerTable::creditNotes, QStringLiteral("Pending credit note sync failed: "),
                     std::move(sent), parent) {}

protected:
    QList<SupplierCreditNote> readUnsentAfter(qint64 afterId, int limit) override {
        openStores();
        return ledgerRowsStore().getUnsyncedCreditNotesAfter(afterId, limit);
    }
    std::optional<SupplierCreditNote> readOne(qint64 id) override {
        return ledgerRowsStore().getCreditNoteById(id);
    }
    // The note of a return waits until that return reached the server.
    bool waitsForLink(const SupplierCreditNote& note) override {
        // Tests the synced mark and not the server id: a return the server took without answering
        // an id is synced all the same. Its note then goes with a null returnId, where a test of
        // the id would hold it back for good.
        return note.returnId && !ledgerRowsStore().linked(LinkedTable::returns, *note.returnId).synced;
    }
    QJsonObject bodyOf(const SupplierCreditNote& note) const override {
        QJsonObject body = note.toJson();
        body.insert(QStringLiteral("returnId"), linkedServerIdOrNull(LinkedTable::returns, note.returnId));
        return body;
    }
    QCoro::Task<std::optional<qint64>> post(QJsonObject body, qint64 supplierServerId, QString token,
                                            QString key) override {
        return RemoteSupplierLedgerService::postCreditNote(std::move(body), supplierServerId,
                                                           std::move(token), std::move(key));
    }
};

} // namespace

// Makes one push per table under the same parent, each with its own copy of the hook; only the
// returns get the stock pushes.
QList<SyncedListBase*> SupplierLedgerPushes::make(QObject* parent, SentHook sent,
                                                  const StockChangePushes* stockPushes) {
    // The provider runs the pushes in this order. With the notes ahead of the returns, a return
    // and its note written together would need two rounds, as the note would be tested before its
    // return is synced.
    return {new PaymentPush(sent, parent), new ReturnPush(sent, stockPushes, parent),
            new CreditNotePush(sent, parent)};
}
