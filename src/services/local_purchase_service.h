#pragma once

#include "models/purchase.h"

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <optional>

namespace SQLite {
class Database;
}

// The shop's purchases and their lines ("purchases", "purchase_items"). Failures are raised as the
// operation's words followed by the cause ("Get purchases failed: ...").
class LocalPurchaseService {
public:
    static LocalPurchaseService& instance();

    void init();

    // Newest first, each with its lines in the order they were stored. The purchases and then the
    // lines are read each in one statement where that holds up no write, else in slices of their
    // tables (a commit elsewhere waits for one slice at most).
    QList<Purchase> getAllPurchases();
    // The same on the connection given (the database reader's): touches nothing else.
    QList<Purchase> readAllPurchases(SQLite::Database& db);
    // The purchases of one supplier (by its local id), newest first, each with its lines; only
    // those purchases' lines are read.
    QList<Purchase> getPurchasesOfSupplier(qint64 supplierId);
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
    // An edited bill as one event, in one database transaction: the purchase row rewritten from the
    // record (unsynced), its stored lines replaced by the record's, and each product's stock moved by
    // the difference between the quantities of the new lines and of the old ones, with a "purchase"
    // stock movement per product. The row keeps its server id, its creation time and the amount paid
    // as stored; the due amount becomes the new total less that amount (below 0 when more was paid)
    // and the payment status follows them (Purchase::paymentStatusFor). An edit that would take off
    // more of a product than its stock holds is refused and changes nothing, as does any failure. A
    // bill that has no lines stored here (pulled from the server, its stock counted there) moves no
    // stock when it is given its lines; its later edits move it by the difference.
    // Raises "Update purchase failed: " and the cause.
    void updatePurchaseWithItems(const Purchase& purchase);
    // Deletes the lines and the purchase together; stock and stock movements are left as they are.
    int deletePurchase(qint64 id);
    // In id order, each with its lines.
    QList<Purchase> getUnsyncedPurchases();
    int countUnsyncedPurchases();
    int countPurchases();
    void updateSyncStatus(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);

    enum class SyncMark { synced, changed, gone };
    // The server confirmed the purchase as it was sent (its row and its lines): when the row and its
    // lines still hold exactly that, it is marked synced together with the server id (when one is
    // given) and synced is answered. A purchase changed meanwhile keeps its unsynced mark and only
    // takes the server id (changed); a deleted one answers gone. Raises "Update sync status failed: ".
    SyncMark markSyncedIfUnchanged(const Purchase& sent, std::optional<qint64> serverId = std::nullopt);

    // The server ids that the server body of a purchase names instead of local ids.
    struct ServerIds {
        // The supplier's server id (for a bill pulled before its supplier arrived, the one the server
        // gave); nothing when the supplier has none or no longer exists.
        std::optional<qint64> supplier;
        // Whether the supplier exists here but has no server id yet: the purchase waits for it.
        bool supplierPending = false;
        // Local product id to server id, for the products of the stored lines that have one.
        QHash<qint64, qint64> products;
        // Whether a line's product exists here but has no server id yet: the purchase waits for it,
        // as an order waits for its products (a product deleted since names none and waits for nothing).
        bool productsPending = false;
    };
    // Raises "Get purchase failed: " and the cause.
    ServerIds serverIdsFor(const Purchase& purchase);

    // The reference a new purchase is offered (PurchaseReferences): "PUR-" and the highest number
    // that a stored reference of that form carries, plus one ("PUR-00000001" when none does).
    // Raises "Get purchase count failed: " and the cause.
    QString nextReference();
    // Gives each of these purchases that has no reference (stored so by an earlier build's CSV
    // import; the server refuses a purchase without one) the reference a new purchase gets, and lets
    // go of the server's refusal kept for it, all in one transaction. Answers how many got one.
    // Raises "Update purchase failed: " and the cause.
    int giveMissingReferences(const QList<qint64>& ids);

    // "totalPurchases", "totalAmount", "totalPaid", "totalDue" over all purchases, the amounts added
    // as money.
    QVariantMap getPurchaseStats();
    // The first-run pull: each purchase as a synced row under the server's id (replacing a row with
    // that id or reference), all in one transaction; the lines are not stored. A bill that names its
    // supplier by the server's id (supplierServerId) goes under the supplier stored here with that id,
    // or waits for it (BillSuppliers). A failing row rolls the whole pull back and the error reaches
    // the caller.
    void insertFullPurchases(const QList<Purchase>& purchases);
    // The server id of every purchase the server has, by local id.
    QHash<qint64, qint64> purchaseServerIdsByLocalId();

private:
    LocalPurchaseService() = default;
};
