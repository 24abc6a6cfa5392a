/*
 * Runs the till's product grid against a local database that is reset for each case. The same five
 * products are stored, loaded into a PosProvider and then narrowed by name search, barcode,
 * category or a sale, and the SKUs shown are compared in grid order. The expected lists therefore
 * rest on the order in which products are stored and, for barcodes, on the order in which labels
 * are stored. The products must be loaded before the grid is searched, and the device stays
 * offline throughout.
 */
#include "core/values/iso_date_time.h"
#include "providers/pos_provider.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_reader.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {

// Stores a product with a stock of 20 and returns its local id. Status 1 makes it active; 0 keeps
// it out of the grid.
qint64 storeFilterProduct(const QString& name, const QString& sku, const QString& category, int status = 1) {
    Product p;
    p.name = name;
    p.sku = sku;
    p.category = category;
    p.brand = QStringLiteral("Royal");
    p.purchasePrice = Money::fromWhole(1);
    p.salePrice = Money::fromWhole(10);
    p.unit = QStringLiteral("pcs");
    p.quantity = 20;
    p.quantityAlert = 0;
    p.createdBy = QStringLiteral("owner");
    p.productType = QStringLiteral("standard");
    p.status = status;
    p.createdOn = IsoDateTime::now();
    return LocalProductService::instance().addProduct(p);
}

// The label's name and SKU are the same filler for every product, so a scan can tell labels apart
// only by value and product id.
void storeFilterLabel(qint64 productId, const QString& value) {
    GeneratedBarcode label;
    label.productId = productId;
    label.productName = QStringLiteral("label");
    label.sku = QStringLiteral("label");
    label.barcodeValue = value;
    label.generatedAt = IsoDateTime::now();
    LocalBarcodeService::instance().addBarcode(label);
}

// The local id of each stored product, by its SKU.
QHash<QString, qint64> storedIdsBySku() {
    QHash<QString, qint64> ids;
    for (const Product& product : LocalProductService::instance().getAllProducts()) {
        // A product read back from the database has its id, so the optional is dereferenced
        // without a check.
        ids.insert(product.sku, *product.id);
    }
    return ids;
}

// Reads the grid row by row, so comparing the result checks the order as well as the products.
QStringList shownSkus(const PosProvider& till) {
    QStringList skus;
    for (int row = 0; row < till.filteredCount(); ++row) {
        skus.append(till.filteredAt(row).sku);
    }
    return skus;
}

} // namespace

// What the till's grid shows for a typed name, a scanned barcode and a chosen category, and that a
// sale keeps a running search in step with the stock it changed.
class PosProductFilterTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

    // Four active products in this order, and one inactive.
    void storeShop() {
        // "tea" finds this one by its category alone, while Green Tea matches by name too.
        storeFilterProduct(QStringLiteral("Masala Chai"), QStringLiteral("MC-1"), QStringLiteral("Tea"));
        storeFilterProduct(QStringLiteral("Green Tea"), QStringLiteral("GT-2"), QStringLiteral("Tea"));
        storeFilterProduct(QStringLiteral("Milk Pack"), QStringLiteral("PK1"), QStringLiteral("Dairy"));
        storeFilterProduct(QStringLiteral("Chai Biscuit"), QStringLiteral("CB-3"), QStringLiteral("Bakery"));
        storeFilterProduct(QStringLiteral("Old Chai"), QStringLiteral("OC-9"), QStringLiteral("Tea"), 0);
    }

private slots:
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        // No server is set up here, so the sale in the last case is stored without being sent.
        monitor->setConnected(false);
    }

    void init() {
        env.resetDatabase();
        LocalProductService::instance().init();
        LocalBarcodeService::instance().init();
        OrderService::instance().init();
        // Comes last because it adds its rows through the product service, after the reset and the
        // init calls.
        storeShop();
    }

    // Texts typed one after another ("|" between them), after choosing a category; the SKUs shown.
    void nameSearch_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");

        const QString all = QString::fromLatin1(PosProvider::allCategories);
        QTest::newRow("name, letter case ignored") << all << "CHAI" << QStringList{"MC-1", "CB-3"};
        QTest::newRow("SKU") << all << "gt-" << QStringList{"GT-2"};
        QTest::newRow("category") << all << "dairy" << QStringList{"PK1"};
        QTest::newRow("name or category") << all << "tea" << QStringList{"MC-1", "GT-2"};
        QTest::newRow("keystrokes narrow") << all << "c|ch|cha|chai b" << QStringList{"CB-3"};
        // "chai b" leaves only CB-3, so "chai" has to bring MC-1 back: a search that only narrowed
        // the last result would lose it.
        QTest::newRow("backspace widens again") << all << "chai b|chai|cha" << QStringList{"MC-1", "CB-3"};
        // Each text contains the one before. "ai" also matches the Milk Pack through "Dairy";
        // "hai" drops it.
        QTest::newRow("a text around the last one") << all << "ai|hai|chai" << QStringList{"MC-1", "CB-3"};
        // Name and SKU joined without a gap would read "Milk PackPK1" and wrongly contain this
        // text.
        QTest::newRow("never across name and SKU") << all << "packpk" << QStringList{};
        QTest::newRow("inactive products are not offered") << all << "old" << QStringList{};
        // Dairy holds only PK1, yet both chai products are found.
        QTest::newRow("search looks beyond the category") << "Dairy" << "chai" << QStringList{"MC-1", "CB-3"};
        QTest::newRow("empty text shows the category again") << "Dairy" << "chai|" << QStringList{"PK1"};
        QTest::newRow("empty text under All") << all << "milk|" << QStringList{"MC-1", "GT-2", "PK1", "CB-3"};
    }

    void nameSearch() {
        QFETCH(QString, category);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        PosProvider till;
        runTask(till.loadProducts());
        till.filterByCategory(category);
        // split() keeps empty parts, so "chai|" types "chai" and then clears the field.
        for (const QString& text : typed.split(QLatin1Char('|'))) {
            till.searchProducts(text);
        }
        // Only the grid after the last text is compared; the earlier texts matter through what
        // they leave behind.
        QCOMPARE(shownSkus(till), shown);
    }

    // Labels stored oldest first: "8964000123" on Masala Chai, "123" on Green Tea, "AB%-5" on the
    // inactive product, "ab_7" on Milk Pack.
    void barcodeScan_data() {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QStringList>("shown");

        // "8964000123" ends in "123" and is older, but the label that equals the scan wins.
        QTest::newRow("exact value before an older label containing it") << "123" << QStringList{"GT-2"};
        QTest::newRow("part of a value") << "000123" << QStringList{"MC-1"};
        // Both "8964000123" and "123" contain "12"; no label equals it, so age decides.
        QTest::newRow("the oldest label containing the part") << "12" << QStringList{"MC-1"};
        QTest::newRow("letter case ignored") << "AB_7" << QStringList{"PK1"};
        // The text matches "AB%-5" literally, letter case aside, but that label's product is
        // inactive.
        QTest::newRow("a product not offered shows nothing") << "ab%" << QStringList{};
        // As an SQL LIKE pattern this would match "ab_7"; taken literally it is in no label.
        QTest::newRow("percent is no pattern") << "b%7" << QStringList{};
        // As a pattern, "_" would stand for the 9 in "8964000123".
        QTest::newRow("underscore is no pattern") << "8_6" << QStringList{};
        QTest::newRow("unknown value") << "999" << QStringList{};
        QTest::newRow("empty text shows the category") << "" << QStringList{"MC-1", "GT-2", "PK1", "CB-3"};
    }

    void barcodeScan() {
        QFETCH(QString, scanned);
        QFETCH(QStringList, shown);
        const QHash<QString, qint64> idOf = storedIdsBySku();
        // The order of these four calls sets the labels' age, which the "oldest label" row depends
        // on.
        storeFilterLabel(idOf.value(QStringLiteral("MC-1")), QStringLiteral("8964000123"));
        storeFilterLabel(idOf.value(QStringLiteral("GT-2")), QStringLiteral("123"));
        storeFilterLabel(idOf.value(QStringLiteral("OC-9")), QStringLiteral("AB%-5"));
        storeFilterLabel(idOf.value(QStringLiteral("PK1")), QStringLiteral("ab_7"));
        PosProvider till;
        runTask(till.loadProducts());
        // The search gives true even when it finds nothing, as for "999"; an answer that is
        // dropped gives false.
        QVERIFY(runTask(till.searchByBarcode(scanned)));
        QCOMPARE(shownSkus(till), shown);
    }

    // A part of a label is looked for on the database reader: what sets the grid before it answers
    // (a scan's product, a category, a name search, a later search) keeps the grid, and the answer is
    // dropped. A whole label shows at once.
    void aLateBarcodeAnswerIsDropped_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a scan's product") << "scan" << QStringList{"PK1"};
        // The grid is left empty, and the late answer must not fill it with MC-1.
        QTest::newRow("a scan that named nothing") << "scan of nothing" << QStringList{};
        QTest::newRow("a category") << "category" << QStringList{"PK1"};
        QTest::newRow("a name search") << "name" << QStringList{"GT-2"};
        QTest::newRow("a whole label") << "label" << QStringList{"GT-2"};
    }

    void aLateBarcodeAnswerIsDropped() {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, shown);
        const QHash<QString, qint64> idOf = storedIdsBySku();
        storeFilterLabel(idOf.value(QStringLiteral("MC-1")), QStringLiteral("8964000123"));
        storeFilterLabel(idOf.value(QStringLiteral("GT-2")), QStringLiteral("5512"));
        PosProvider till;
        runTask(till.loadProducts());
        // Declared outside the block below so that the pending search outlives the held reader.
        std::optional<QCoro::Task<bool>> late;
        {
            HeldReader held;
            // "000123" is only part of MC-1's label, so this search has to wait for the reader,
            // which is held until the block ends.
            late.emplace(till.searchByBarcode(QStringLiteral("000123")));
            if (meanwhile == QLatin1String("scan")) {
                till.showProduct(idOf.value(QStringLiteral("PK1")));
            } else if (meanwhile == QLatin1String("scan of nothing")) {
                till.showProduct(std::nullopt);
            } else if (meanwhile == QLatin1String("category")) {
                till.filterByCategory(QStringLiteral("Dairy"));
            } else if (meanwhile == QLatin1String("name")) {
                till.searchProducts(QStringLiteral("green"));
            } else {
                // Shown at once, the reader still held.
                QVERIFY(runTask(till.searchByBarcode(QStringLiteral("5512"))));
            }
            // Checked while the reader is still held: the later action shows its result without
            // waiting for the older search.
            QCOMPARE(shownSkus(till), shown);
        }
        // With the reader free the old search can finish, and false says that its answer was not
        // used.
        QVERIFY(!runTask(std::move(*late)));
        // An answer applied late would show MC-1 here.
        QCOMPARE(shownSkus(till), shown);
    }

    // A sale during a search puts the sold product's new stock in its row, and the next keystroke
    // still finds it there.
    void aSaleKeepsTheSearchInStep() {
        PosProvider till;
        runTask(till.loadProducts());
        till.searchProducts(QStringLiteral("cha"));
        QCOMPARE(shownSkus(till), (QStringList{"MC-1", "CB-3"}));
        // Row 1 is CB-3. Added twice, it becomes one cart line of two units, so its stock goes
        // from 20 to 18.
        till.addToCart(till.filteredAt(1));
        till.addToCart(till.filteredAt(1));
        // Created after the cart is filled, so it counts only the row changes that the sale
        // causes.
        QSignalSpy rowChanged(&till, &PosProvider::filteredRowChanged);
        QVERIFY(till.placeOrder(1));
        // One sold product gives one signal, however many units were sold, and its first argument
        // is the grid row.
        QCOMPARE(rowChanged.size(), 1);
        QCOMPARE(rowChanged.first().first().toInt(), 1);
        QCOMPARE(till.filteredAt(1).quantity, 18);
        till.searchProducts(QStringLiteral("chai"));
        QCOMPARE(shownSkus(till), (QStringList{"MC-1", "CB-3"}));
        // A search that kept its own copies from before the sale would show 20 again.
        QCOMPARE(till.filteredAt(1).quantity, 18);
        till.searchProducts(QString());
        // No category was chosen, so clearing the text brings back all four active products.
        QCOMPARE(till.filteredCount(), 4);
        // Placing the order also starts a push; waiting for its end keeps the till alive until it
        // is done.
        QTRY_VERIFY(!till.isPushing());
    }
};

QTEST_MAIN(PosProductFilterTest)
#include "pos_product_filter_test.moc"
