#include "providers/stock_movement_push.h"

#include "core/shell/app_error.h"
#include "core/values/value_reader.h"
#include "providers/sync/create_rule.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"
#include "services/server_side_services/remote_stock_movement_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString movementTable = QStringLiteral("stock_movements");

// The rule of a stock movement's create (sent in a batch, its key as the element's "clientKey").
CreateRule movementRule(const StockMovement& movement) {
    return CreateRule(movementTable, movement.id.value_or(0), movement.createdOn);
}

} // namespace

// The server ids a round's movements name, read once for the round.
struct StockMovementServerIds {
    QHash<qint64, qint64> products;
    // The products deleted here that the server had, by the local id of each of their movements.
    QHash<qint64, qint64> deletedProducts;
    QHash<qint64, qint64> purchases;
    QHash<qint64, qint64> returns;

    // The server id of the movement's product: the one kept when the product was deleted here, else
    // the stored product's; nothing while the server does not have it.
    std::optional<qint64> productOf(const StockMovement& movement) const {
        if (const auto kept = deletedProducts.constFind(movement.id.value_or(0));
            kept != deletedProducts.cend()) {
            return *kept;
        }
        const std::optional<qint64> productId =
            ValueReader::lenientOptionalInt(movement.columns.value(QStringLiteral("productId")));
        if (!productId) {
            return std::nullopt;
        }
        const auto found = products.constFind(*productId);
        return found == products.cend() ? std::nullopt : std::optional<qint64>(*found);
    }

    static StockMovementServerIds read() {
        StockMovementServerIds ids;
        ids.products = LocalProductService::instance().productServerIdsByLocalId();
        ids.deletedProducts = LocalProductService::instance().deletedProductServerIdsByMovement();
        LocalPurchaseService::instance().init();
        ids.purchases = LocalPurchaseService::instance().purchaseServerIdsByLocalId();
        LocalSupplierLedgerService::instance().init();
        ids.returns = LocalSupplierLedgerService::instance().returnServerIdsByLocalId();
        return ids;
    }
};

namespace {

// The movement's element of the batch; nothing while its product (or the purchase or return it
// names) is not on the server yet.
std::optional<QJsonObject> movementElement(const StockMovement& movement, const StockMovementServerIds& ids) {
    const QVariantMap& row = movement.columns;
    const std::optional<qint64> productServerId = ids.productOf(movement);
    if (!productServerId) {
        return std::nullopt;
    }
    QString reason = row.value(QStringLiteral("reason")).toString();
    if (ValueReader::isAbsent(row.value(QStringLiteral("reason")))) {
        reason = QStringLiteral("adjustment");
    }
    QJsonValue refId = QJsonValue::Null;
    const std::optional<qint64> localRef =
        ValueReader::lenientOptionalInt(row.value(QStringLiteral("refId")));
    const QHash<qint64, qint64>* references = nullptr;
    if (reason == QLatin1String("purchase")) {
        references = &ids.purchases;
    } else if (reason == QLatin1String("supplier_return")) {
        references = &ids.returns;
    }
    if (references != nullptr && localRef) {
        const auto found = references->constFind(*localRef);
        if (found != references->cend()) {
            refId = *found;
        } else if (references != &ids.purchases ||
                   LocalPurchaseService::instance().getPurchaseById(*localRef)) {
            return std::nullopt; // its purchase or return is not on the server yet
        }
        // A purchase deleted here before it reached the server: the stock moved all the same, and
        // the movement goes naming none.
    }
    const QVariant note = row.value(QStringLiteral("note"));
    return QJsonObject{
        {QStringLiteral("productId"), *productServerId},
        {QStringLiteral("change"), ValueReader::lenientInt(row.value(QStringLiteral("change")))},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("refId"), refId},
        {QStringLiteral("note"),
         ValueReader::isAbsent(note) ? QJsonValue(QJsonValue::Null) : QJsonValue(note.toString())},
        {QStringLiteral("movedAt"), movement.createdOn},
        {QStringLiteral("clientKey"), movementRule(movement).key()}};
}

} // namespace

StockMovementPush::StockMovementPush(QObject* parent)
    : PushedRows<StockMovement>({QStringLiteral("stock_movement"), QStringLiteral("Stock movement"),
                                 QStringLiteral("stock movement"), QStringLiteral("stock movements"),
                                 movementTable},
                                parent) {}

QList<StockMovement> StockMovementPush::readUnsentAfter(qint64 afterId, int limit) {
    if (afterId == 0) {
        _roundIds.reset();
        _waitingForRights.clear(); // a push looks at every unsent movement again
    }
    LocalProductService::instance().init();
    QList<StockMovement> rows;
    for (const RowMap& row : LocalProductService::instance().getUnsyncedStockMovementsAfter(afterId, limit)) {
        rows.append(StockMovement::fromMap(row));
    }
    return rows;
}

std::optional<StockMovement> StockMovementPush::readOne(qint64 id) {
    const std::optional<RowMap> row = LocalProductService::instance().getStockMovementById(id);
    if (!row) {
        return std::nullopt;
    }
    return StockMovement::fromMap(*row);
}

bool StockMovementPush::waits(const StockMovement& row) {
    if (!_permissions || _permissions(QStringLiteral("products"), QStringLiteral("edit"))) {
        return false;
    }
    const std::optional<qint64> productId =
        ValueReader::lenientOptionalInt(row.columns.value(QStringLiteral("productId")));
    if (productId && !_waitingForRights.contains(*productId)) {
        // A movement of a product deleted here is named by the name kept with it: the product's
        // deletion on the server waits for it, and so for the same account.
        QString name;
        if (const std::optional<Product> product = LocalProductService::instance().getProductById(*productId)) {
            name = product->name;
        } else if (const QVariant kept = row.columns.value(QStringLiteral("productName"));
                   !ValueReader::isAbsent(kept)) {
            name = kept.toString();
        }
        if (!name.isEmpty()) {
            qInfo().noquote() << QStringLiteral("Stock movements of product %1 wait for an account that may send them")
                                     .arg(*productId);
            _waitingForRights.insert(*productId, name);
        }
    }
    return true;
}

// A movement is never changed once written.
bool StockMovementPush::markSent(const StockMovement& sent, std::optional<qint64> serverId) {
    LocalProductService::instance().markStockMovementSynced(sent.id.value_or(0), serverId.value_or(0));
    return true;
}

QCoro::Task<void> StockMovementPush::sendRows(QList<StockMovement> rows, QString token, QList<qint64>* sent) {
    QPointer<SyncedListBase> self(this);
    if (!_roundIds) {
        _roundIds = std::make_shared<const StockMovementServerIds>(StockMovementServerIds::read());
    }
    const std::shared_ptr<const StockMovementServerIds> held = _roundIds;
    const StockMovementServerIds& ids = *held;
    QJsonArray movements;
    QList<StockMovement> going;
    std::vector<std::unique_ptr<Flight>> flights;
    for (const StockMovement& row : rows) {
        const std::optional<QJsonObject> element = movementElement(row, ids);
        if (!element) {
            continue;
        }
        movements.append(*element);
        going.append(row);
        flights.push_back(std::make_unique<Flight>(this, *row.id));
    }
    if (going.isEmpty()) {
        co_return;
    }
    StockMovementBatchResult answer;
    std::optional<QString> failure;
    try {
        answer = co_await RemoteStockMovementService::createBatch(movements, token);
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
        // A batch refused as a whole made nothing: each of its rows goes under a new key next.
        QList<CreateRule> rules;
        for (const StockMovement& row : going) {
            rules.append(movementRule(row));
        }
        CreateRule::failedTogether(rules, error);
    }
    if (failure) {
        qWarning().noquote() << "Stock movement sync failed: " + *failure;
        throw PushEnded();
    }
    if (!self) {
        // The holder went while the batch travelled: its rows stay unsent and go again under their
        // keys, which the server answers as it did.
        co_return;
    }
    // Every row the answer stored marked, and its key let go, in one commit: the interface thread waits
    // for the disk once a batch, not twice a row. A commit that fails keeps none of them marked (they go
    // again under the same keys, and the server answers them as before).
    QList<qint64> stored;
    QList<qint64> givenUp;
    {
        NestedTransaction unit(DatabaseService::db());
        const qsizetype pairs = std::min(answer.indexes.size(), answer.ids.size());
        QList<bool> taken(going.size(), false);
        for (qsizetype i = 0; i < pairs; ++i) {
            const qint64 position = answer.indexes.at(i);
            if (position >= 0 && position < going.size()) {
                const StockMovement& row = going.at(position);
                markSent(row, answer.ids.at(i));
                movementRule(row).confirmed();
                stored.append(*row.id);
                taken[position] = true;
            }
        }
        // A movement of a product deleted here that a whole answer left out: the server no longer has
        // the product either (it takes a movement of every product it has), so the movement can never
        // go. It is given up, as its product was. An answer without both lists, or with lists of two
        // lengths, says nothing of what it left out: those movements stay unsent.
        for (qsizetype position = 0; answer.whole && position < going.size(); ++position) {
            const StockMovement& row = going.at(position);
            if (!taken.at(position) && ids.deletedProducts.contains(*row.id)) {
                LocalProductService::instance().dropStockMovement(*row.id);
                movementRule(row).confirmed();
                givenUp.append(*row.id);
            }
        }
        unit.commit();
    }
    for (const qint64 id : givenUp) {
        qWarning().noquote() << QStringLiteral(
                                    "Stock movement %1 given up: its product was deleted here and the "
                                    "server no longer has it")
                                    .arg(id);
    }
    sent->append(stored);
    qInfo().noquote() << "Stock movements synced: " + QString::number(answer.indexes.size()) + "/" +
                             QString::number(going.size());
}

QCoro::Task<QJsonObject> StockMovementPush::createOnServer(StockMovement row, QString token) {
    Q_UNUSED(token);
    throw AppError(QStringLiteral("Stock movement %1 goes only in a batch").arg(row.id.value_or(0)));
}
