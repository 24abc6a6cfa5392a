/*
 * Keeps the products, their stock movements and, in product_sale_bases, a copy of a product as the
 * server held it before its first unsent sale. Sales and stock changes set isSynced to 0, the
 * unsynced readers hand such rows out for sending, and updateSyncStatus and
 * markStockMovementSynced settle them afterwards. Writes that touch more than one row or table run
 * in a NestedTransaction, which rolls back unless commit is reached. The movement methods need the
 * stock_movements table, which init makes sure of.
 */
#include "services/local_product_service.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"
#include "services/database/column_reader.h"
#include "services/database/database_schema.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/prepared_statement.h"
#include "services/database/row_cursor.h"
#include "services/database/statement_cache.h"
#include "services/database/synced_table.h"
#include "services/database/table_slices.h"
#include "services/store_errors.h"

#include <QDebug>
#include <QJsonObject>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
const SyncedTable productsTable(QStringLiteral("products"));
const SyncedTable movementsTable(QStringLiteral("stock_movements"));

// Runs the query as one statement and returns the whole result in memory, whereas readEachProduct
// may go through the table in slices. The callers select * because Product::fromSource builds a
// full product from the row.
QList<Product> readProducts(const QString& sql, const QVariantList& arguments = {}) {
    return RowCursor::readAll<Product>(DatabaseService::db(), sql, arguments, &Product::fromSource);
}

// The products the condition selects, in the table's order: in one statement where that holds up no
// write, else in slices (TableSlices::forEachRow).
void readEachProduct(SQLite::Database& db, const QString& where, const QVariantList& arguments,
                     const std::function<void(Product&&)>& take) {
    TableSlices::Read read;
    read.table = QStringLiteral("products");
    // An empty condition selects the whole table, which is how forEachProduct uses it.
    read.where = where;
    read.arguments = arguments;
    TableSlices::forEachRow(db, read, [&take](const RowCursor& row) { take(Product::fromSource(row)); });
}

// The columns of a product that its update sends, kept as the server holds them (product_sale_bases).
const QString saleBaseColumns = QStringLiteral(
    "serverId, name, sku, category, brand, purchasePrice, salePrice, margin, unit, quantity, description, "
    "discountValue, quantityAlert, productType, status");

// Called when the copy has lost its use: after the product was sent (updateSyncStatus) and when it
// is deleted (deleteProduct). A product without a copy is no error; the statement then deletes
// nothing.
void forgetSaleBase(SQLite::Database& db, qint64 id) {
    SqlRows::execute(db, QStringLiteral("DELETE FROM product_sale_bases WHERE productId = ?"),
                     {QVariant::fromValue<qlonglong>(id)});
}

// The unsent stock movements of a product about to be deleted here: under the product's server id
// when the server has the product (they go there all the same, before its deletion), given up with
// it when the server never had it.
void keepOrDropUnsentMovements(SQLite::Database& db, qint64 productId) {
    // Has to run while the product's row still exists, because the first statement reads the
    // server id and the name from it. With the row already gone both subqueries would give NULL,
    // and the second statement would then delete movements that should have been sent.
    const QVariant product = QVariant::fromValue<qlonglong>(productId);
    SqlRows::execute(
        db,
        QStringLiteral("UPDATE stock_movements SET productServerId = (SELECT serverId FROM products "
                       "WHERE id = ?), productName = (SELECT name FROM products WHERE id = ?) "
                       "WHERE productId = ? AND isSynced = 0 AND productServerId IS NULL"),
        {product, product, product});
    // What still has no productServerId now belongs to a product the server never had. Example: a
    // product with serverId 42 and two unsent movements leaves both rows with productServerId 42,
    // so this matches neither; with serverId NULL the first statement wrote NULL and both rows go.
    // Synced movements are touched by neither statement.
    SqlRows::execute(
        db,
        QStringLiteral(
            "DELETE FROM stock_movements WHERE productId = ? AND isSynced = 0 AND productServerId IS NULL"),
        {product});
}

std::optional<Product> readProduct(const QString& sql, const QVariantList& arguments) {
    return RowCursor::readOne<Product>(DatabaseService::db(), sql, arguments, &Product::fromSource);
}

// The row of a new product as Product::rowValues holds it (in Product::columnNames' order), unsynced,
// bound straight from its fields: an import binds thousands. The store's tests hold it to rowValues.
void bindNewProductRow(PreparedStatement& statement, const Product& product) {
    // A missing value is bound as NULL. For the id, if it is the integer primary key, this makes
    // SQLite assign a new one, which add then reads back with getLastInsertRowid.
    const auto bindOptional = [&statement](int index, const std::optional<qint64>& value) {
        if (value) {
            statement.bindInteger(index, *value);
        } else {
            statement.bindNull(index);
        }
    };
    // SQLite numbers parameters from 1, so index n has to be the nth name in Product::columnNames,
    // from which add builds the INSERT. A column added or moved there needs the same change here,
    // or the values after it land in the wrong columns.
    bindOptional(1, product.id);
    bindOptional(2, product.serverId);
    statement.bindText(3, product.name);
    statement.bindText(4, product.sku);
    statement.bindText(5, product.category);
    statement.bindText(6, product.brand);
    statement.bindReal(7, product.purchasePrice.toDouble());
    statement.bindReal(8, product.salePrice.toDouble());
    statement.bindReal(9, product.finalMargin().toDouble());
    statement.bindText(10, product.unit);
    statement.bindInteger(11, product.quantity);
    statement.bindText(12, product.createdBy);
    // A missing description and a missing discount are stored as empty text and as a default
    // Money, not as NULL, so once stored they can't be told from values that were given that way.
    // The server id and the image path do keep the difference.
    statement.bindText(13, product.description ? QStringView(*product.description) : QStringView(u""));
    statement.bindReal(14, product.discountValue.value_or(Money()).toDouble());
    statement.bindInteger(15, product.quantityAlert);
    statement.bindText(16, product.productType);
    statement.bindInteger(17, product.status);
    if (product.imagePath) {
        statement.bindText(18, *product.imagePath);
    } else {
        statement.bindNull(18);
    }
    statement.bindText(19, ValueReader::lenientDateTimeText(product.createdOn));
    // Fixed at 0 whatever the record says, so the new product is found by getUnsyncedProducts
    // until it is marked as sent.
    statement.bindInteger(20, 0);
}

// The tests of the low and out-of-stock lists, as getLowStockProducts and getOutOfStockProducts ask
// them.
const QString lowStockTest = QStringLiteral("quantity <= quantityAlert AND quantity > 0");
// No row can pass both tests. With quantityAlert 5, the quantities 5 and 1 are low, 0 is out of
// stock and 6 is neither; a negative quantity is on neither list.
const QString outOfStockTest = QStringLiteral("quantity = 0");

// The categories of the low-stock view: each distinct text once, in the order first met.
class StockListCategories {
public:
    explicit StockListCategories(QStringList& list)
        : _list(list) {}

    // The category of the cursor's current row.
    void add(const RowCursor& row) {
        // Text is taken straight from the cell. A category stored as another kind goes through
        // QVariant::toString, so that it too is compared and listed as text.
        const ValueSource::Cell category = row.cell(QStringLiteral("category"));
        const QString name = category.kind == ValueSource::Cell::Kind::Text
                                 ? category.text
                                 : row.value(QStringLiteral("category")).toString();
        // The set answers quickly whether a name was met, while the list keeps the order. The
        // check is needed after a GROUP BY as well, since groups that SQL keeps apart can become
        // the same text here.
        if (!_seen.contains(name)) {
            _seen.insert(name);
            _list.append(name);
        }
    }

private:
    // Not owned: it is the categories list of the StockLists being filled, which has to outlive
    // this object.
    QStringList& _list;
    QSet<QString> _seen;
};

// What the low-stock view shows, in one pass over the table in slices: every row is read, its
// category noted, and those on a list kept.
LocalProductService::StockLists stockListsInSlices(SQLite::Database& db) {
    LocalProductService::StockLists lists;
    StockListCategories categories(lists.categories);
    TableSlices::Read read;
    read.table = QStringLiteral("products");
    // The tests travel as two extra columns, so the same SQL conditions decide here as in
    // stockListsByQueries and the two ways can't drift apart. SQLite gives 1 for a condition that
    // holds, and only that value puts a row on a list.
    read.columns = QStringLiteral("*, (%1) AS stock_low, (%2) AS stock_out").arg(lowStockTest, outOfStockTest);
    TableSlices::forEach(db, read, [&lists, &categories](const RowCursor& row) {
        // Done before the tests, because the categories also cover products that are on neither
        // list.
        categories.add(row);
        if (row.cell(QStringLiteral("stock_low")).integer == 1) {
            lists.low.append(Product::fromSource(row));
        } else if (row.cell(QStringLiteral("stock_out")).integer == 1) {
            lists.out.append(Product::fromSource(row));
        }
    });
    return lists;
}

// The same by three queries: the two lists found along the index of the stock (only their rows are
// read whole), and the categories from the category column alone, each group in the place of its
// first row.
LocalProductService::StockLists stockListsByQueries(SQLite::Database& db) {
    LocalProductService::StockLists lists;
    // "+rowid": sorted after the search, so that the planner still looks the rows up by their stock.
    const auto listOf = [&db](const QString& test) {
        return RowCursor::readAll<Product>(
            db, QStringLiteral("SELECT * FROM products WHERE %1 ORDER BY +rowid").arg(test), {}, &Product::fromSource);
    };
    lists.low = listOf(lowStockTest);
    lists.out = listOf(outOfStockTest);
    StockListCategories categories(lists.categories);
    // MIN(rowid) is the place of a group's first row. The categories Tea, Milk, Tea in rows 1, 2
    // and 3 make the groups Tea (1) and Milk (2), so Tea comes first.
    RowCursor row(db, QStringLiteral("SELECT category FROM products GROUP BY category ORDER BY MIN(rowid)"));
    while (row.next()) {
        categories.add(row);
    }
    return lists;
}

// The change is signed: positive for stock that came in, negative for stock that left. The
// quantity in products is not touched and no transaction is opened, so a caller that changes both
// has to hold one around them. Columns not named here, isSynced among them, get the table's
// defaults.
void insertMovement(SQLite::Database& database, qint64 productId, qint64 change, const QString& reason,
                    const std::optional<qint64>& refId, const QString& note) {
    SqlRows::execute(
        database,
        QStringLiteral("INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {QVariant::fromValue<qlonglong>(productId), QVariant::fromValue<qlonglong>(change), reason,
         RowValues::orNull(refId), note, IsoDateTime::now()});
}
} // namespace

LocalProductService& LocalProductService::instance() {
    static LocalProductService service;
    return service;
}

void LocalProductService::init() {
    StoreErrors::wrap({}, [] { DatabaseSchema::ensureStockMovementsTable(DatabaseService::db()); });
}

// Holds the whole table in memory at once; a caller that can handle one product at a time does
// better with forEachProduct. Errors carry that method's prefix.
QList<Product> LocalProductService::getAllProducts() {
    QList<Product> products;
    forEachProduct([&products](Product&& product) { products.append(std::move(product)); });
    return products;
}

void LocalProductService::forEachProduct(const std::function<void(Product&&)>& take) {
    StoreErrors::wrap(QStringLiteral("Get all products failed: "),
                      [&take] { readEachProduct(DatabaseService::db(), QString(), {}, take); });
}

// For a caller that brings its own connection; the overload without one reads through
// DatabaseService::db().
void LocalProductService::forEachProduct(SQLite::Database& db, const std::function<void(Product&&)>& take) {
    StoreErrors::wrap(QStringLiteral("Get all products failed: "),
                      [&db, &take] { readEachProduct(db, QString(), {}, take); });
}

void LocalProductService::forEachPickable(SQLite::Database& db,
                                          const std::function<void(ProductPick&&)>& take) {
    StoreErrors::wrap(QStringLiteral("Get all products failed: "), [&db, &take] {
        TableSlices::forEachByPosition(db, QStringLiteral("products"),
                                       QStringLiteral("id, name, sku, quantity, purchasePrice"),
                                       TableSlices::defaultSpan, [&take](ColumnReader& row) {
                                           // The reads go by position: 0 is id, 1 name, 2 sku, 3
                                           // quantity and 4 purchasePrice. The column list above,
                                           // these indexes and the field order of ProductPick have
                                           // to change together.
                                           take(ProductPick{row.optionalInteger(0), row.text(1), row.text(2),
                                                            row.integer(3), row.money(4)});
                                       });
    });
}

QList<Product> LocalProductService::getActiveProducts() {
    QList<Product> products;
    forEachActiveProduct([&products](Product&& product) { products.append(std::move(product)); });
    return products;
}

// A product counts as active when its status is exactly 1; other values, and NULL, fail the
// comparison and are left out.
void LocalProductService::forEachActiveProduct(const std::function<void(Product&&)>& take) {
    StoreErrors::wrap(QStringLiteral("Get active products failed: "), [&take] {
        readEachProduct(DatabaseService::db(), QStringLiteral("status = ?"), {1}, take);
    });
}

void LocalProductService::forEachActiveProduct(SQLite::Database& db,
                                               const std::function<void(Product&&)>& take) {
    StoreErrors::wrap(QStringLiteral("Get active products failed: "),
                      [&db, &take] { readEachProduct(db, QStringLiteral("status = ?"), {1}, take); });
}

std::optional<Product> LocalProductService::getProductById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get product failed: "), [id] {
        return readProduct(QStringLiteral("SELECT * FROM products WHERE id = ?"),
                           {QVariant::fromValue<qlonglong>(id)});
    });
}

std::optional<Product> LocalProductService::getProductBySku(const QString& sku) {
    return StoreErrors::wrap(QStringLiteral("Get product failed: "), [&sku] {
        return readProduct(QStringLiteral("SELECT * FROM products WHERE sku = ? LIMIT 1"), {sku});
    });
}

std::optional<Product> LocalProductService::getProductByBarcodeValue(const QString& barcodeValue) {
    return StoreErrors::wrap(QStringLiteral("Get product failed: "), [&barcodeValue] {
        // The inner query takes the barcode row with the lowest id when several hold the same
        // value. An unknown barcode makes it NULL, and since id = NULL matches no row, the answer
        // is then no product rather than an error.
        return readProduct(QStringLiteral("SELECT * FROM products WHERE id = (SELECT productId FROM "
                                          "generated_barcodes WHERE barcodeValue = ? ORDER BY id LIMIT 1)"),
                           {barcodeValue});
    });
}

bool LocalProductService::skuExists(const QString& sku) {
    return StoreErrors::wrap(QStringLiteral("SKU check failed: "),
                             [&sku] { return productsTable.contains(QStringLiteral("sku"), sku); });
}

QSet<QString> LocalProductService::existingSkus(const QStringList& skus) {
    return StoreErrors::wrap(QStringLiteral("SKU check failed: "), [&skus] {
        QSet<QString> found;
        // In slices, to stay well under the database's limit of bound values.
        constexpr qsizetype slice = 500;
        // With 1200 SKUs the slices start at 0, 500 and 1000, and the last holds 200, since mid
        // stops at the end of the list. An empty list never enters the loop, so a slice has at
        // least one value and the first mark can stand in the SQL text, with the inner loop adding
        // the others from index 1.
        for (qsizetype from = 0; from < skus.size(); from += slice) {
            const QStringList part = skus.mid(from, slice);
            QString sql = QStringLiteral("SELECT sku FROM products WHERE sku IN (?");
            for (qsizetype i = 1; i < part.size(); ++i) {
                sql.append(QLatin1String(", ?"));
            }
            sql.append(QLatin1Char(')'));
            QVariantList arguments;
            arguments.reserve(part.size());
            for (const QString& sku : part) {
                arguments.append(sku);
            }
            for (const RowMap& row : SqlRows::query(DatabaseService::db(), sql, arguments)) {
                found.insert(row.value(QStringLiteral("sku")).toString());
            }
        }
        return found;
    });
}

qint64 LocalProductService::addProduct(const Product& product) {
    // A NewProducts made for a single insert. A caller with many products keeps one such object
    // for all of them, so that the statement is leased once. If the insert throws, the log line is
    // skipped.
    const qint64 id = NewProducts().add(product);
    qInfo().noquote() << "Product added: " + product.name;
    return id;
}

// Holds the leased INSERT statement between calls of add. The lease goes back when the NewProducts
// that owns it is destroyed.
struct LocalProductService::NewProducts::Insert {
    StatementCache::Lease statement;
};

// Defaulted here rather than inside the class, because destroying the held Insert needs its full
// definition, which stands just above.
LocalProductService::NewProducts::NewProducts() = default;
LocalProductService::NewProducts::~NewProducts() = default;

qint64 LocalProductService::NewProducts::add(const Product& product) {
    return StoreErrors::wrap(QStringLiteral("Add product failed: "), [this, &product] {
        // The product's own columns in their order: the same statement for every product.
        static const QString insert = [] {
            // Runs once, on the first add, and the text is shared from then on. Three columns
            // would give three marks: one is written with VALUES and the loop adds two, starting
            // at index 1. The columns come from Product::columnNames, the order that
            // bindNewProductRow relies on.
            const QStringList& columns = Product::columnNames();
            QString sql = QStringLiteral("INSERT INTO products (");
            for (qsizetype i = 0; i < columns.size(); ++i) {
                sql += (i > 0 ? QStringLiteral(", ") : QString()) + SqlRows::identifier(columns.at(i));
            }
            sql += QStringLiteral(") VALUES (?");
            for (qsizetype i = 1; i < columns.size(); ++i) {
                sql += QStringLiteral(", ?");
            }
            return sql + QLatin1Char(')');
        }();
        SQLite::Database& database = DatabaseService::db();
        // Leased on the first add and kept for the life of this object, so an object that adds
        // nothing prepares nothing. The statement stays tied to the connection of that first add,
        // and so the later adds have to run on the same one.
        if (!_insert) {
            _insert.reset(new Insert{StatementCache::prepare(database, insert)});
        }
        PreparedStatement& statement = _insert->statement.statement();
        // Ready again whatever the product before it left behind (a refused row stops the statement
        // where it failed).
        statement.reset();
        bindNewProductRow(statement, product);
        statement.exec();
        // Resets at once so that the finished statement does not stay active between adds. The new
        // id can still be read afterwards, because SQLite keeps the last row id with the
        // connection and not with the statement.
        statement.reset();
        return database.getLastInsertRowid();
    });
}

int LocalProductService::updateProduct(const Product& product) {
    return StoreErrors::wrap(QStringLiteral("Update product failed: "), [&product] {
        // Without an id there is no row to address. The throw happens inside the wrap, so it takes
        // the same way out as a database error.
        if (!product.id) {
            throw AppError(QStringLiteral("the product has no id"));
        }
        // Every column from the record except the server link, which a local edit never changes: the
        // column is simply left out, so the stored value stays.
        QVariantMap row = product.toMap();
        row.remove(QStringLiteral("serverId"));
        return productsTable.updateUnsent(*product.id, row);
    });
}

// Removes the product, its sale copy and those unsent movements that can't be sent any more.
// LocalPendingDeleteService is not called here: telling the server about the deletion is a
// separate step for the caller.
int LocalProductService::deleteProduct(qint64 id) {
    const int deleted = StoreErrors::wrap(QStringLiteral("Delete product failed: "), [id] {
        SQLite::Database& db = DatabaseService::db();
        // One transaction, so that a failure in a later step also brings back the movements that
        // keepOrDropUnsentMovements changed or deleted. That call has to stay ahead of the remove,
        // since it reads the product's row.
        NestedTransaction transaction(db);
        keepOrDropUnsentMovements(db, id);
        const int count = productsTable.remove(id);
        forgetSaleBase(db, id);
        transaction.commit();
        return count;
    });
    qInfo().noquote() << "Product deleted: ID " + QString::number(id);
    return deleted;
}

// Takes a sale off the stock and answers how many rows changed, 0 for an unknown id. No stock
// movement is written; logStockMovement is there for that.
int LocalProductService::decreaseForSale(qint64 id, qint64 quantity) {
    return StoreErrors::wrap(QStringLiteral("Update product failed: "), [id, quantity] {
        SQLite::Database& db = DatabaseService::db();
        // The copy has to come before the update, which changes the quantity and clears isSynced.
        // That flag then protects the copy from later sales. Example: a synced product with
        // quantity 10 has sales of 2 and 3. The first copies 10 and leaves 8 with isSynced 0; the
        // second finds isSynced 0, copies nothing and leaves 5, so the copy still says 10. A
        // product without a server id, or with an unsent change, gets no new copy.
        NestedTransaction transaction(db);
        // The first sale since the product was sent keeps it as the server holds it.
        SqlRows::execute(
            db,
            QStringLiteral("INSERT OR REPLACE INTO product_sale_bases (productId, %1) SELECT id, %1 "
                           "FROM products WHERE id = ? AND isSynced = 1 AND serverId IS NOT NULL")
                .arg(saleBaseColumns),
            {QVariant::fromValue<qlonglong>(id)});
        // MAX with two arguments is SQLite's larger-of-two function: a sale of 5 from a stock of 3
        // gives MAX(-2, 0), which is 0. A sale beyond the stock therefore goes through, whereas
        // decreaseStock refuses it. A NULL quantity counts as 0.
        const int changed = SqlRows::execute(
            db,
            QStringLiteral("UPDATE products SET quantity = MAX(COALESCE(quantity, 0) - ?, 0), isSynced = 0 "
                           "WHERE id = ?"),
            {QVariant::fromValue<qlonglong>(quantity), QVariant::fromValue<qlonglong>(id)});
        transaction.commit();
        return changed;
    });
}

// The product as it stood before its first unsent sale, or nothing when no copy is kept. productId
// is renamed to id so that Product::fromMap finds it. Fields outside saleBaseColumns, such as
// imagePath and createdBy, are not in the map, so this result must not be written back as a full
// product.
std::optional<Product> LocalProductService::saleBaseOf(qint64 id) {
    const std::optional<RowMap> row = StoreErrors::wrap({}, [id] {
        return SqlRows::queryOne(DatabaseService::db(),
                                 QStringLiteral("SELECT productId AS id, %1 FROM product_sale_bases "
                                                "WHERE productId = ?")
                                     .arg(saleBaseColumns),
                                 {QVariant::fromValue<qlonglong>(id)});
    });
    if (!row) {
        return std::nullopt;
    }
    return Product::fromMap(*row);
}

QList<Product> LocalProductService::getProductsByIds(const QList<qint64>& ids) {
    // Returns early because there is nothing to look up and the query would otherwise have an
    // empty IN list.
    if (ids.isEmpty()) {
        return {};
    }
    return StoreErrors::wrap(QStringLiteral("Get product failed: "), [&ids] {
        // One mark and one bound value per id, in a single statement, so the list has to stay
        // under SQLite's limit of bound values. The result is not aligned with the list: unknown
        // ids are missing, a repeated id gives one row, and the order is not that of the ids.
        QVariantList arguments;
        QStringList marks;
        for (const qint64 id : ids) {
            arguments.append(QVariant::fromValue<qlonglong>(id));
            marks.append(QStringLiteral("?"));
        }
        return readProducts(
            QStringLiteral("SELECT * FROM products WHERE id IN (%1)").arg(marks.join(QLatin1Char(','))), arguments);
    });
}

int LocalProductService::restockProduct(qint64 id, qint64 quantity) {
    QString name;
    const int changed = StoreErrors::wrap(QStringLiteral("Restock failed: "), [id, quantity, &name] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        const int count = SqlRows::execute(
            database,
            QStringLiteral("UPDATE products SET quantity = quantity + ?, isSynced = 0 WHERE id = ?"),
            {QVariant::fromValue<qlonglong>(quantity), QVariant::fromValue<qlonglong>(id)});
        // Throwing skips the commit and the log line below. increaseStock treats an unknown
        // product differently: it returns without an error.
        if (count == 0) {
            throw AppError(QStringLiteral("Product not found"));
        }
        // Read just for the log line, which is written after the wrap has returned and so after
        // the commit. The name is therefore kept in a variable outside the lambda.
        const auto row = SqlRows::queryOne(database, QStringLiteral("SELECT name FROM products WHERE id = ?"),
                                           {QVariant::fromValue<qlonglong>(id)});
        name = row ? row->value(QStringLiteral("name")).toString() : QString();
        transaction.commit();
        return count;
    });
    qInfo().noquote() << "Restocked: " + name + " (+" + QString::number(quantity) + ")";
    return changed;
}

LocalProductService::StockLists LocalProductService::readStockLists(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get low stock products failed: "), [&db] {
        // Chooses between two ways to the same answer: three queries when one long read holds up
        // no write, slices otherwise. A change to what the lists contain has to be made in both
        // functions.
        return TableSlices::oneStatementHoldsNoWrite() ? stockListsByQueries(db) : stockListsInSlices(db);
    });
}

// The condition is written out here and has to stay equal to lowStockTest, or this list and the
// low-stock view would disagree. The same goes for getOutOfStockProducts and outOfStockTest.
QList<Product> LocalProductService::getLowStockProducts() {
    return StoreErrors::wrap(QStringLiteral("Get low stock products failed: "), [] {
        return readProducts(
            QStringLiteral("SELECT * FROM products WHERE quantity <= quantityAlert AND quantity > 0"));
    });
}

QList<Product> LocalProductService::getOutOfStockProducts() {
    return StoreErrors::wrap(QStringLiteral("Get out of stock products failed: "), [] {
        return readProducts(QStringLiteral("SELECT * FROM products WHERE quantity = 0"));
    });
}

QStringList LocalProductService::getProductCategories() {
    return StoreErrors::wrap(QStringLiteral("Get product categories failed: "), [] {
        // "null" was stored for no category before a category could be empty: it reads as empty.
        SQLite::Statement query(DatabaseService::db(),
                                "SELECT CASE category WHEN 'null' THEN '' ELSE category END AS shown "
                                "FROM products GROUP BY shown ORDER BY MIN(rowid)");
        // The grouping goes by the shown text, so 'null' and '' fall into one group, placed by the
        // earlier of their rows. The stored categories Tea, 'null', '' and Tea come back as Tea
        // and one empty text.
        QStringList categories;
        while (query.executeStep()) {
            const SQLite::Column column = query.getColumn(0);
            categories.append(QString::fromUtf8(column.getText(), column.getBytes()));
        }
        return categories;
    });
}

QList<ProductKey> LocalProductService::getProductKeys() {
    return StoreErrors::wrap(QStringLiteral("Get all products failed: "), [] {
        // Reads four columns straight from the statement instead of building whole products. They
        // are taken by position, so the order in the SELECT and the indexes 0 to 3 belong
        // together.
        SQLite::Statement query(DatabaseService::db(), "SELECT id, sku, name, purchasePrice FROM products");
        QList<ProductKey> keys;
        while (query.executeStep()) {
            ProductKey key;
            key.id = query.getColumn(0).getInt64();
            const SQLite::Column sku = query.getColumn(1);
            // A NULL column becomes empty text, since getText falls back to an empty string and
            // getBytes gives 0.
            key.sku = QString::fromUtf8(sku.getText(), sku.getBytes());
            const SQLite::Column name = query.getColumn(2);
            key.name = QString::fromUtf8(name.getText(), name.getBytes());
            key.purchasePrice = query.getColumn(3).getDouble();
            keys.append(key);
        }
        return keys;
    });
}

QList<Product> LocalProductService::getUnsyncedProducts() {
    return StoreErrors::wrap(
        {}, [] { return readProducts(QStringLiteral("SELECT * FROM products WHERE isSynced = 0")); });
}

// Pages by the last id seen rather than by an offset, so products marked as sent between two calls
// don't shift the next page. With unsynced ids 3, 5 and 9 and a limit of 2, a call after 0 gives 3
// and 5, after 5 gives 9, and after 9 gives an empty list, which is the end.
QList<Product> LocalProductService::getUnsyncedProductsAfter(qint64 afterId, int limit) {
    return StoreErrors::wrap({}, [afterId, limit] {
        return readProducts(
            QStringLiteral("SELECT * FROM products WHERE isSynced = 0 AND id > ? ORDER BY id LIMIT ?"),
            {QVariant::fromValue<qlonglong>(afterId), limit});
    });
}

void LocalProductService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap({}, [id] {
        SQLite::Database& db = DatabaseService::db();
        // The mark and the dropped copy belong together: from here on the product's own row stands
        // for what the server holds, and saleBaseOf has nothing to answer until the next sale
        // makes a fresh copy.
        NestedTransaction transaction(db);
        productsTable.markSynced(id);
        forgetSaleBase(db, id);
        transaction.commit();
    });
}

void LocalProductService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] { productsTable.setServerId(id, serverId); });
}

QHash<QString, QString> LocalProductService::localImagePaths() {
    // One hash with two kinds of key: the SKU, and "#" followed by the server id. A product with
    // SKU A1 and serverId 42 is entered under both A1 and #42. If two rows share a key, the one
    // read later wins.
    QHash<QString, QString> paths;
    const QList<RowMap> rows = SqlRows::query(
        DatabaseService::db(), QStringLiteral("SELECT sku, serverId, imagePath FROM products "
                                              "WHERE imagePath IS NOT NULL AND imagePath <> ''"));
    for (const RowMap& row : rows) {
        const QString path = row.value(QStringLiteral("imagePath")).toString();
        paths.insert(row.value(QStringLiteral("sku")).toString(), path);
        const QVariant serverId = row.value(QStringLiteral("serverId"));
        // A product without a server id is found by its SKU alone.
        if (serverId.isValid()) {
            paths.insert(QStringLiteral("#") + QString::number(serverId.toLongLong()), path);
        }
    }
    return paths;
}

QList<qint64> LocalProductService::bulkInsertProducts(const QList<Product>& products) {
    QList<qint64> ids = StoreErrors::wrap(QStringLiteral("Bulk insert failed: "), [this, &products] {
        // Read before the insert, because a replaced row is gone afterwards, and with it the local
        // image path that an incoming product may lack.
        const QHash<QString, QString> paths = localImagePaths();
        QList<RowMap> rows;
        rows.reserve(products.size());
        for (const Product& product : products) {
            QVariantMap row = product.toMap();
            // A path in the record itself wins; then the SKU is tried, then the server id, which
            // still finds a product whose SKU was changed. Example: stored under SKU A1 and
            // serverId 42, the product arrives as B1 with serverId 42 and no path. B1 finds
            // nothing and #42 gives the stored path.
            if (row.value(QStringLiteral("imagePath")).toString().isEmpty()) {
                QString path = paths.value(product.sku);
                if (path.isEmpty() && product.serverId) {
                    path = paths.value(QStringLiteral("#") + QString::number(*product.serverId));
                }
                if (!path.isEmpty()) {
                    row.insert(QStringLiteral("imagePath"), path);
                }
            }
            rows.append(row);
        }
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        // With Replace, an incoming row that collides with a stored one on a unique key takes its
        // place instead of failing. The rows go in together or, on an error, not at all.
        QList<qint64> inserted =
            SqlRows::insertAll(database, productsTable.name(), rows, SqlRows::Conflict::Replace);
        transaction.commit();
        return inserted;
    });
    qInfo().noquote() << "Bulk inserted " + QString::number(ids.size()) + " products";
    return ids;
}

// Records the movement alone and leaves the quantity as it is. decreaseForSale and restockProduct
// are the counterpart: they change the quantity and record nothing.
void LocalProductService::logStockMovement(qint64 productId, qint64 change, const QString& reason,
                                           std::optional<qint64> refId, const QString& note) {
    StoreErrors::wrap({},
                      [&] { insertMovement(DatabaseService::db(), productId, change, reason, refId, note); });
}

// Adds stock and records it as a purchase in one transaction. A quantity of zero or less and an
// unknown product are both passed over without an error, and since nothing is returned the caller
// can't see it.
void LocalProductService::increaseStock(qint64 productId, qint64 quantity, const QString& note,
                                        std::optional<qint64> refId) {
    if (quantity <= 0) {
        return;
    }
    StoreErrors::wrap({}, [&] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        const int changed = SqlRows::execute(
            database,
            QStringLiteral(
                "UPDATE products SET quantity = COALESCE(quantity, 0) + ?, isSynced = 0 WHERE id = ?"),
            {QVariant::fromValue<qlonglong>(quantity), QVariant::fromValue<qlonglong>(productId)});
        if (changed == 0) {
            return; // no such product: the transaction rolls back with nothing written
        }
        insertMovement(database, productId, quantity, QStringLiteral("purchase"), refId, note);
        transaction.commit();
    });
}

// Takes stock back out and records it as a return to the supplier. False has three causes that the
// caller can't tell apart: a quantity of zero or less, an unknown product, or too little stock. In
// each of them nothing is written.
bool LocalProductService::decreaseStock(qint64 productId, qint64 quantity, const QString& note,
                                        std::optional<qint64> refId) {
    if (quantity <= 0) {
        return false;
    }
    return StoreErrors::wrap({}, [&] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        // The stock never goes below zero here: the row changes only when it covers the quantity.
        const int changed = SqlRows::execute(
            database,
            QStringLiteral("UPDATE products SET quantity = COALESCE(quantity, 0) - ?, isSynced = 0 "
                           "WHERE id = ? AND COALESCE(quantity, 0) >= ?"),
            {QVariant::fromValue<qlonglong>(quantity), QVariant::fromValue<qlonglong>(productId),
             QVariant::fromValue<qlonglong>(quantity)});
        // The check and the change are one UPDATE, so no other write can come between them. With a
        // stock of 3, taking 5 matches no row and gives false; taking 3 leaves 0, records a change
        // of -3 and gives true.
        if (changed == 0) {
            return false;
        }
        insertMovement(database, productId, -quantity, QStringLiteral("supplier_return"), refId, note);
        transaction.commit();
        return true;
    });
}

// The newest 100 movements, sent or not; older ones are cut off. createdAt is text, so the order
// by time relies on the form that IsoDateTime gives it, and movements with the same time are
// ordered by the higher id first.
QList<RowMap> LocalProductService::getStockMovements(qint64 productId) {
    return StoreErrors::wrap({}, [productId] {
        return SqlRows::query(
            DatabaseService::db(),
            QStringLiteral("SELECT id, serverId, productId, change, reason, refId, note, createdAt, "
                           "isSynced FROM stock_movements WHERE productId = ? "
                           "ORDER BY createdAt DESC, id DESC LIMIT 100"),
            {QVariant::fromValue<qlonglong>(productId)});
    });
}

// Turns a movement from the server into a row for stock_movements. The server's id goes to
// serverId and not to id, which is a local number. The row lacks productId, which the caller has
// to add, and is marked synced because it came from the server.
RowMap LocalProductService::pulledStockMovement(const QJsonObject& element) {
    const QVariantMap movement = element.toVariantMap();
    // A missing change counts as 0, and a missing reason below as "adjustment".
    const qint64 change =
        ValueReader::strictInt(movement.value(QStringLiteral("change")), QStringLiteral("change"))
            .value_or(0);
    const QString reason = ValueReader::text(movement.value(QStringLiteral("reason")),
                                             QStringLiteral("reason"), QStringLiteral("adjustment"));
    QString createdAt;
    // movedAt goes before createdOn, which is looked at only when movedAt is absent. A movedAt
    // that is present ends the search even if it normalizes to empty text; in that case, as when
    // both are absent, the current time is used.
    for (const QString& key : {QStringLiteral("movedAt"), QStringLiteral("createdOn")}) {
        const QVariant value = movement.value(key);
        if (!ValueReader::isAbsent(value)) {
            createdAt = IsoDateTime::normalize(value.toString());
            break;
        }
    }
    if (createdAt.isEmpty()) {
        createdAt = IsoDateTime::now();
    }
    return RowMap{{QStringLiteral("serverId"), movement.value(QStringLiteral("id"))},
                  {QStringLiteral("change"), QVariant::fromValue<qlonglong>(change)},
                  {QStringLiteral("reason"), reason},
                  {QStringLiteral("refId"), movement.value(QStringLiteral("refId"))},
                  {QStringLiteral("note"), movement.value(QStringLiteral("note"))},
                  {QStringLiteral("createdAt"), createdAt},
                  {QStringLiteral("isSynced"), 1}};
}

void LocalProductService::cacheServerStockMovements(qint64 productId, const QJsonArray& movements) {
    StoreErrors::wrap({}, [&] {
        // Every row is built first, so that an unreadable movement fails before anything changes.
        QList<RowMap> rows;
        rows.reserve(movements.size());
        for (const QJsonValue& element : movements) {
            RowMap row = pulledStockMovement(element.toObject());
            row.insert(QStringLiteral("productId"), QVariant::fromValue<qlonglong>(productId));
            rows.append(row);
        }
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        // Clears what came from the server earlier and spares the unsent local movements, which
        // exist nowhere else yet. With three synced rows and one unsent, a list of four leaves
        // five rows. An empty list removes the synced rows and adds none.
        SqlRows::execute(database,
                         QStringLiteral("DELETE FROM stock_movements WHERE productId = ? AND isSynced = 1"),
                         {QVariant::fromValue<qlonglong>(productId)});
        SqlRows::insertAll(database, QStringLiteral("stock_movements"), rows);
        transaction.commit();
    });
}

QList<RowMap> LocalProductService::getUnsyncedStockMovements() {
    return StoreErrors::wrap({}, [] {
        return SqlRows::query(DatabaseService::db(),
                              QStringLiteral("SELECT id, serverId, productId, change, reason, refId, note, "
                                             "createdAt, isSynced FROM stock_movements WHERE isSynced = 0 "
                                             "ORDER BY id ASC"));
    });
}

// Pages by the last id, as getUnsyncedProductsAfter does. It also gives productName, which
// keepOrDropUnsentMovements fills in when the product is deleted, since productId then no longer
// leads to a row with the name.
QList<RowMap> LocalProductService::getUnsyncedStockMovementsAfter(qint64 afterId, int limit) {
    return StoreErrors::wrap({}, [afterId, limit] {
        return SqlRows::query(DatabaseService::db(),
                              QStringLiteral("SELECT id, serverId, productId, change, reason, refId, note, "
                                             "createdAt, isSynced, productName FROM stock_movements "
                                             "WHERE isSynced = 0 AND id > ? ORDER BY id ASC LIMIT ?"),
                              {SqlRows::id(afterId), limit});
    });
}

// Gives the same columns as getUnsyncedStockMovementsAfter, but finds the movement whether or not
// it was sent.
std::optional<RowMap> LocalProductService::getStockMovementById(qint64 id) {
    return StoreErrors::wrap({}, [id] {
        return SqlRows::queryOne(DatabaseService::db(),
                                 QStringLiteral("SELECT id, serverId, productId, change, reason, refId, note, "
                                                "createdAt, isSynced, productName FROM stock_movements "
                                                "WHERE id = ?"),
                                 {SqlRows::id(id)});
    });
}

// Once synced, the movement is among the rows that cacheServerStockMovements deletes and refills,
// so it isn't doubled when the server sends it back.
void LocalProductService::markStockMovementSynced(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] { movementsTable.markSynced(id, serverId); });
}

qint64 LocalProductService::countProducts() {
    return StoreErrors::wrap(QStringLiteral("Count products failed: "), [] {
        return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM products"));
    });
}

// Products the server has no id for are left out, so a local id missing from the hash means either
// no such product or one without a server link.
QHash<qint64, qint64> LocalProductService::productServerIdsByLocalId() {
    return StoreErrors::wrap({}, [] {
        QHash<qint64, qint64> ids;
        for (const RowMap& row :
             SqlRows::query(DatabaseService::db(),
                            QStringLiteral("SELECT id, serverId FROM products WHERE serverId IS NOT NULL"))) {
            ids.insert(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("serverId")).toLongLong());
        }
        return ids;
    });
}

// Movements with a productServerId don't count: they were kept for a deleted product and go out
// under its server id. EXISTS gives 1 or 0, hence the comparison.
bool LocalProductService::hasUnsentStockMovements(qint64 productId) {
    return StoreErrors::wrap({}, [productId] {
        return SqlRows::scalar(
                   DatabaseService::db(),
                   QStringLiteral("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE productId = ? "
                                  "AND isSynced = 0 AND productServerId IS NULL)"),
                   {QVariant::fromValue<qlonglong>(productId)}) != 0;
    });
}

// The key is the id of the movement, not of the product, and the value is the server id of the
// deleted product. Two unsent movements kept for a product with server id 42 give two entries,
// both with the value 42.
QHash<qint64, qint64> LocalProductService::deletedProductServerIdsByMovement() {
    return StoreErrors::wrap({}, [] {
        QHash<qint64, qint64> ids;
        for (const RowMap& row :
             SqlRows::query(DatabaseService::db(),
                            QStringLiteral("SELECT id, productServerId FROM stock_movements "
                                           "WHERE isSynced = 0 AND productServerId IS NOT NULL"))) {
            ids.insert(row.value(QStringLiteral("id")).toLongLong(),
                       row.value(QStringLiteral("productServerId")).toLongLong());
        }
        return ids;
    });
}

// Asks by server id because the local product is already gone. While this is true the product's
// deletion has to wait on the server side, since its movements are to arrive first.
bool LocalProductService::movementsWaitForDeletedProduct(qint64 productServerId) {
    return StoreErrors::wrap({}, [productServerId] {
        return SqlRows::scalar(
                   DatabaseService::db(),
                   QStringLiteral("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE isSynced = 0 "
                                  "AND productServerId = ?)"),
                   {QVariant::fromValue<qlonglong>(productServerId)}) != 0;
    });
}

// Deletes the record whether it was sent or not. The quantity in products stays as it is, so the
// effect of the movement on the stock is not undone.
void LocalProductService::dropStockMovement(qint64 id) {
    StoreErrors::wrap({}, [id] {
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM stock_movements WHERE id = ?"),
                         {QVariant::fromValue<qlonglong>(id)});
    });
}
