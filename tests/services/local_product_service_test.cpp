/*
 * Runs the local product store against an SQLite database and checks what it returns and what it
 * leaves in the tables: lookups, edits, stock changes with their journal, sale bases, bulk
 * replacement by server data and whole-table reads. Tests mostly build products with product(),
 * act through productStore() and read the result back through the store or by plain SQL. The
 * isSynced flag runs through many of them: updateSyncStatus sets it, and a local change must clear
 * it again. The database is reset before each test and each data row, so the same SKUs can be used
 * again.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "services/database/table_slices.h"
#include "services/local_product_service.h"
#include "support/forced_failure.h"
#include "support/read_ways.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <optional>

namespace {

LocalProductService& productStore() {
    return LocalProductService::instance();
}

// The defaults matter to the tests: prices of 80 and 100 give a margin of 20 that is not set here,
// a stock of 10 lies above the alert of 3, and the status is left as Product sets it, which the
// active list accepts.
Product product(const QString& sku, qint64 quantity = 10, qint64 alert = 3) {
    Product p;
    p.name = QStringLiteral("Product ") + sku;
    p.sku = sku;
    p.category = QStringLiteral("Snacks");
    p.brand = QStringLiteral("Royal");
    p.purchasePrice = Money::fromWhole(80);
    p.salePrice = Money::fromWhole(100);
    p.unit = QStringLiteral("pcs");
    p.quantity = quantity;
    p.quantityAlert = alert;
    p.createdBy = QStringLiteral("owner");
    return p;
}

qint64 countOf(const QString& sql) {
    return SqlRows::scalar(DatabaseService::db(), sql);
}

// Catches AppError alone; another kind of exception passes through and fails the test. The fixed
// text returned when nothing is thrown makes a missing error show up in the comparison.
QString messageOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

// Text that does not parse gives an empty array and no error, so a slip in a test's JSON shows up
// as missing rows.
QJsonArray jsonArray(const char* json) {
    return QJsonDocument::fromJson(json).array();
}
} // namespace

// Lets QTest carry a whole Product in a data column, as newProductsStoreTheirRowValues does. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Product)

class LocalProductServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    // A scanned label names the product of the first label made with its value, as the label store
    // finds it; a label whose product is gone names nothing, whatever later labels name.
    void productOfAScannedLabel_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sku"); // empty: nothing
        QTest::newRow("one label") << QStringLiteral("200000000001") << QStringLiteral("SKU-1");
        QTest::newRow("two labels, the first made wins")
            << QStringLiteral("200000000002") << QStringLiteral("SKU-2");
        QTest::newRow("first label's product gone") << QStringLiteral("200000000003") << QString();
        QTest::newRow("no label") << QStringLiteral("200000000009") << QString();
        // One digit shorter than the stored values: a label is matched by its whole value, not by
        // its beginning.
        QTest::newRow("prefix of a value") << QStringLiteral("20000000000") << QString();
    }

    void productOfAScannedLabel() {
        QFETCH(QString, value);
        QFETCH(QString, sku);
        const qint64 first = productStore().addProduct(product(QStringLiteral("SKU-1")));
        const qint64 second = productStore().addProduct(product(QStringLiteral("SKU-2")));
        const qint64 gone = productStore().addProduct(product(QStringLiteral("SKU-3")));
        auto addLabel = [](qint64 productId, const QString& labelValue) {
            SqlRows::insert(
                DatabaseService::db(), QStringLiteral("generated_barcodes"),
                {{QStringLiteral("productId"), productId}, {QStringLiteral("barcodeValue"), labelValue}});
        };
        // The order of these calls is what is tested. Value 200000000002 goes to SKU-2 first and
        // to SKU-1 after it, although SKU-1 is the older product, so picking by product id instead
        // of by label would give the wrong answer.
        addLabel(first, QStringLiteral("200000000001"));
        addLabel(second, QStringLiteral("200000000002"));
        addLabel(first, QStringLiteral("200000000002"));
        addLabel(gone, QStringLiteral("200000000003"));
        addLabel(second, QStringLiteral("200000000003"));
        // Deleted after the labels are made, so the first label with 200000000003 names a product
        // that is gone. If the lookup skipped that label, the later one would answer with SKU-2.
        productStore().deleteProduct(gone);

        const std::optional<Product> found = productStore().getProductByBarcodeValue(value);
        // No product is compared as an empty SKU, which is how the data rows spell "nothing".
        QCOMPARE(found ? found->sku : QString(), sku);
    }

    void addReadAndLookUp() {
        productStore().init();
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1")));
        Product inactive = product(QStringLiteral("SKU-2"));
        inactive.status = 0;
        inactive.isSynced = 1; // a new product is never stored as synced
        productStore().addProduct(inactive);

        QCOMPARE(productStore().getAllProducts().size(), 2);
        QCOMPARE(productStore().getActiveProducts().size(), 1);
        // Both count as unsynced, including the one that came in with isSynced set to 1.
        QCOMPARE(productStore().getUnsyncedProducts().size(), 2);
        const qint64 third = productStore().addProduct(product(QStringLiteral("SKU-3")));
        productStore().updateSyncStatus(third);
        const qint64 fourth = productStore().addProduct(product(QStringLiteral("SKU-4")));
        // A page of a push: the unsent ones after an id, by id, at most as many as asked.
        const auto skusOf = [](const QList<Product>& products) {
            QStringList skus;
            for (const Product& listed : products) {
                skus.append(listed.sku);
            }
            return skus;
        };
        // The id is an exclusive lower bound, so a push can pass the last id of one page to get
        // the next. After the first id, SKU-3 is left out because it was marked sent, and SKU-4
        // moves up; after the last id the page is empty, which ends such a loop.
        QCOMPARE(skusOf(productStore().getUnsyncedProductsAfter(0, 2)), (QStringList{"SKU-1", "SKU-2"}));
        QCOMPARE(skusOf(productStore().getUnsyncedProductsAfter(id, 5)), (QStringList{"SKU-2", "SKU-4"}));
        QVERIFY(productStore().getUnsyncedProductsAfter(fourth, 5).isEmpty());
        const auto found = productStore().getProductById(id);
        QVERIFY(found);
        QCOMPARE(found->sku, QStringLiteral("SKU-1"));
        // The margin was not set by the test: 100 - 80 = 20.
        QCOMPARE(found->margin, Money::fromWhole(20));
        QVERIFY(!productStore().getProductById(999));
        QCOMPARE(productStore().getProductBySku(QStringLiteral("SKU-2"))->status, 0);
        QVERIFY(productStore().skuExists(QStringLiteral("SKU-1")));
        QVERIFY(!productStore().skuExists(QStringLiteral("sku-1"))); // exact, case-sensitive
    }

    void duplicateSkuIsRefusedWithTheOperationsWords() {
        productStore().addProduct(product(QStringLiteral("SKU-1")));
        // The message joins the operation's own prefix with the database's text, in which SQLite
        // names the broken UNIQUE constraint.
        const QString message = messageOf([] { productStore().addProduct(product(QStringLiteral("SKU-1"))); });
        QVERIFY2(message.startsWith(QLatin1String("Add product failed: ")), qPrintable(message));
        QVERIFY(message.contains(QLatin1String("UNIQUE")));
    }

    void updateKeepsTheServerLink() {
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1")));
        // Link and flag are set first, so that the checks after the edit can tell them apart: the
        // link 77 must stay, while the flag must fall back to 0 for the edit to be sent.
        productStore().updateServerId(id, 77);
        productStore().updateSyncStatus(id);
        Product edited = *productStore().getProductById(id);
        edited.name = QStringLiteral("Renamed");
        edited.serverId = 5; // ignored: a local edit never changes the link
        QCOMPARE(productStore().updateProduct(edited), 1);
        const Product stored = *productStore().getProductById(id);
        QCOMPARE(stored.name, QStringLiteral("Renamed"));
        QCOMPARE(stored.serverId, 77);
        QCOMPARE(stored.isSynced, 0);

        edited.id = 999; // the row is gone
        // The return value is the number of rows changed, so an id without a row gives 0 and no
        // error. A product with no id at all is refused with an exception instead.
        QCOMPARE(productStore().updateProduct(edited), 0);
        edited.id.reset();
        // The first 23 characters are exactly the operation's prefix; what follows is left
        // unchecked.
        QCOMPARE(messageOf([&] { productStore().updateProduct(edited); }).left(23),
                 QStringLiteral("Update product failed: "));
    }

    void restockAddsInOneStatement() {
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1"), 3));
        // Marked as sent first, so that the 0 found below can come only from the restock.
        productStore().updateSyncStatus(id);
        QCOMPARE(productStore().restockProduct(id, 5), 1);
        QCOMPARE(quantityOf(id), 8);
        QCOMPARE(productStore().getProductById(id)->isSynced, 0);
        // A missing product is an error here, whereas decreaseForSale returns 0 and increaseStock
        // does nothing.
        QCOMPARE(messageOf([] { productStore().restockProduct(999, 5); }),
                 QStringLiteral("Restock failed: Product not found"));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM stock_movements")),
                 0); // restock writes no journal row
    }

    // A sale lowers the stock in one statement, never below 0, and marks the row as changed.
    void saleLowersTheStock_data() {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<qint64>("sold");
        QTest::addColumn<qint64>("left");
        QTest::newRow("part of the stock") << qint64(10) << qint64(3) << qint64(7);
        QTest::newRow("all of it") << qint64(4) << qint64(4) << qint64(0);
        // 2 - 5 would be -3; the stock stops at 0 and the sale still counts as one changed row.
        QTest::newRow("more than there is") << qint64(2) << qint64(5) << qint64(0);
        QTest::newRow("already none") << qint64(0) << qint64(1) << qint64(0);
    }

    void saleLowersTheStock() {
        QFETCH(qint64, stock);
        QFETCH(qint64, sold);
        QFETCH(qint64, left);
        const qint64 id = productStore().addProduct(product(QStringLiteral("P1"), stock));
        productStore().updateSyncStatus(id);
        QCOMPARE(productStore().decreaseForSale(id, sold), 1);
        const Product stored = *productStore().getProductById(id);
        QCOMPARE(stored.quantity, left);
        QCOMPARE(stored.isSynced, 0);
        // No product has this id: no row is changed and nothing is thrown.
        QCOMPARE(productStore().decreaseForSale(id + 100, 1), 0);
    }

    // The first sale of a product the server holds as stored keeps that form (with the stock before
    // the sale) until the product is marked sent again or deleted; a product never sent, or changed
    // here before the sale, has none.
    void saleBaseIsWhatTheServerHolds_data() {
        QTest::addColumn<QStringList>("steps"); // on a product of 10 in stock
        QTest::addColumn<qint64>("baseStock");  // -1: no base
        QTest::newRow("sent, then sold") << QStringList{"send", "sell"} << qint64(10);
        // The stock goes 10, 7, 4, but the base stays at 10: the second sale must not replace what
        // the first one kept, because the server has not heard of either.
        QTest::newRow("sent, then sold twice") << QStringList{"send", "sell", "sell"} << qint64(10);
        // The first sale leaves 7, and sending it makes 7 what the server holds. The next sale
        // therefore keeps a base of 7, not 10.
        QTest::newRow("sold again after the sale was sent")
            << QStringList{"send", "sell", "send", "sell"} << qint64(7);
        QTest::newRow("never sent, then sold") << QStringList{"sell"} << qint64(-1);
        // The edit clears the synced flag, so at the sale the local row is no longer the server's
        // form and cannot serve as a base.
        QTest::newRow("edited here, then sold") << QStringList{"send", "edit", "sell"} << qint64(-1);
        QTest::newRow("sold, then sent") << QStringList{"send", "sell", "send"} << qint64(-1);
        QTest::newRow("sold, then deleted") << QStringList{"send", "sell", "delete"} << qint64(-1);
    }

    void saleBaseIsWhatTheServerHolds() {
        QFETCH(QStringList, steps);
        QFETCH(qint64, baseStock);
        const qint64 id = productStore().addProduct(product(QStringLiteral("P1"), 10));
        for (const QString& step : steps) {
            if (step == QLatin1String("send")) {
                // Repeats what follows a successful push: the server's id is stored and the row is
                // marked sent. Marking it sent also drops a base kept by an earlier sale.
                productStore().updateServerId(id, 41);
                productStore().updateSyncStatus(id);
            } else if (step == QLatin1String("sell")) {
                QCOMPARE(productStore().decreaseForSale(id, 3), 1);
            } else if (step == QLatin1String("edit")) {
                Product edited = *productStore().getProductById(id);
                // Differs from the 100 that a base is checked for below, so a base taken from an
                // edited product could not pass as the server's form.
                edited.salePrice = Money::fromWhole(120);
                productStore().updateProduct(edited);
            } else {
                // The remaining step is "delete". The base is still asked for by the old id
                // afterwards, and must be gone along with the product.
                productStore().deleteProduct(id);
            }
        }
        const std::optional<Product> base = productStore().saleBaseOf(id);
        // A base stock of -1 in the data means that no base is expected; 0 would be a real stock.
        QCOMPARE(base.has_value(), baseStock >= 0);
        if (base) {
            QCOMPARE(base->quantity, baseStock);
            QCOMPARE(base->serverId, 41);
            QCOMPARE(base->name, QStringLiteral("Product P1"));
            QCOMPARE(base->salePrice, Money::fromWhole(100));
            QCOMPARE(base->category, QStringLiteral("Snacks"));
        }
    }

    void productsAreReadAgainByTheirIds() {
        const qint64 a = productStore().addProduct(product(QStringLiteral("A")));
        productStore().addProduct(product(QStringLiteral("B")));
        const qint64 c = productStore().addProduct(product(QStringLiteral("C")));
        QList<qint64> ids;
        for (const Product& p : productStore().getProductsByIds({c, a, 999})) {
            ids.append(*p.id);
        }
        // Sorted because the test does not rely on the order in which the products come back. The
        // unknown id 999 is simply left out.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<qint64>{a, c}));
        // An empty list of ids must give no products, not the whole table.
        QVERIFY(productStore().getProductsByIds({}).isEmpty());
    }

    // The whole-table reads of the lists (the catalogue's, the till's active products, the purchase
    // picker's), in one statement and in slices: every product the read selects, in the table's order,
    // each as its own row reads (the picker's with only what a line is picked by).
    void wholeTableReads_data() { addReadWays(); }
    void wholeTableReads() {
        QFETCH(bool, inSlices);
        SQLite::Database& db = DatabaseService::instance().database();
        // Ids out of the order of writing, an inactive product, a NULL description and picture, and a
        // product deleted since.
        db.exec(
            "INSERT INTO products (id, serverId, name, sku, category, brand, purchasePrice, salePrice, unit, "
            "quantity, createdBy, description, quantityAlert, productType, status, imagePath, createdOn) "
            "VALUES "
            "(7, 70, 'Tea', 'TEA', 'Drinks', 'B', 1.25, 2, 'pc', 5, 'o', 'green', 2, 'product', 1, NULL, "
            "'2024-01-01T00:00:00.000'), "
            "(3, NULL, 'Rice', 'RICE', 'Food', 'B', 80, 95, 'kg', 0, 'o', NULL, 5, 'product', 0, '/p/r.png', "
            "'2024-01-02T00:00:00.000'), "
            "(9, NULL, 'Gone', 'GONE', 'Food', 'B', 1, 2, 'pc', 1, 'o', NULL, 5, 'product', 1, NULL, "
            "'2024-01-03T00:00:00.000'), "
            "(5, 50, 'چائے', 'CHAI', 'Drinks', 'B', 40.5, 60, 'pc', -2, 'o', NULL, 0, 'product', 1, NULL, "
            "'2024-01-04T00:00:00.000')");
        db.exec("DELETE FROM products WHERE id = 9");
        // The reference for the reads below: a plain query with an explicit order by id, turned
        // into products row by row. Comparing maps covers each field that toMap writes, not just a
        // few chosen ones.
        const auto rowsOf = [&db](const QString& where) {
            QList<QVariantMap> rows;
            RowCursor row(db, QStringLiteral("SELECT * FROM products %1 ORDER BY id").arg(where));
            while (row.next()) {
                rows.append(Product::fromSource(row).toMap());
            }
            return rows;
        };
        const QList<QVariantMap> every = rowsOf(QString());
        const QList<QVariantMap> active = rowsOf(QStringLiteral("WHERE status = 1"));
        // Guards the comparisons below, which would also hold between empty lists. Ids 3, 5 and 7
        // remain, of which 3 is inactive.
        QCOMPARE(every.size(), 3);
        QCOMPARE(active.size(), 2);
        // Named so that it lives to the end of the test and spans the reads that follow; a
        // temporary would be gone at the end of its own statement. The reference lists are read
        // before it exists.
        const TableSlices::SlicesOnThisThread slices(inSlices);
        QList<QVariantMap> read;
        productStore().forEachProduct(db, [&read](Product&& each) { read.append(each.toMap()); });
        QCOMPARE(read, every);
        read.clear();
        productStore().forEachActiveProduct(db, [&read](Product&& each) { read.append(each.toMap()); });
        QCOMPARE(read, active);
        QList<ProductPick> picked;
        productStore().forEachPickable(db, [&picked](ProductPick&& each) { picked.append(std::move(each)); });
        // The picker leaves out nothing for its status or stock: the inactive product 3 and the
        // product with a stock of -2 are both expected.
        QCOMPARE(picked.size(), every.size());
        for (qsizetype i = 0; i < picked.size(); ++i) {
            const Product whole = Product::fromMap(every.at(i));
            QCOMPARE(picked.at(i).id, whole.id);
            QCOMPARE(picked.at(i).name, whole.name);
            QCOMPARE(picked.at(i).sku, whole.sku);
            QCOMPARE(picked.at(i).quantity, whole.quantity);
            QCOMPARE(picked.at(i).purchasePrice, whole.purchasePrice);
        }
    }

    // Low means above 0 and not above the alert. 3 of 3 is low, 4 of 3 is not, and 0 is left out
    // because an empty product is out of stock, not low.
    void lowStock() {
        productStore().addProduct(product(QStringLiteral("AT-ALERT"), 3, 3));
        productStore().addProduct(product(QStringLiteral("EMPTY"), 0, 3));
        productStore().addProduct(product(QStringLiteral("ABOVE"), 4, 3));
        const QList<Product> low = productStore().getLowStockProducts();
        QCOMPARE(low.size(), 1);
        QCOMPARE(low.first().sku, QStringLiteral("AT-ALERT"));
    }

    // What the low-stock view shows, read in one pass of slices (the reader of a file without the
    // log) or by queries along the stock (elsewhere): the same lists in the order of the ids, and
    // every category in the order the table first holds it.
    void theLowStockViewsLists_data() {
        addReadWays();
    }
    void theLowStockViewsLists() {
        QFETCH(bool, inSlices);
        SQLite::Database& db = DatabaseService::instance().database();
        // Ids out of the order of writing, the edges of both tests, an alert of 0 or below, a
        // category that is empty or the old "null", and a low product deleted since.
        db.exec("INSERT INTO products (id, name, sku, category, brand, purchasePrice, salePrice, unit, quantity, "
                "createdBy, quantityAlert, productType, status, createdOn) VALUES "
                "(10, 'Tea', 'AT-ALERT', 'Drinks', 'B', 1, 2, 'pc', 5, 'o', 5, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(3, 'Rice', 'ONE-LEFT', 'Food', 'B', 1, 2, 'pc', 1, 'o', 5, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(7, 'Salt', 'EMPTY', 'Drinks', 'B', 1, 2, 'pc', 0, 'o', 5, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(4, 'Oil', 'ABOVE', '', 'B', 1, 2, 'pc', 6, 'o', 5, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(2, 'Soap', 'NO-ALERT', 'null', 'B', 1, 2, 'pc', 0, 'o', 0, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(8, 'Milk', 'ALERT-0', 'Food', 'B', 1, 2, 'pc', 1, 'o', 0, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(5, 'Eggs', 'OWED', 'Dairy', 'B', 1, 2, 'pc', -2, 'o', 5, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(9, 'Gone', 'DELETED', 'Gone', 'B', 1, 2, 'pc', 1, 'o', 5, 'product', 1, '2024-01-01T00:00:00.000'), "
                "(1, 'Jam', 'LOW-FIRST', 'Food', 'B', 1, 2, 'pc', 2, 'o', 3, 'product', 1, '2024-01-01T00:00:00.000')");
        // Its category, "Gone", has no other product, so it must vanish from the list of
        // categories too.
        db.exec("DELETE FROM products WHERE id = 9");
        const TableSlices::SlicesOnThisThread slices(inSlices);
        const LocalProductService::StockLists lists = productStore().readStockLists(db);
        const auto skusOf = [](const QList<Product>& products) {
            QStringList skus;
            for (const Product& each : products) {
                skus.append(each.sku);
            }
            return skus;
        };
        // In the order of the ids 1, 3 and 10: 2 of 3, 1 of 5 and 5 of 5. Id 4 has 6 of 5, and id
        // 8 has 1 with an alert of 0, so neither is low.
        QCOMPARE(skusOf(lists.low), (QStringList{QStringLiteral("LOW-FIRST"), QStringLiteral("ONE-LEFT"),
                                                 QStringLiteral("AT-ALERT")}));
        // Ids 2 and 7, whose stock is exactly 0, whatever the alert. Id 5 with a stock of -2 is in
        // neither list.
        QCOMPARE(skusOf(lists.out), (QStringList{QStringLiteral("NO-ALERT"), QStringLiteral("EMPTY")}));
        // By id the categories run Food, null, Food, empty, Dairy, Drinks, Food, Drinks, and each
        // is kept where it first appears. The old "null" stays as text here.
        QCOMPARE(lists.categories, (QStringList{QStringLiteral("Food"), QStringLiteral("null"), QString(),
                                                QStringLiteral("Dairy"), QStringLiteral("Drinks")}));
        // Each product as its own row reads.
        QCOMPARE(lists.low.first().name, QStringLiteral("Jam"));
        QCOMPARE(lists.low.first().quantity, 2);
        // The first product that is out has the stored category "null". Read as a product it
        // becomes empty, while the list of categories above keeps the raw text.
        QCOMPARE(lists.out.first().category, QString());
    }

    // An import's run of new products through one statement: each stored as addProduct stores it,
    // a refused one (its SKU taken) failing with addProduct's words and leaving the next ones whole.
    void newProductsOneAfterAnother() {
        // One object takes the whole run, and the refused product in the middle shows that its
        // statement can be used again after a failure.
        LocalProductService::NewProducts added;
        Product first = product(QStringLiteral("SKU-1"), 4, 2);
        first.description = QStringLiteral("Loose tea");
        const qint64 firstId = added.add(first);
        QCOMPARE(messageOf([&added] { added.add(product(QStringLiteral("SKU-1"))); }).left(20),
                 QStringLiteral("Add product failed: "));
        Product second = product(QStringLiteral("SKU-2"), 0, 5);
        // Set on purpose: as with addProduct, a new product is stored as unsynced whatever it
        // says.
        second.isSynced = 1;
        const qint64 secondId = added.add(second);
        QVERIFY(secondId > firstId);
        const std::optional<Product> stored = productStore().getProductById(firstId);
        QCOMPARE(stored->sku, QStringLiteral("SKU-1"));
        QCOMPARE(stored->description, QStringLiteral("Loose tea"));
        QCOMPARE(stored->quantity, 4);
        QCOMPARE(productStore().getProductById(secondId)->isSynced, 0);
        // The refused product left no row behind.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products")), 2);
    }

    // The row a new product is stored as, bound field by field, is the row its rowValues make
    // (unsynced), whatever of it is set.
    void newProductsStoreTheirRowValues_data() {
        QTest::addColumn<Product>("made");
        Product bare = product(QStringLiteral("BARE"));
        // A fixed moment, because the two rows compared are written one after the other and a time
        // taken at each write could differ.
        bare.createdOn = QStringLiteral("2024-05-01T10:00:00.000");
        QTest::newRow("nothing optional") << bare;
        Product full = product(QStringLiteral("FULL"), 7, 2);
        full.serverId = 9001;
        // Not the 20 that the prices would give, so a margin worked out anew on only one of the
        // two paths would show.
        full.margin = Money::fromDouble(12.5);
        full.description = QStringLiteral("چائے، 500 گرام");
        full.discountValue = Money::fromDouble(3.25);
        full.imagePath = QStringLiteral("/p/tea.png");
        full.status = 0;
        full.isSynced = 1;
        // Not in the canonical form, so both paths have to bring it to the same text for the rows
        // to match.
        full.createdOn = QStringLiteral("2024-05-01 10:00");
        QTest::newRow("everything set, a moment in another form, marked synced") << full;
    }
    void newProductsStoreTheirRowValues() {
        QFETCH(Product, made);
        SQLite::Database& db = DatabaseService::instance().database();
        LocalProductService::NewProducts().add(made);
        Product reference = made;
        // The SKU must be unique, so the reference row needs its own. That is why rowOf drops the
        // SKU, along with the id, before the comparison.
        reference.sku += QStringLiteral("-REF");
        RowMap values = reference.toMap();
        // toMap carries the flag as it was set, which is 1 in the full product, while a new
        // product is stored with 0.
        values.insert(QStringLiteral("isSynced"), 0);
        SqlRows::insertAll(db, QStringLiteral("products"), {values});
        const auto rowOf = [&db](const QString& sku) {
            RowMap row = SqlRows::query(db, QStringLiteral("SELECT * FROM products WHERE sku = ?"), {sku}).value(0);
            row.remove(QStringLiteral("id"));
            row.remove(QStringLiteral("sku"));
            return row;
        };
        QCOMPARE(rowOf(made.sku), rowOf(reference.sku));
        // A SKU that is not found gives an empty map, and two empty maps would be equal; this
        // proves that a row was really read.
        QVERIFY(!rowOf(made.sku).isEmpty());
    }

    void deleteRemovesTheRow() {
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1")));
        QCOMPARE(productStore().deleteProduct(id), 1);
        QCOMPARE(productStore().deleteProduct(id), 0);
    }

    void bulkInsertKeepsLocalPictures() {
        Product withPicture = product(QStringLiteral("SKU-1"));
        withPicture.imagePath = QStringLiteral("/pics/one.png");
        productStore().addProduct(withPicture);
        Product linked = product(QStringLiteral("OLD-SKU"));
        linked.imagePath = QStringLiteral("/pics/two.png");
        // This row is tied to the server by the id 42 and not by its SKU, which the incoming
        // product changes to NEW-SKU.
        productStore().updateServerId(productStore().addProduct(linked), 42);

        Product sameSku = product(QStringLiteral("SKU-1"));
        sameSku.id = 100;
        sameSku.serverId = 100;
        sameSku.isSynced = 1;
        // Finds its local row by server id alone. Its empty picture path must not wipe the stored
        // one, so /pics/two.png is carried over to the new row.
        Product sameServerId = product(QStringLiteral("NEW-SKU"));
        sameServerId.id = 42;
        sameServerId.serverId = 42;
        sameServerId.imagePath = QString();
        const QList<qint64> ids = productStore().bulkInsertProducts({sameSku, sameServerId});
        // The ids come back in the order of the input, and they are the incoming ones: the
        // products are stored under their own ids, not under those of the rows they replace.
        QCOMPARE(ids, (QList<qint64>{100, 42}));
        QCOMPARE(productStore().getProductById(100)->imagePath, QStringLiteral("/pics/one.png"));
        QCOMPARE(productStore().getProductById(42)->imagePath, QStringLiteral("/pics/two.png"));
        // The row that held SKU-1 was replaced by the server's product.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products WHERE sku = 'SKU-1'")), 1);
    }

    void bulkInsertIsAllOrNothing() {
        productStore().addProduct(product(QStringLiteral("LOCAL")));
        // Refuses only the middle product, so S-1 has already been handed over when the failure
        // comes. The count of 1 below is the LOCAL product: nothing of the batch stays.
        failInsertsInto(DatabaseService::db(), QStringLiteral("products"), QStringLiteral("NEW.sku = 'BAD'"));
        const QString message = messageOf([] {
            productStore().bulkInsertProducts({product(QStringLiteral("S-1")), product(QStringLiteral("BAD")),
                                        product(QStringLiteral("S-3"))});
        });
        QVERIFY2(message.startsWith(QLatin1String("Bulk insert failed: ")), qPrintable(message));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products")), 1);
    }

    void stockChanges_data() {
        QTest::addColumn<bool>("increase");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("expectedStock");
        QTest::addColumn<qint64>("expectedChange"); // 0: no journal row
        QTest::newRow("goods in") << true << 5LL << 4LL << 9LL << 4LL;
        QTest::newRow("nothing in") << true << 5LL << 0LL << 5LL << 0LL;
        // A negative quantity is ignored when goods come in; it is not a way to lower the stock.
        QTest::newRow("negative in") << true << 5LL << -3LL << 5LL << 0LL;
        QTest::newRow("return all") << false << 5LL << 5LL << 0LL << -5LL;
        // Refused as a whole: 4 stays 4 and no journal row is written. This differs from
        // decreaseForSale, which stops at 0.
        QTest::newRow("return more than held") << false << 4LL << 5LL << 4LL << 0LL;
        QTest::newRow("return nothing") << false << 4LL << 0LL << 4LL << 0LL;
    }

    void stockChanges() {
        QFETCH(bool, increase);
        QFETCH(qint64, stock);
        QFETCH(qint64, quantity);
        QFETCH(qint64, expectedStock);
        QFETCH(qint64, expectedChange);
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1"), stock));
        // Marked as sent first, so the flag shows at the end whether something happened: 0 after a
        // real change, still 1 after a refused or empty one.
        productStore().updateSyncStatus(id);
        if (increase) {
            productStore().increaseStock(id, quantity, QStringLiteral("PO-1"), 7);
        } else {
            // The result tells whether the stock was really taken, so returning nothing gives
            // false as well.
            QCOMPARE(productStore().decreaseStock(id, quantity, QStringLiteral("RET-1"), 7), expectedChange != 0);
        }
        QCOMPARE(quantityOf(id), expectedStock);
        const QList<RowMap> journal = productStore().getStockMovements(id);
        QCOMPARE(journal.size(), expectedChange != 0 ? 1 : 0);
        QCOMPARE(productStore().getProductById(id)->isSynced, expectedChange != 0 ? 0 : 1);
        if (expectedChange != 0) {
            const RowMap row = journal.first();
            QCOMPARE(row.value(QStringLiteral("change")).toLongLong(), expectedChange);
            QCOMPARE(row.value(QStringLiteral("reason")).toString(),
                     increase ? QStringLiteral("purchase") : QStringLiteral("supplier_return"));
            QCOMPARE(row.value(QStringLiteral("refId")).toLongLong(), 7);
            QCOMPARE(row.value(QStringLiteral("isSynced")).toInt(), 0);
            // The journal row has no server id until markStockMovementSynced gives it one.
            QVERIFY(!row.value(QStringLiteral("serverId")).isValid());
        }
    }

    void stockChangeOfAMissingProductDoesNothing() {
        // The product is looked for before anything is logged, so the journal has no row for a
        // product that does not exist. Unlike restockProduct, this does not throw.
        productStore().increaseStock(999, 5, QString(), std::nullopt);
        QVERIFY(!productStore().decreaseStock(999, 5, QString(), std::nullopt));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 0);
    }

    // The stock and its journal row are one event: when the journal row cannot be written, the stock
    // stays as it was.
    void stockChangeAndJournalAreOneEvent() {
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1"), 5));
        // The condition 1 holds for each row, so no journal row can be written from here on, and
        // both calls have to report that as an AppError.
        failInsertsInto(DatabaseService::db(), QStringLiteral("stock_movements"), QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(AppError, productStore().increaseStock(id, 3, QString(), std::nullopt));
        QVERIFY_THROWS_EXCEPTION(AppError, productStore().decreaseStock(id, 3, QString(), std::nullopt));
        QCOMPARE(quantityOf(id), 5);
    }

    void historyIsNewestFirstAndLimited() {
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1")));
        // 105 rows pass the limit of 100. The first two written, with changes 0 and 1, carry the
        // latest date, so they come first only if the history is sorted by time and not by id
        // alone.
        for (int i = 0; i < 105; ++i) {
            SqlRows::execute(
                DatabaseService::db(),
                QStringLiteral("INSERT INTO stock_movements (productId, change, reason, createdAt) "
                               "VALUES (?, ?, 'purchase', ?)"),
                {QVariant::fromValue<qlonglong>(id), i,
                 i < 2 ? QStringLiteral("2026-05-01T10:00:00.000")
                       : QStringLiteral("2026-01-01T10:00:00.000")});
        }
        const QList<RowMap> history = productStore().getStockMovements(id);
        QCOMPARE(history.size(), 100);
        // Same time: the later id first.
        QCOMPARE(history.at(0).value(QStringLiteral("change")).toInt(), 1);
        QCOMPARE(history.at(1).value(QStringLiteral("change")).toInt(), 0);
        QVERIFY(productStore().getStockMovements(-1).isEmpty());
        // The unsent rows run the other way, in the order they were written: change 0 leads
        // although its date is later than that of most of the others.
        QCOMPARE(productStore().getUnsyncedStockMovements().first().value(QStringLiteral("change")).toInt(), 0);
    }

    void serverMovementsReplaceSyncedRows() {
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1")));
        productStore().logStockMovement(id, 2, QStringLiteral("purchase"), std::nullopt, QStringLiteral("unsent"));
        productStore().logStockMovement(id, 3, QStringLiteral("purchase"), std::nullopt, QStringLiteral("sent"));
        // The last unsent row is the one noted "sent", since unsent rows come in the order of
        // writing. Once marked with the server id 500 it counts as the server's, and the call
        // below may replace it.
        const qint64 sent =
            productStore().getUnsyncedStockMovements().last().value(QStringLiteral("id")).toLongLong();
        productStore().markStockMovementSynced(sent, 500);

        // The three items differ in what they leave out: the time may come as movedAt or
        // createdOn, and the last item has nothing but an id.
        productStore().cacheServerStockMovements(id, jsonArray(R"([
            {"id": 11, "change": 2.7, "reason": "purchase", "refId": 4, "note": "a", "movedAt": "2026-03-01T10:00:00.000Z"},
            {"id": 12, "change": -2.7, "createdOn": "2026-03-02T10:00:00.000"},
            {"id": 13}])"));
        const QList<RowMap> rows =
            SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM stock_movements ORDER BY id"));
        QCOMPARE(rows.size(), 4); // the unsent local row and the three from the server
        QCOMPARE(rows.at(0).value(QStringLiteral("note")).toString(), QStringLiteral("unsent"));
        QCOMPARE(rows.at(1).value(QStringLiteral("serverId")).toLongLong(), 11);
        QCOMPARE(rows.at(1).value(QStringLiteral("change")).toLongLong(), 2);
        QCOMPARE(rows.at(1).value(QStringLiteral("isSynced")).toInt(), 1);
        // A time in UTC is stored as local time in the one canonical form.
        QCOMPARE(rows.at(1).value(QStringLiteral("createdAt")).toString(),
                 QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)
                     .toLocalTime()
                     .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        // Fractions are cut towards zero: 2.7 becomes 2 and -2.7 becomes -2, where rounding down
        // would give -3.
        QCOMPARE(rows.at(2).value(QStringLiteral("change")).toLongLong(), -2);
        // The item named no reason, and this is the one filled in.
        QCOMPARE(rows.at(2).value(QStringLiteral("reason")).toString(), QStringLiteral("adjustment"));
        // A time without a zone is taken as local already and kept as it is.
        QCOMPARE(rows.at(2).value(QStringLiteral("createdAt")).toString(),
                 QStringLiteral("2026-03-02T10:00:00.000"));
        // The item had no time, so one is filled in. Its value is not known in advance, so it is
        // only checked to be there.
        QVERIFY(!rows.at(3).value(QStringLiteral("createdAt")).toString().isEmpty());
        QCOMPARE(rows.at(3).value(QStringLiteral("change")).toLongLong(), 0);
    }

    void unreadableServerMovementChangesNothing() {
        const qint64 id = productStore().addProduct(product(QStringLiteral("SKU-1")));
        productStore().logStockMovement(id, 2, QStringLiteral("purchase"), std::nullopt, QString());
        productStore().markStockMovementSynced(
            productStore().getUnsyncedStockMovements().first().value(QStringLiteral("id")).toLongLong(), 9);
        // The change of the second item is text, not a number, which makes the whole answer
        // unreadable. The good first item must not be stored either, nor the old synced row
        // removed.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 productStore().cacheServerStockMovements(
                                     id, jsonArray(R"([{"id": 1, "change": 1}, {"id": 2, "change": "3"}])")));
        // Now both items can be read and the failure comes while the second is being written, when
        // the first may be in the table already. The old row must come through this as well.
        failInsertsInto(DatabaseService::db(), QStringLiteral("stock_movements"), QStringLiteral("NEW.serverId = 2"));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 productStore().cacheServerStockMovements(
                                     id, jsonArray(R"([{"id": 1, "change": 1}, {"id": 2, "change": 3}])")));
        const QList<RowMap> rows = SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM stock_movements"));
        // After both failed calls just the row synced earlier is left, still with the server id 9.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("serverId")).toLongLong(), 9);
    }

private:
    TestEnvironment env;
};

// Runs the tests with a QCoreApplication and no GUI. The .moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(LocalProductServiceTest)
#include "local_product_service_test.moc"
