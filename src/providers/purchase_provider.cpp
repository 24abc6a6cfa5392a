#include "providers/purchase_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "services/csv_import_service.h"
#include "services/idempotency_key.h"
#include "services/local_purchase_service.h"
#include "services/server_side_services/remote_purchase_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

namespace {
const QChar purchaseKeySeparator(0x1F);

LocalPurchaseService& purchaseStore() {
    return LocalPurchaseService::instance();
}

// The pulled purchases, each naming its supplier by the server's id until the store puts it under the
// supplier stored here with that id (one the server gives no supplier has none).
QList<Purchase> pulledPurchases(const QJsonArray& answer) {
    QList<Purchase> pulled;
    for (const QJsonValue& element : answer) {
        Purchase purchase = Purchase::fromServerJson(element.toObject());
        purchase.supplierServerId.reset();
        if (purchase.supplierId > 0) {
            purchase.supplierServerId = purchase.supplierId;
        }
        purchase.supplierId = 0;
        pulled.append(purchase);
    }
    return pulled;
}

// The purchases table as a synchronised list: a purchase travels under its supplier's server id (it
// waits while the supplier has none; such suppliers are pushed first) and its lines under their
// products' server ids (it waits while a product stored here has none; null for a product deleted
// since).
class PurchaseRows final : public SyncedList<Purchase, PurchaseProvider::Rows> {
public:
    PurchaseRows(const PurchaseProvider::SupplierPush* supplierPush,
                 const PurchaseProvider::SupplierLoad* supplierLoad, const StockChangePushes* stockPushes,
                 QObject* parent)
        : SyncedList({QString::fromLatin1(PurchaseProvider::entity), QStringLiteral("Purchase"),
                      QStringLiteral("purchase"), QStringLiteral("purchases"), QStringLiteral("purchases")},
                     parent)
        , _supplierPush(supplierPush)
        , _supplierLoad(supplierLoad)
        , _stockPushes(stockPushes) {}

protected:
    bool tableEmpty() override { return purchaseStore().countPurchases() == 0; }
    // The purchases with their lines, and the search key of each, made where they are read.
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return PurchaseProvider::Rows::of(purchaseStore().readAllPurchases(db));
        };
    }
    std::optional<Purchase> readOne(qint64 id) override { return purchaseStore().getPurchaseById(id); }
    QList<Purchase> readUnsent() override { return purchaseStore().getUnsyncedPurchases(); }
    void deleteHere(qint64 id) override { purchaseStore().deletePurchase(id); }
    // A create answered for a body that named other server ids than the row would name now (a line's
    // product got its id after the first send): the row takes its server id and waits for the update
    // that follows.
    bool markSent(const Purchase& sent, std::optional<qint64> serverId) override {
        if (serverId && sent.id) {
            const std::optional<QJsonObject> went = bodyWent(sent);
            if (went && !sameBodyNow(*went, sent)) {
                purchaseStore().updateServerId(*sent.id, *serverId);
                return false;
            }
        }
        return purchaseStore().markSyncedIfUnchanged(sent, serverId) ==
               LocalPurchaseService::SyncMark::synced;
    }

    // The suppliers come first (their own first-run pull), so that the bills land under them.
    QCoro::Task<QList<Purchase>> fetchFromServer(QString token) override {
        QPointer<SyncedListBase> self(this);
        if (*_supplierLoad) {
            co_await (*_supplierLoad)();
            if (!self) {
                co_return QList<Purchase>();
            }
        }
        const QJsonArray answer = co_await RemotePurchaseService::getPurchases(token);
        co_return pulledPurchases(answer);
    }
    void storePulled(const QList<Purchase>& rows) override { purchaseStore().insertFullPurchases(rows); }
    // The create goes with the body that went under the row's key, whatever server ids the row names
    // since (the server replays only the same request).
    QCoro::Task<QJsonObject> createOnServer(Purchase row, QString token) override {
        const QString key = IdempotencyKey::forRow(QStringLiteral("purchases"), row.id, row.createdOn);
        const std::optional<QJsonObject> went = bodyWent(row);
        return RemotePurchaseService::createPurchase(went ? *went : serverBody(row), token, key);
    }
    // A purchase goes with its lines, and with the body as the server got it.
    QJsonObject sentContentOf(const Purchase& row) const override {
        QJsonObject content = QJsonObject::fromVariantMap(row.toMap());
        QJsonArray lines;
        for (const PurchaseItem& item : row.items) {
            lines.append(QJsonObject::fromVariantMap(item.toMap()));
        }
        content.insert(QStringLiteral("items"), lines);
        content.insert(sentBodyName, serverBody(row));
        return content;
    }
    Purchase rowOfSentContent(const QJsonObject& content, const Purchase& now) const override {
        Purchase sent = SyncedList::rowOfSentContent(content, now);
        for (const QJsonValue& line : content.value(QStringLiteral("items")).toArray()) {
            sent.items.append(PurchaseItem::fromMap(line.toObject().toVariantMap()));
        }
        return sent;
    }
    QCoro::Task<bool> updateOnServer(Purchase row, QString token) override {
        return RemotePurchaseService::updatePurchase(*row.serverId, serverBody(row), token);
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        co_await RemotePurchaseService::deletePurchase(serverId, token);
    }

    // A bill stored without a reference (by an earlier build's import) gets one first, stored as a
    // saved one would have had it: the server takes none without. The supplier typed in with a bill
    // goes first, with every other supplier still unsent; so do the products of its lines that the
    // server does not have yet, with every other unsent product.
    QCoro::Task<void> beforePush(QList<Purchase> unsent, QString token) override {
        Q_UNUSED(token);
        QPointer<SyncedListBase> self(this);
        QList<qint64> withoutReference;
        for (const Purchase& purchase : unsent) {
            if (purchase.reference.isEmpty() && purchase.id) {
                withoutReference.append(*purchase.id);
            }
        }
        if (!withoutReference.isEmpty()) {
            const int given = purchaseStore().giveMissingReferences(withoutReference);
            qInfo().noquote() << QStringLiteral("%1 purchase(s) without a reference were given one").arg(given);
            if (loaded()) {
                // Shown as stored, also when a bill waits rather than goes.
                for (const qint64 id : withoutReference) {
                    patch(id);
                }
            }
        }
        bool supplierWaits = false;
        bool productWaits = false;
        for (const Purchase& purchase : unsent) {
            const LocalPurchaseService::ServerIds ids = purchaseStore().serverIdsFor(purchase);
            supplierWaits = supplierWaits || ids.supplierPending;
            productWaits = productWaits || ids.productsPending;
        }
        if (supplierWaits && *_supplierPush) {
            co_await (*_supplierPush)();
            if (!self) {
                co_return;
            }
        }
        if (productWaits) {
            co_await _stockPushes->pushProducts();
        }
    }
    bool waits(const Purchase& purchase) override {
        const std::optional<QString> reason = waitReason(purchaseStore().serverIdsFor(purchase));
        if (!reason) {
            return false;
        }
        qInfo().noquote() << "Purchase " + purchase.reference + " waits: " + *reason;
        return true;
    }
    QString nameInLog(const Purchase& purchase) const override { return purchase.reference; }

private:
    static constexpr QLatin1StringView sentBodyName{"serverBody"};

    // The body the row's create went with under its current key; nothing when none went, or when it
    // went before the body was kept with it.
    static std::optional<QJsonObject> bodyWent(const Purchase& row) {
        if (!row.id) {
            return std::nullopt;
        }
        const std::optional<QJsonObject> sent =
            IdempotencyKey::sentUnder(QStringLiteral("purchases"), *row.id, row.createdOn);
        if (!sent || !sent->value(sentBodyName).isObject()) {
            return std::nullopt;
        }
        return sent->value(sentBodyName).toObject();
    }
    // Whether the row as it went would go with that body now (its supplier and products named by the
    // same server ids).
    static bool sameBodyNow(const QJsonObject& went, const Purchase& sent) {
        try {
            return serverBody(sent) == went;
        } catch (const std::exception&) {
            return false; // its supplier is gone: the update says so
        }
    }
    static QJsonObject serverBody(const Purchase& purchase) {
        const LocalPurchaseService::ServerIds ids = purchaseStore().serverIdsFor(purchase);
        if (const std::optional<QString> reason = waitReason(ids)) {
            throw AppError(*reason);
        }
        return purchase.toServerJson(ids.supplier, ids.products);
    }
    // Why a purchase cannot go yet: the server would not know its supplier or a line's product.
    static std::optional<QString> waitReason(const LocalPurchaseService::ServerIds& ids) {
        if (ids.supplierPending) {
            return QStringLiteral("its supplier has not reached the server yet");
        }
        if (ids.productsPending) {
            return QStringLiteral("a product of its lines has not reached the server yet");
        }
        return std::nullopt;
    }

    const PurchaseProvider::SupplierPush* _supplierPush;
    const PurchaseProvider::SupplierLoad* _supplierLoad;
    const StockChangePushes* _stockPushes;
};
} // namespace

PurchaseProvider::PurchaseProvider(QObject* parent)
    : SearchableListState(parent)
    , _rows(new PurchaseRows(&_supplierPush, &_supplierLoad, &_stockPushes, this)) {
    connect(_rows, &SyncedListBase::rowsReplaced, this, &PurchaseProvider::applyFilters);
    connect(_rows, &SyncedListBase::rowPatched, this, &PurchaseProvider::applyFilters);
    connect(_rows, &SyncedListBase::changed, this, &PurchaseProvider::changed);
}

void PurchaseProvider::init() {
    purchaseStore().init();
}

QString PurchaseProvider::searchKeyOf(const Purchase& purchase) {
    QString key = purchase.supplierName.toLower();
    key += purchaseKeySeparator;
    key += purchase.reference.toLower();
    key += purchaseKeySeparator;
    key += purchase.status.toLower();
    return key;
}

QCoro::Task<void> PurchaseProvider::loadPurchases() {
    QPointer<PurchaseProvider> self(this);
    bool loaded = false;
    loaded = co_await _rows->load();
    if (!self || !loaded) {
        co_return;
    }
    try {
        co_await _rows->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Load purchase error: " + AppError::messageOf(error);
    }
}

void PurchaseProvider::setSearchQuery(const QString& text) {
    keepSearchText(text);
    applyFilters();
}

void PurchaseProvider::setPaymentStatusFilter(const QString& filter) {
    keepFilter(filter);
    applyFilters();
}

void PurchaseProvider::applyFilters() {
    const QList<Purchase>& all = purchases();
    const QString query = searchText().toLower();
    const QString payment = filter();
    const bool anyPayment = payment == QLatin1String("All");
    QList<qsizetype> passing;
    passing.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!anyPayment && all.at(i).paymentStatus != payment) {
            continue;
        }
        if (!query.isEmpty() && !_rows->rows().keyAt(i).contains(query)) {
            continue;
        }
        passing.append(i);
    }
    _filtered = std::move(passing);
    emit changed();
}

QList<Purchase> PurchaseProvider::filteredPurchases() const {
    QList<Purchase> list;
    list.reserve(_filtered.size());
    for (const qsizetype position : _filtered) {
        list.append(purchases().at(position));
    }
    return list;
}

void PurchaseProvider::refreshPurchase(qint64 id) {
    _rows->patch(id);
}

void PurchaseProvider::purchaseSaved(qint64 id) {
    refreshPurchase(id);
    pushBehind();
}

QCoro::Task<void> PurchaseProvider::loadImported() {
    QPointer<PurchaseProvider> self(this);
    bool loaded = false;
    loaded = co_await _rows->load();
    if (self && loaded) {
        pushBehind();
    }
}

void PurchaseProvider::pushBehind() {
    const QString what = QStringLiteral("Purchase sync");
    DetachedTask::start(StockChangePushes::around(_stockPushes, this, [this] { return pushPurchases(); }, what), what);
}

QCoro::Task<void> PurchaseProvider::pushPurchases() {
    co_await _rows->push();
}

QCoro::Task<bool> PurchaseProvider::deletePurchase(qint64 id) {
    return _rows->remove(id);
}

QCoro::Task<CsvImportResult> PurchaseProvider::importPurchasesFromCsv() {
    return CsvImportService::instance().importPurchasesFromCsv();
}

QCoro::Task<SyncReport> PurchaseProvider::syncUnsyncedPurchases() {
    return _rows->push();
}
