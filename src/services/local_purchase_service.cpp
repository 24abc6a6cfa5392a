/*
 * Stores purchase bills and their lines in the local database and moves product stock when a bill
 * is entered or edited with its lines. Reads turn rows into Purchase objects by fixed column
 * positions, then hand each line to its bill by looking up the bill's place in the list.
 * Operations that write several rows run in one NestedTransaction and commit as their last step,
 * so an error raised midway never reaches the commit. Bills written by local edits go through
 * SyncedTable as unsent, and markSyncedIfUnchanged clears that mark only when the stored bill
 * still equals the one that was sent.
 */
#include "services/local_purchase_service.h"

#include "core/values/iso_date_time.h"
#include "core/values/money.h"
#include "services/bill_suppliers.h"
#include "services/database/column_reader.h"
#include "services/database/database_service.h"
#include "services/database/money_totals.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/synced_table.h"
#include "services/idempotency_key.h"
#include "services/product_server_ids.h"
#include "services/purchase_references.h"
#include "services/store_errors.h"

#include <QMap>
#include <algorithm>
#include <limits>
#include <vector>
#include <SQLiteCpp/Database.h>

namespace {

// Local inserts and edits go through this table object so that the row counts as unsent.
// insertFullPurchases goes past it with SqlRows::insert, because its rows must be stored as
// synced.
const SyncedTable purchases(QStringLiteral("purchases"));
const QString purchaseItems = QStringLiteral("purchase_items");

// The columns of a purchase and of a line, in the order the readers below take them.
const QString purchaseColumns = QStringLiteral(
    "id, serverId, supplierId, supplierName, purchaseDate, reference, orderTax, discount, shipping, status, "
    "paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, status_, createdOn, isSynced, "
    "supplierServerId");
// The purchaseId must stay at position 1: the passes over many lines read it there to find the
// owning bill before they read the rest of the row.
const QString lineColumns = QStringLiteral("id, purchaseId, productId, productName, quantity, purchasePrice, "
                                           "discount, taxPercentage, taxAmount, unitCost, totalCost");

// The numbers are positions in purchaseColumns, so a column added or moved there has to move here
// too, and in createdOnColumn further down. The items are left empty for the caller to fill.
Purchase readPurchase(ColumnReader& row) {
    Purchase purchase;
    purchase.id = row.optionalInteger(0);
    purchase.serverId = row.optionalInteger(1);
    purchase.supplierId = row.integer(2);
    purchase.supplierName = row.text(3);
    purchase.purchaseDate = row.momentText(4);
    purchase.reference = row.text(5);
    purchase.orderTax = row.money(6);
    purchase.discount = row.money(7);
    purchase.shipping = row.money(8);
    purchase.status = row.text(9, QStringLiteral("Pending"));
    purchase.paymentStatus = row.text(10, QStringLiteral("Unpaid"));
    purchase.description = row.optionalText(11);
    purchase.subtotal = row.money(12);
    purchase.totalAmount = row.money(13);
    purchase.paidAmount = row.money(14);
    purchase.dueAmount = row.money(15);
    // Only the integer 1 is true; a missing flag counts as 0.
    purchase.status_ = row.integer(16) == 1;
    purchase.createdOn = row.momentText(17);
    purchase.isSynced = static_cast<int>(row.integer(18));
    purchase.supplierServerId = row.optionalInteger(19);
    return purchase;
}

// The numbers are positions in lineColumns. Amounts are read as money, while the tax percentage is
// a plain real number.
PurchaseItem readLine(ColumnReader& row) {
    PurchaseItem item;
    item.id = row.optionalInteger(0);
    item.purchaseId = row.optionalInteger(1);
    item.productId = row.integer(2);
    item.productName = row.text(3);
    item.quantity = static_cast<int>(row.integer(4));
    item.purchasePrice = row.money(5);
    item.discount = row.money(6);
    item.taxPercentage = row.real(7);
    item.taxAmount = row.money(8);
    item.unitCost = row.money(9);
    item.totalCost = row.money(10);
    return item;
}

// Reads the lines of one bill without touching those of others. An id without lines, or without a
// bill, gives an empty list.
QList<PurchaseItem> linesOf(SQLite::Database& db, qint64 purchaseId) {
    ColumnReader row(db, QStringLiteral("SELECT %1 FROM purchase_items WHERE purchaseId = ? ORDER BY id").arg(lineColumns),
                     {purchaseId});
    QList<PurchaseItem> lines;
    while (row.next()) {
        lines.append(readLine(row));
    }
    return lines;
}

// Where each purchase of a list stands, by id: a table indexed by id when the ids lie close together
// (as row ids do), else a hash.
class PurchasePositions {
public:
    // The ids of the list's purchases, by position.
    template <typename IdAt> PurchasePositions(qsizetype count, IdAt idAt) {
        // The limits start reversed so that the first id sets both. The list must hold at least
        // one purchase, since the subtraction below would overflow on these starting values; both
        // users return early for an empty list.
        qint64 low = std::numeric_limits<qint64>::max();
        qint64 high = std::numeric_limits<qint64>::min();
        for (qsizetype i = 0; i < count; ++i) {
            low = std::min(low, idAt(i));
            high = std::max(high, idAt(i));
        }
        // The table's size is bounded by the number of bills, not by how large the ids are. For
        // 100 bills the bound is 1424: ids from 1 to 1424 span 1423 and get a table, ids from 1 to
        // 1425 span 1424 and get the hash. Gaps between ids hold -1.
        if (high - low < 4 * static_cast<qint64>(count) + 1024) {
            _low = low;
            _table.assign(static_cast<size_t>(high - low + 1), -1);
            for (qsizetype i = 0; i < count; ++i) {
                _table[static_cast<size_t>(idAt(i) - low)] = i;
            }
            return;
        }
        _hash.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            _hash.insert(idAt(i), i);
        }
    }

    // -1 when no purchase of the list has the id.
    qsizetype find(qint64 id) const {
        // The constructor fills just one of the two structures, so an empty hash means the table
        // is in use. With ids 10 to 15 the table has 6 entries: id 9 gives offset -1 and id 16
        // gives offset 6, both outside, while a missing id 12 finds the -1 stored in its gap.
        if (_hash.isEmpty()) {
            const qint64 offset = id - _low;
            return offset < 0 || offset >= static_cast<qint64>(_table.size()) ? -1 : _table[static_cast<size_t>(offset)];
        }
        return _hash.value(id, -1);
    }

private:
    // The id that stands at index 0 of the table; it has no part in lookups through the hash.
    qint64 _low = 0;
    std::vector<qsizetype> _table;
    QHash<qint64, qsizetype> _hash;
};

// The purchases of the query (which selects purchaseColumns), each with its stored lines. With
// linesOfWhere, only the lines of the purchases that it selects (by the same arguments) are read,
// through the lines' purchase index; otherwise every line in one pass.
QList<Purchase> purchasesWithLines(SQLite::Database& db, const QString& where, const QVariantList& arguments,
                                   const QString& order, const QString& linesOfWhere = QString()) {
    // The list grows as the bills are read: counting them first would be a statement of its own.
    QList<Purchase> list;
    {
        // The where and order parts are pasted into the statement as text, so values belong in the
        // arguments. The enclosing block ends this reader before the one for the lines is opened.
        ColumnReader row(db, QStringLiteral("SELECT %1 FROM purchases %2 ORDER BY %3").arg(purchaseColumns, where, order),
                         arguments);
        while (row.next()) {
            list.append(readPurchase(row));
        }
    }
    if (list.isEmpty()) {
        return list;
    }
    // A single bill gets its lines by its own query, whether or not linesOfWhere is given. Lookups
    // by id end up here and so avoid the pass over the whole line table.
    if (list.size() == 1) {
        list.first().items = linesOf(db, *list.first().id);
        return list;
    }
    // The lines in one pass, handed to their purchase. The lines of one bill are stored together, so
    // the purchase of the line before is tried first.
    const PurchasePositions positions(list.size(), [&list](qsizetype i) { return *list.at(i).id; });
    // With linesOfWhere the same condition stands in the subselect and needs the arguments bound a
    // second time; without it the statement has no placeholder, so none may be passed. Ordering by
    // purchaseId keeps the lines of a bill next to each other, which makes the check against the
    // previous line pay off.
    ColumnReader row(db, linesOfWhere.isEmpty()
                             ? QStringLiteral("SELECT %1 FROM purchase_items ORDER BY id").arg(lineColumns)
                             : QStringLiteral("SELECT %1 FROM purchase_items WHERE purchaseId IN (SELECT id FROM "
                                              "purchases %2) ORDER BY purchaseId, id")
                                   .arg(lineColumns, linesOfWhere),
                     linesOfWhere.isEmpty() ? QVariantList() : arguments);
    // Starts empty, so the first line always differs from it and is looked up, whatever its
    // purchaseId.
    std::optional<qint64> lastPurchase;
    // Points into the list, which is safe to hold across rows only because nothing is added to the
    // list during this loop.
    Purchase* owner = nullptr;
    while (row.next()) {
        const qint64 purchaseId = row.integer(1);
        if (purchaseId != lastPurchase) {
            lastPurchase = purchaseId;
            const qsizetype position = positions.find(purchaseId);
            // In the pass over all lines, many may belong to bills outside the list. Their id is
            // remembered as well, so a run of such lines costs one lookup and is then skipped.
            owner = position < 0 ? nullptr : &list[position];
            // A bill whose lines come in several separate runs is met here more than once; room is
            // reserved only while it has no lines yet.
            if (owner != nullptr && owner->items.isEmpty()) {
                // Room for a usual bill's lines at once.
                owner->items.reserve(4);
            }
        }
        if (owner != nullptr) {
            owner->items.append(readLine(row));
        }
    }
    return list;
}

// Every purchase with its lines, the table and the lines each read in one statement where that holds
// up no write, else in slices (TableSlices::forEachRange), newest createdOn first as "ORDER BY
// createdOn DESC" gives them. A line whose purchase was not read (stored after the purchases' pass)
// is left out.
QList<Purchase> slicedPurchasesWithLines(SQLite::Database& db) {
    // The position of createdOn in purchaseColumns, counted from 0. It must follow any change to
    // that list, or the bills would be sorted by another column.
    constexpr int createdOnColumn = 17;
    // Each bill comes with the key it will be sorted by, and stays in reading order until its
    // lines have been handed over.
    std::vector<std::pair<OrderedSlices::Key, Purchase>> read = OrderedSlices::readByPosition<Purchase>(
        db, QStringLiteral("purchases"), purchaseColumns, createdOnColumn, &readPurchase);
    if (read.empty()) {
        return {};
    }
    const PurchasePositions positions(static_cast<qsizetype>(read.size()), [&read](qsizetype i) {
        return *read[static_cast<size_t>(i)].second.id;
    });
    // The range leaves out its lower end and includes its upper one, so ranges that follow each
    // other share no row: with (0, 1000] and (1000, 2000], row 1000 is read once, in the first.
    const QString linesSql =
        QStringLiteral("SELECT %1 FROM purchase_items WHERE rowid > ? AND rowid <= ? ORDER BY rowid")
            .arg(lineColumns);
    TableSlices::forEachRange(
        db, purchaseItems, TableSlices::defaultSpan,
        [&db, &read, &positions, &linesSql](const QVariant& after, const QVariant& last) {
            ColumnReader row(db, linesSql, {after, last});
            // This state begins anew with each range. A bill whose lines fall on both sides of a
            // boundary is looked up again, and its later lines are appended to the same items.
            std::optional<qint64> lastPurchase;
            Purchase* owner = nullptr;
            while (row.next()) {
                const qint64 purchaseId = row.integer(1);
                if (purchaseId != lastPurchase) {
                    lastPurchase = purchaseId;
                    const qsizetype position = positions.find(purchaseId);
                    owner = position < 0 ? nullptr : &read[static_cast<size_t>(position)].second;
                }
                if (owner != nullptr) {
                    owner->items.append(readLine(row));
                }
            }
        });
    // Sorting has to wait until the last line is placed: the positions and the owner pointers
    // refer to places in the unsorted vector.
    return OrderedSlices::sorted(std::move(read), true);
}

// Without an id the column is left out, so that the table assigns one; a given id is stored as it
// is. Only the bill's own row is written, not its items. Answers the row's id.
qint64 insertPurchaseRow(const Purchase& purchase) {
    RowMap row = purchase.toMap();
    if (!purchase.id) {
        row.remove(QStringLiteral("id"));
    }
    return purchases.insertUnsent(row);
}

// Follows the same id rule as insertPurchaseRow. It moves no stock and leaves the bill's sync mark
// alone, so callers that need either must do it themselves.
qint64 insertItemRow(SQLite::Database& db, const PurchaseItem& item) {
    RowMap row = item.toMap();
    if (!item.id) {
        row.remove(QStringLiteral("id"));
    }
    return SqlRows::insert(db, purchaseItems, row);
}

// Writes the lines of a stored purchase, in their order, under its id.
void insertLines(SQLite::Database& db, qint64 purchaseId, const QList<PurchaseItem>& lines) {
    // Each line is copied because its ids are changed. Dropping the old id gives the line a new
    // row, even when it came from a bill that was stored before.
    for (PurchaseItem item : lines) {
        item.id.reset();
        item.purchaseId = purchaseId;
        insertItemRow(db, item);
    }
}

// Moves a product's stock by the change and writes its "purchase" movement; a product that no
// longer exists is left alone. A change that takes off more than the stock holds raises.
void moveStock(SQLite::Database& db, qint64 productId, qint64 change, qint64 purchaseId, const QString& note) {
    // A product whose total did not change gets no movement and is not marked as unsynced.
    if (change == 0) {
        return;
    }
    // Test and change are one statement, so no stock level is read first and written back later.
    // From a stock of 5, a change of -3 leaves 2 and passes; -7 would leave -2, so no row is
    // changed. A positive change passes whatever the stock is.
    const int moved = SqlRows::execute(
        db,
        QStringLiteral("UPDATE products SET quantity = quantity + ?, isSynced = 0 "
                       "WHERE id = ? AND (? > 0 OR quantity + ? >= 0)"),
        {change, productId, change, change});
    if (moved == 0) {
        // No changed row can mean two things, a missing product or too little stock, and this
        // query tells them apart.
        const std::optional<RowMap> product = SqlRows::queryOne(
            db, QStringLiteral("SELECT name, quantity FROM products WHERE id = ?"), {productId});
        if (!product) {
            return;
        }
        // The change is negative here, so it is turned round for the message: a change of -7 reads
        // as "the 7 this edit takes off". Raising here also keeps the caller from reaching its
        // commit.
        throw AppError(QStringLiteral("the stock of %1 is %2, fewer than the %3 this edit takes off")
                           .arg(product->value(QStringLiteral("name")).toString())
                           .arg(product->value(QStringLiteral("quantity")).toLongLong())
                           .arg(-change));
    }
    // The refId of the movement is the local id of the purchase, not its server id.
    SqlRows::execute(db,
                     QStringLiteral("INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt) "
                                    "VALUES (?, ?, 'purchase', ?, ?, ?)"),
                     {productId, change, purchaseId, note, IsoDateTime::now()});
}

// What the stock holds of each product because of these lines (lines below one unit add nothing).
QMap<qint64, qint64> quantitiesOf(const QList<PurchaseItem>& lines) {
    // A product may stand on several lines, and its quantities are added up: lines of 2 and 3 give
    // 5. Leaving out quantities of 0 or less matches addPurchaseWithItems, which raises no stock
    // for them, so an edit takes back only what was brought in.
    QMap<qint64, qint64> quantities;
    for (const PurchaseItem& line : lines) {
        if (line.quantity > 0) {
            quantities[line.productId] += line.quantity;
        }
    }
    return quantities;
}

// What a send carries of a purchase: every column but its id, server id and sync mark, and its lines
// without their own ids.
QVariantMap sentPurchaseContent(const Purchase& purchase) {
    // Serves to compare a stored bill with a sent one. The ids of lines are left out because an
    // edit writes all lines as new rows, which would make equal bills look different. The order of
    // the lines does count, since the lists are compared item by item.
    QVariantMap content = purchase.toMap();
    content.remove(QStringLiteral("id"));
    content.remove(QStringLiteral("serverId"));
    content.remove(QStringLiteral("isSynced"));
    QVariantList lines;
    for (const PurchaseItem& item : purchase.items) {
        QVariantMap line = item.toMap();
        line.remove(QStringLiteral("id"));
        line.remove(QStringLiteral("purchaseId"));
        lines.append(line);
    }
    content.insert(QStringLiteral("items"), lines);
    return content;
}
} // namespace

LocalPurchaseService& LocalPurchaseService::instance() {
    static LocalPurchaseService service;
    return service;
}

// Asking for the connection is all that happens here; a database that cannot be opened makes
// itself known at this call instead of at the first read.
void LocalPurchaseService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Purchase> LocalPurchaseService::getAllPurchases() {
    return readAllPurchases(DatabaseService::db());
}

// Bills and lines are both read on the given connection, so a caller may use one other than the
// shared connection that getAllPurchases passes.
QList<Purchase> LocalPurchaseService::readAllPurchases(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get purchases failed: "),
                             [&db] { return slicedPurchasesWithLines(db); });
}

QList<Purchase> LocalPurchaseService::getPurchasesOfSupplier(qint64 supplierId) {
    return StoreErrors::wrap(QStringLiteral("Get purchases failed: "), [supplierId] {
        // Used twice: to select the supplier's bills, and again in the subselect that limits the
        // lines to those bills.
        const QString where = QStringLiteral("WHERE supplierId = ?");
        return purchasesWithLines(DatabaseService::db(), where, {supplierId}, QStringLiteral("createdOn DESC"), where);
    });
}

QList<PurchaseItem> LocalPurchaseService::getPurchaseItems(qint64 purchaseId) {
    return StoreErrors::wrap(QStringLiteral("Get purchase items failed: "),
                             [purchaseId] { return linesOf(DatabaseService::db(), purchaseId); });
}

std::optional<Purchase> LocalPurchaseService::getPurchaseById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get purchase failed: "), [id]() -> std::optional<Purchase> {
        // The id matches at most one row, so the order given here has no effect and the lines come
        // from the single-bill query.
        const QList<Purchase> found =
            purchasesWithLines(DatabaseService::db(), QStringLiteral("WHERE id = ?"), {id}, QStringLiteral("id"));
        if (found.isEmpty()) {
            return std::nullopt;
        }
        return found.first();
    });
}

// Stores the bill's row alone. Its items are not written and no stock moves; addPurchaseWithItems
// does both.
qint64 LocalPurchaseService::addPurchase(const Purchase& purchase) {
    return StoreErrors::wrap(QStringLiteral("Add purchase failed: "),
                             [&purchase] { return insertPurchaseRow(purchase); });
}

// The item must already carry the id of its purchase, as nothing here sets it. Product stock stays
// as it is.
qint64 LocalPurchaseService::addPurchaseItem(const PurchaseItem& item) {
    return StoreErrors::wrap(QStringLiteral("Add purchase item failed: "),
                             [&item] { return insertItemRow(DatabaseService::db(), item); });
}

// Writes the bill first, because its new id goes into each line and each stock movement. Every
// line with a positive quantity then raises its product's stock and gets its own movement, so a
// product on two lines has two movements.
qint64 LocalPurchaseService::addPurchaseWithItems(const Purchase& purchase) {
    return StoreErrors::wrap(QStringLiteral("Add purchase failed: "), [&purchase] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        const qint64 purchaseId = insertPurchaseRow(purchase);
        // Trimming removes the space left at the end when the bill has no reference, which gives
        // just "Purchase".
        const QString note = (QStringLiteral("Purchase ") + purchase.reference).trimmed();
        for (PurchaseItem item : purchase.items) {
            item.id.reset();
            item.purchaseId = purchaseId;
            insertItemRow(db, item);
            // The line is stored all the same, but brings nothing into the stock. quantitiesOf
            // uses the same limit, and the two must agree for later edits to come out right.
            if (item.quantity <= 0) {
                continue;
            }
            const int raised = SqlRows::execute(
                db, QStringLiteral("UPDATE products SET quantity = quantity + ?, isSynced = 0 WHERE id = ?"),
                {item.quantity, item.productId});
            // The product no longer exists: its line stays on the bill, but no movement is written
            // for it.
            if (raised == 0) {
                continue;
            }
            SqlRows::execute(
                db,
                QStringLiteral("INSERT INTO stock_movements (productId, change, reason, refId, note, "
                               "createdAt) VALUES (?, ?, 'purchase', ?, ?, ?)"),
                {item.productId, item.quantity, purchaseId, note, IsoDateTime::now()});
        }
        transaction.commit();
        return purchaseId;
    });
}

// Writes the bill's own row from the record as given, paid and due amounts included, and leaves
// lines and stock alone. Answers the number of rows changed.
int LocalPurchaseService::updatePurchase(const Purchase& purchase) {
    return StoreErrors::wrap(QStringLiteral("Update purchase failed: "), [&purchase] {
        if (!purchase.id) {
            throw AppError(QStringLiteral("the purchase has no id"));
        }
        return purchases.updateUnsent(*purchase.id, purchase.toMap());
    });
}

// Replaces the bill's row and all its lines, then moves the stock by the net difference per
// product, in one transaction. A product whose stock cannot cover a reduction makes the whole edit
// fail.
void LocalPurchaseService::updatePurchaseWithItems(const Purchase& purchase) {
    StoreErrors::wrap(QStringLiteral("Update purchase failed: "), [&purchase] {
        if (!purchase.id) {
            throw AppError(QStringLiteral("the purchase has no id"));
        }
        const qint64 id = *purchase.id;
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        // Read before anything is written, since the old lines are still needed for the stock
        // difference after their rows are deleted.
        const QList<Purchase> found =
            purchasesWithLines(db, QStringLiteral("WHERE id = ?"), {id}, QStringLiteral("id"));
        if (found.isEmpty()) {
            throw AppError(QStringLiteral("the purchase no longer exists"));
        }
        const Purchase& stored = found.first();

        // The server id, the creation time and the paid amount come from the stored bill, so an
        // older copy in the caller's hands cannot overwrite them. The due amount and payment
        // status are worked out again from the new total: a total of 120 with 50 paid leaves 70
        // due.
        Purchase row = purchase;
        row.serverId = stored.serverId;
        row.createdOn = stored.createdOn;
        row.paidAmount = stored.paidAmount;
        row.dueAmount = row.totalAmount - stored.paidAmount;
        row.paymentStatus = Purchase::paymentStatusFor(row.paidAmount, row.dueAmount);
        purchases.updateUnsent(id, row.toMap());

        // Lines are not matched one to one with the old ones; all are removed and written again,
        // so their local ids change with each edit.
        SqlRows::execute(db, QStringLiteral("DELETE FROM purchase_items WHERE purchaseId = ?"), {id});
        insertLines(db, id, purchase.items);

        // A bill without lines stored here (one pulled from the server) brought its goods in with the
        // server's product counts, not through this computer's stock: its first lines are only stored.
        if (stored.items.isEmpty()) {
            // This path returns before the commit at the end, so it needs its own.
            transaction.commit();
            return;
        }
        // Each product's stock follows the difference between what the new lines and the old ones
        // brought in.
        const QMap<qint64, qint64> before = quantitiesOf(stored.items);
        const QMap<qint64, qint64> after = quantitiesOf(purchase.items);
        QMap<qint64, qint64> changes;
        // A product missing on one side counts as 0 there. With 5 of product 7 and 2 of product 8
        // before, and 3 of product 7 and 4 of product 9 after, the changes are -2 for 7, -2 for 8
        // and +4 for 9.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            changes[it.key()] += it.value();
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            changes[it.key()] -= it.value();
        }
        const QString note = (QStringLiteral("Purchase ") + row.reference).trimmed();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            // If this raises for one product, the commit below is not reached, neither for the
            // products already moved nor for the new row and lines.
            moveStock(db, it.key(), it.value(), id, note);
        }
        transaction.commit();
    });
}

// Removes the bill and its lines together. Product stock and the stock movements that the bill
// wrote stay as they are. Answers the number of bills removed, not of lines.
int LocalPurchaseService::deletePurchase(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete purchase failed: "), [id] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        SqlRows::execute(db, QStringLiteral("DELETE FROM purchase_items WHERE purchaseId = ?"), {id});
        const int deleted = purchases.remove(id);
        transaction.commit();
        return deleted;
    });
}

// Gives the bills in the order of their ids. No condition is passed for the lines, so two or more
// unsent bills are filled from one pass over the whole line table, and a single one from its own
// query.
QList<Purchase> LocalPurchaseService::getUnsyncedPurchases() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced purchases failed: "), [] {
        return purchasesWithLines(DatabaseService::db(), QStringLiteral("WHERE isSynced = ?"), {0},
                                  QStringLiteral("id"));
    });
}

int LocalPurchaseService::countPurchases() {
    return StoreErrors::wrap(QStringLiteral("Get purchase count failed: "), [] {
        return static_cast<int>(
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM purchases")));
    });
}

int LocalPurchaseService::countUnsyncedPurchases() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced purchases failed: "), [] {
        return static_cast<int>(
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM purchases WHERE isSynced = 0")));
    });
}

// Marks the bill without looking at its content. After a send during which the bill may have been
// edited, markSyncedIfUnchanged is the one that compares first.
void LocalPurchaseService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] { purchases.markSynced(id); });
}

void LocalPurchaseService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "),
                      [id, serverId] { purchases.setServerId(id, serverId); });
}

// Compares the stored bill with the copy that was sent and marks it synced only when they are
// equal. If a line's quantity went from 2 to 3 during the send, the contents differ, the row is
// not marked, and the answer is changed. The sent copy must hold its lines, as they are part of
// the comparison.
LocalPurchaseService::SyncMark LocalPurchaseService::markSyncedIfUnchanged(const Purchase& sent,
                                                                        std::optional<qint64> serverId) {
    return StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [&sent, serverId] {
        if (!sent.id) {
            throw AppError(QStringLiteral("the purchase has no id"));
        }
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        const QList<Purchase> found =
            purchasesWithLines(db, QStringLiteral("WHERE id = ?"), {*sent.id}, QStringLiteral("id"));
        if (found.isEmpty()) {
            // Nothing has been written at this point, so there is nothing to commit.
            return SyncMark::gone;
        }
        SyncMark mark = SyncMark::synced;
        if (sentPurchaseContent(found.first()) != sentPurchaseContent(sent)) {
            // The server id is kept even though the content differs, so that it is not lost with
            // the answer to this send.
            if (serverId) {
                purchases.setServerId(*sent.id, *serverId);
            }
            mark = SyncMark::changed;
        } else {
            purchases.markSynced(*sent.id, serverId);
        }
        transaction.commit();
        return mark;
    });
}

// Collects the server ids that a bill's supplier and products go by. For the supplier there are
// three outcomes: its id is known, it is pending, or neither is set because no supplier row has
// the bill's supplierId.
LocalPurchaseService::ServerIds LocalPurchaseService::serverIdsFor(const Purchase& purchase) {
    return StoreErrors::wrap(QStringLiteral("Get purchase failed: "), [&purchase] {
        SQLite::Database& db = DatabaseService::db();
        ServerIds ids;
        if (purchase.supplierServerId) {
            // Pulled before its supplier reached this computer: the server knows that supplier.
            ids.supplier = purchase.supplierServerId;
        } else if (const std::optional<RowMap> supplier =
                       SqlRows::queryOne(db, QStringLiteral("SELECT serverId FROM suppliers WHERE id = ?"),
                                         {purchase.supplierId})) {
            const QVariant serverId = supplier->value(QStringLiteral("serverId"));
            if (serverId.isValid()) {
                ids.supplier = serverId.toLongLong();
            } else {
                // The supplier is stored here but has no server id yet.
                ids.supplierPending = true;
            }
        }
        QList<qint64> productIds;
        productIds.reserve(purchase.items.size());
        for (const PurchaseItem& item : purchase.items) {
            productIds.append(item.productId);
        }
        // The products of all lines are looked up in one call, which sorts them into known and
        // pending ones.
        const ProductServerIds products = ProductServerIds::of(db, productIds);
        ids.products = products.known;
        ids.productsPending = products.pending;
        return ids;
    });
}

QString LocalPurchaseService::nextReference() {
    return StoreErrors::wrap(QStringLiteral("Get purchase count failed: "),
                             [] { return PurchaseReferences(DatabaseService::db()).next(); });
}

// Fills in a reference only where the stored one is null or empty, and answers how many were
// given. Ids without a row, or whose bill already has a reference, are passed over; an id listed
// twice is therefore filled once.
int LocalPurchaseService::giveMissingReferences(const QList<qint64>& ids) {
    return StoreErrors::wrap(QStringLiteral("Update purchase failed: "), [&ids] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        std::optional<PurchaseReferences> references;
        int given = 0;
        for (const qint64 id : ids) {
            const std::optional<RowMap> row = SqlRows::queryOne(
                db, QStringLiteral("SELECT id FROM purchases WHERE id = ? AND (reference IS NULL OR reference = '')"),
                {id});
            if (!row) {
                continue;
            }
            // Built only when the first bill needs it, then kept for the whole run, so that
            // successive references come from the same object.
            if (!references) {
                references.emplace(db);
            }
            // Only the reference is written; the bill's sync mark stays as it was.
            SqlRows::execute(db, QStringLiteral("UPDATE purchases SET reference = ? WHERE id = ?"),
                             {references->next(), id});
            // The server refused the purchase without one: what it judged is not what goes now.
            IdempotencyKey::forgetRefusal(purchases.name(), id);
            ++given;
        }
        transaction.commit();
        return given;
    });
}

QVariantMap LocalPurchaseService::getPurchaseStats() {
    return StoreErrors::wrap(QStringLiteral("Get purchase stats failed: "), [] {
        // Each bill's amounts are read as money and added exactly.
        const MoneyTotals totals =
            MoneyTotals::of(DatabaseService::db(),
                            QStringLiteral("SELECT totalAmount, paidAmount, dueAmount FROM purchases"));
        // The sums stand in the order of the selected columns: total, paid, due. They become
        // floating-point numbers only here, after the adding is done.
        return QVariantMap{{QStringLiteral("totalPurchases"), totals.rows},
                           {QStringLiteral("totalAmount"), totals.sums.at(0).toDouble()},
                           {QStringLiteral("totalPaid"), totals.sums.at(1).toDouble()},
                           {QStringLiteral("totalDue"), totals.sums.at(2).toDouble()}};
    });
}

// Stores a list of bills as synced, in one transaction. Their items are not written, so such a
// bill has no lines here until an edit adds some, the case that updatePurchaseWithItems treats
// apart.
void LocalPurchaseService::insertFullPurchases(const QList<Purchase>& list) {
    StoreErrors::wrap({}, [&list] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        for (const Purchase& purchase : list) {
            RowMap row = purchase.toMap();
            if (!purchase.id) {
                row.remove(QStringLiteral("id"));
            }
            // Overrides whatever sync mark the record carries. A stored row that conflicts with
            // the incoming one is replaced by it.
            row.insert(QStringLiteral("isSynced"), 1);
            SqlRows::insert(db, purchases.name(), row, SqlRows::Conflict::Replace);
        }
        // Runs once after the whole list is stored, so that it can take in all the new bills, and
        // before the commit, so that bills and links are kept together.
        BillSuppliers::linkWaitingBills(db);
        transaction.commit();
    });
}

// Bills without a server id are absent from the result, so a caller should test for the key and
// not take a default 0 for an id.
QHash<qint64, qint64> LocalPurchaseService::purchaseServerIdsByLocalId() {
    return StoreErrors::wrap({}, [] {
        QHash<qint64, qint64> ids;
        for (const RowMap& row :
             SqlRows::query(DatabaseService::db(),
                            QStringLiteral("SELECT id, serverId FROM purchases WHERE serverId IS NOT NULL"))) {
            ids.insert(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("serverId")).toLongLong());
        }
        return ids;
    });
}
