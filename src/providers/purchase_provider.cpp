#include "providers/purchase_provider.h"

#include "core/app_error.h"
#include "providers/synced_rows.h"
#include "services/idempotency_key.h"
#include "services/local_pending_delete_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "services/server_side_services/remote_purchase_service.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

namespace {
const QChar purchaseKeySeparator(0x1F);

LocalPurchaseService& purchaseStore() {
    return LocalPurchaseService::instance();
}

QCoro::Task<void> deletePurchaseOnServer(qint64 serverId, QString token) {
    co_await RemotePurchaseService::deletePurchase(serverId, token);
}

// The pulled purchases that may be stored: those whose deletion is not queued here, each under the
// local id of its supplier (0 when the supplier is not known here yet).
QList<Purchase> pulledPurchasesToKeep(const QJsonArray& answer) {
    const QSet<qint64> deleted = SyncedRows::queuedDeletions(QString::fromLatin1(PurchaseProvider::entity));
    QHash<qint64, qint64> supplierIds;
    for (const Supplier& supplier : LocalSupplierService::instance().getAllSuppliers()) {
        if (supplier.serverId && supplier.id) {
            supplierIds.insert(*supplier.serverId, *supplier.id);
        }
    }
    QList<Purchase> kept;
    for (const QJsonValue& element : answer) {
        Purchase purchase = Purchase::fromMap(element.toObject().toVariantMap());
        purchase.serverId = purchase.id;
        purchase.isSynced = 1;
        if (purchase.serverId && deleted.contains(*purchase.serverId)) {
            continue;
        }
        purchase.supplierId = supplierIds.value(purchase.supplierId, 0);
        kept.append(purchase);
    }
    return kept;
}
} // namespace

PurchaseProvider::PurchaseProvider(QObject* parent)
    : SearchableListState(parent) {}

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
    _isLoading = true;
    _errorMessage.reset();
    emit changed();
    try {
        QList<Purchase> list = purchaseStore().getAllPurchases();
        if (list.isEmpty()) {
            const std::optional<QString> token = co_await SyncedRows::tokenWhenOnline();
            if (!self) {
                co_return;
            }
            if (token) {
                const QJsonArray answer = co_await RemotePurchaseService::getPurchases(*token);
                if (!self) {
                    co_return;
                }
                purchaseStore().insertFullPurchases(pulledPurchasesToKeep(answer));
                list = purchaseStore().getAllPurchases();
            }
        }
        QStringList keys;
        keys.reserve(list.size());
        for (const Purchase& purchase : list) {
            keys.append(searchKeyOf(purchase));
        }
        _purchases = std::move(list);
        _searchKeys = std::move(keys);
        applyFilters();
        co_await syncUnsyncedPurchases();
        if (!self) {
            co_return;
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        const QString text = AppError::messageOf(error);
        _errorMessage = QStringLiteral("Failed to load purchases: ") + text;
        qWarning().noquote() << "❌ LOAD PURCHASE ERROR: " + text;
    }
    _isLoading = false;
    emit changed();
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
    const QString query = searchText().toLower();
    const QString payment = filter();
    const bool anyPayment = payment == QLatin1String("All");
    QList<qsizetype> passing;
    passing.reserve(_purchases.size());
    for (qsizetype i = 0; i < _purchases.size(); ++i) {
        if (!anyPayment && _purchases.at(i).paymentStatus != payment) {
            continue;
        }
        if (!query.isEmpty() && !_searchKeys.at(i).contains(query)) {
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
        list.append(_purchases.at(position));
    }
    return list;
}

void PurchaseProvider::refreshPurchase(qint64 id) {
    std::optional<Purchase> stored;
    try {
        stored = purchaseStore().getPurchaseById(id);
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to load purchases: ") + AppError::messageOf(error);
        emit changed();
        return;
    }
    qsizetype position = -1;
    for (qsizetype i = 0; i < _purchases.size(); ++i) {
        if (_purchases.at(i).id == id) {
            position = i;
            break;
        }
    }
    if (!stored) {
        if (position >= 0) {
            _purchases.removeAt(position);
            _searchKeys.removeAt(position);
        }
    } else if (position >= 0) {
        _purchases[position] = *stored;
        _searchKeys[position] = searchKeyOf(*stored);
    } else {
        _purchases.prepend(*stored);
        _searchKeys.prepend(searchKeyOf(*stored));
    }
    applyFilters();
}

void PurchaseProvider::patchSynced(qint64 id, std::optional<qint64> serverId) {
    for (Purchase& purchase : _purchases) {
        if (purchase.id == id) {
            purchase.isSynced = 1;
            if (serverId) {
                purchase.serverId = serverId;
            }
            return;
        }
    }
}

QCoro::Task<bool> PurchaseProvider::deletePurchase(qint64 id) {
    QPointer<PurchaseProvider> self(this);
    _errorMessage.reset();
    emit changed();
    const std::optional<QString> failure = co_await SyncedRows::deleteRow(
        this, QString::fromLatin1(entity),
        [id]() -> std::optional<qint64> {
            const std::optional<Purchase> stored = purchaseStore().getPurchaseById(id);
            return stored ? stored->serverId : std::nullopt;
        },
        &deletePurchaseOnServer, [id] { purchaseStore().deletePurchase(id); });
    if (!self) {
        co_return true;
    }
    if (failure) {
        _errorMessage = QStringLiteral("Failed to delete purchase: ") + *failure;
        emit changed();
        co_return false;
    }
    refreshPurchase(id);
    co_return true;
}

QCoro::Task<SyncReport> PurchaseProvider::syncUnsyncedPurchases() {
    QPointer<PurchaseProvider> self(this);
    // A caller that joins the running push leaves telling the screens to the one that runs it.
    const bool joining = _push.isRunning();
    std::exception_ptr failure;
    SyncReport report;
    try {
        report = co_await SyncedRows::pushOnce(this, _push, [this] { return pushUnsynced(); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && !joining) {
        emit changed();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return report;
}

QCoro::Task<SyncReport> PurchaseProvider::pushUnsynced() {
    QPointer<PurchaseProvider> self(this);
    SyncReport report;
    const std::optional<QString> token = co_await SyncedRows::tokenWhenOnline();
    if (!self) {
        co_return report;
    }
    if (!token) {
        report.pending = purchaseStore().countUnsyncedPurchases();
        co_return report;
    }
    report.online = true;
    bool supplierPushed = false;
    for (const Purchase& purchase : purchaseStore().getUnsyncedPurchases()) {
        co_await sendPurchase(purchase, *token, &supplierPushed);
        if (!self) {
            co_return report;
        }
    }
    qInfo().noquote() << "✅ PURCHASE SYNC COMPLETE";
    report.pending = purchaseStore().countUnsyncedPurchases();
    co_return report;
}

QCoro::Task<bool> PurchaseProvider::sendPurchase(Purchase purchase, QString token, bool* supplierPushed) {
    QPointer<PurchaseProvider> self(this);
    try {
        LocalPurchaseService::ServerIds ids = purchaseStore().serverIdsFor(purchase);
        if (ids.supplierPending && !*supplierPushed && _supplierPush) {
            // The supplier typed in with the bill goes first, with every other supplier still unsent.
            *supplierPushed = true;
            co_await _supplierPush();
            if (!self) {
                co_return false;
            }
            ids = purchaseStore().serverIdsFor(purchase);
        }
        if (ids.supplierPending) {
            throw AppError(QStringLiteral("its supplier has not reached the server yet"));
        }
        const QJsonObject body = purchase.toServerJson(ids.supplier, ids.products);
        std::optional<qint64> serverId;
        if (!purchase.serverId) {
            const QString key = IdempotencyKey::forRow(QStringLiteral("purchases"), purchase.id, purchase.createdOn);
            const QJsonObject answer = co_await RemotePurchaseService::createPurchase(body, token, key);
            if (!self) {
                co_return false;
            }
            serverId = SyncedRows::createdServerId(answer);
        } else {
            co_await RemotePurchaseService::updatePurchase(*purchase.serverId, body, token);
            if (!self) {
                co_return false;
            }
        }
        const LocalPurchaseService::SyncMark mark = purchaseStore().markSyncedIfUnchanged(purchase, serverId);
        if (mark == LocalPurchaseService::SyncMark::gone && serverId) {
            // Deleted here while the server was creating it: the server's copy goes too.
            LocalPendingDeleteService::instance().add(QString::fromLatin1(entity), *serverId);
        } else if (mark == LocalPurchaseService::SyncMark::synced) {
            patchSynced(*purchase.id, serverId);
        }
        co_return mark == LocalPurchaseService::SyncMark::synced;
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Sync failed for " + purchase.reference + ": " + AppError::messageOf(error);
    }
    co_return false;
}
