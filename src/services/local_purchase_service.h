#pragma once

#include "models/purchase.h"

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <optional>

// The shop's purchases and their lines ("purchases", "purchase_items"). Failures are raised as the
// operation's words followed by the cause ("Get purchases failed: ...").
class LocalPurchaseService {
public:
    static LocalPurchaseService& instance();

    void init();

    QList<Purchase> getAllPurchases(); // newest first, each with its lines
    QList<PurchaseItem> getPurchaseItems(qint64 purchaseId);
    std::optional<Purchase> getPurchaseById(qint64 id);
    // The purchase row alone, unsynced; answers the new id.
    qint64 addPurchase(const Purchase& purchase);
    qint64 addPurchaseItem(const PurchaseItem& item);
    // A received bill as one event, in one database transaction: the purchase (unsynced), each of
    // its lines, and for each line of one unit or more the product's stock raised by its quantity
    // with a "purchase" stock movement. Either all of it is stored or none. A line whose product no
    // longer exists is stored without a stock change. Answers the new purchase id.
    qint64 addPurchaseWithItems(const Purchase& purchase);
    // Rewrites the purchase row, unsynced; the lines and the stock are left as they are.
    int updatePurchase(const Purchase& purchase);
    // Deletes the lines and the purchase together; stock and stock movements are left as they are.
    int deletePurchase(qint64 id);
    QList<Purchase> getUnsyncedPurchases();
    void updateSyncStatus(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);
    // "totalPurchases", "totalAmount", "totalPaid", "totalDue" over all purchases, the amounts added
    // as money.
    QVariantMap getPurchaseStats();
    // The first-run pull: each purchase as a synced row under the server's id (replacing a row with
    // that id or reference), all in one transaction; the lines are not stored. A failing row rolls
    // the whole pull back and the error reaches the caller.
    void insertFullPurchases(const QList<Purchase>& purchases);
    // The server id of every purchase the server has, by local id.
    QHash<qint64, qint64> purchaseServerIdsByLocalId();

private:
    LocalPurchaseService() = default;
};
