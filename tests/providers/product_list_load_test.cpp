#include "core/app_error.h"
#include "providers/low_stock_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_reader.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

// A stored product of the category Snacks, alert level 2.
qint64 storeListedProduct(const QString& name, qint64 stock) {
    return *test_support::storeShopProduct(name, QStringLiteral("Snacks"), stock).id;
}

// Name and stock of each product of a list, in its order.
QStringList namesAndStock(const QList<Product>& products) {
    QStringList shown;
    for (const Product& product : products) {
        shown.append(product.name + QLatin1Char(':') + QString::number(product.quantity));
    }
    return shown;
}

// When a change made on the interface thread lands against a load: before the load's read runs on
// the reader's thread, or after the read and before its list is put in place.
enum class ChangeLands { BeforeTheRead, AfterTheRead };

} // namespace

Q_DECLARE_METATYPE(ChangeLands)

namespace {

// Starts a load, runs the change where asked, and then lets the load end.
template <typename Holder, typename Change>
void loadAcrossAChange(Holder& holder, ChangeLands lands, Change change) {
    std::optional<decltype(holder.loadProducts())> load;
    {
        // Started while the reader is held, so that the load waits for its read (a read of a few
        // rows may otherwise be done before the load looks).
        HeldReader held;
        load.emplace(holder.loadProducts());
        if (lands == ChangeLands::BeforeTheRead) {
            change();
        }
    }
    if (lands == ChangeLands::AfterTheRead) {
        waitForTheReader();
        change();
    }
    // The change ran without turning the event loop: the load had not ended.
    QVERIFY(holder.isLoading());
    runTask(std::move(*load));
}

} // namespace

// The product lists of the till and of the catalogue, read on the database reader's thread: a change
// made here while a load runs is not lost whichever way it falls, a load started later wins over an
// earlier one, a failed load keeps the list, and a holder may go away while its load runs.
class ProductListLoadTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(false);
        LocalProductService::instance().init();
        OrderService::instance().init();
    }

    void changesWhileLoading_data() {
        QTest::addColumn<ChangeLands>("lands");
        QTest::newRow("before the read") << ChangeLands::BeforeTheRead;
        QTest::newRow("after the read") << ChangeLands::AfterTheRead;
    }

    // A sale placed while the till's products load shows its lowered stock once the load is done.
    void aSaleWhileTheTillLoads_data() { changesWhileLoading_data(); }
    void aSaleWhileTheTillLoads() {
        QFETCH(ChangeLands, lands);
        const qint64 tea = storeListedProduct(QStringLiteral("Tea"), 5);
        storeListedProduct(QStringLiteral("Milk"), 4);
        PosProvider till;
        runTask(till.loadProducts());
        till.addToCart(*LocalProductService::instance().getProductById(tea));
        till.addToCart(*LocalProductService::instance().getProductById(tea));
        loadAcrossAChange(till, lands, [&till] { QVERIFY(till.placeOrder(1)); });
        const QStringList expected{QStringLiteral("Tea:3"), QStringLiteral("Milk:4")};
        QCOMPARE(namesAndStock(till.products()), expected);
        QCOMPARE(namesAndStock(till.filteredProducts()), expected);
        QVERIFY(!till.isLoading());
        QTRY_VERIFY(!till.isPushing());
    }

    // A product added, edited or deleted on the catalogue while it loads is shown as stored, once.
    void anEditWhileTheCatalogueLoads_data() {
        QTest::addColumn<ChangeLands>("lands");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("shown");
        const QList<std::pair<const char*, ChangeLands>> landings{
            {"before the read", ChangeLands::BeforeTheRead}, {"after the read", ChangeLands::AfterTheRead}};
        for (const auto& [when, lands] : landings) {
            QTest::addRow("added %s", when) << lands << "add" << QStringList{"Tea:5", "Milk:4", "Salt:9"};
            QTest::addRow("renamed %s", when) << lands << "rename" << QStringList{"Green tea:5", "Milk:4"};
            QTest::addRow("deleted %s", when) << lands << "delete" << QStringList{"Milk:4"};
            QTest::addRow("restocked %s", when) << lands << "restock" << QStringList{"Tea:7", "Milk:4"};
        }
    }
    void anEditWhileTheCatalogueLoads() {
        QFETCH(ChangeLands, lands);
        QFETCH(QString, edit);
        QFETCH(QStringList, shown);
        const qint64 tea = storeListedProduct(QStringLiteral("Tea"), 5);
        storeListedProduct(QStringLiteral("Milk"), 4);
        ProductProvider catalogue(nullptr);
        runTask(catalogue.loadProducts());
        loadAcrossAChange(catalogue, lands, [&] {
            if (edit == QLatin1String("add")) {
                Product salt = *LocalProductService::instance().getProductById(tea);
                salt.name = QStringLiteral("Salt");
                salt.sku = QStringLiteral("SKU-Salt");
                salt.quantity = 9;
                QVERIFY(runTask(catalogue.addProduct(salt)));
            } else if (edit == QLatin1String("rename")) {
                Product renamed = *LocalProductService::instance().getProductById(tea);
                renamed.name = QStringLiteral("Green tea");
                QVERIFY(runTask(catalogue.updateProduct(renamed)));
            } else if (edit == QLatin1String("delete")) {
                QVERIFY(runTask(catalogue.deleteProduct(tea)));
            } else {
                QVERIFY(runTask(catalogue.restockProduct(tea, 2)));
            }
        });
        QCOMPARE(namesAndStock(catalogue.allProducts()), shown);
        QCOMPARE(namesAndStock(catalogue.filteredProducts()), shown);
        QVERIFY(!catalogue.isLoading());
    }

    // A product saved while the low-stock lists load is on the tab where it now belongs once the
    // load is done.
    void aSaveWhileTheLowStockListsLoad_data() { changesWhileLoading_data(); }
    void aSaveWhileTheLowStockListsLoad() {
        QFETCH(ChangeLands, lands);
        const qint64 tea = storeListedProduct(QStringLiteral("Tea"), 2);
        storeListedProduct(QStringLiteral("Milk"), 0);
        LowStockProvider lowStock;
        QVERIFY(runTask(lowStock.loadProducts()));
        loadAcrossAChange(lowStock, lands, [&lowStock, tea] {
            Product emptied = *LocalProductService::instance().getProductById(tea);
            emptied.quantity = 0;
            LocalProductService::instance().updateProduct(emptied);
            lowStock.refreshProduct(tea);
        });
        QVERIFY(lowStock.lowProducts().isEmpty());
        QCOMPARE(namesAndStock(lowStock.outProducts()),
                 (QStringList{QStringLiteral("Tea:0"), QStringLiteral("Milk:0")}));
        QVERIFY(!lowStock.error());
    }

    // Of two loads that overlap, the one started last sets the list, even when the earlier one ends
    // first; the holder shows loading until then.
    void theLoadStartedLastWins() {
        storeListedProduct(QStringLiteral("Tea"), 5);
        PosProvider till;
        ProductProvider catalogue(nullptr);
        LowStockProvider lowStock;
        QList<qsizetype> tillResets;
        QList<qsizetype> catalogueResets;
        connect(&till, &PosProvider::filteredReset, this, [&] { tillResets.append(till.products().size()); });
        connect(&catalogue, &ProductProvider::filteredReset, this,
                [&] { catalogueResets.append(catalogue.allProducts().size()); });
        std::optional<HeldReader> heldFirst;
        heldFirst.emplace();
        QCoro::Task<void> firstTill = till.loadProducts();
        QCoro::Task<void> firstCatalogue = catalogue.loadProducts();
        QCoro::Task<bool> firstLowStock = lowStock.loadProducts();
        heldFirst.reset();
        // The first reads are done, and their lists wait for the event loop.
        waitForTheReader();
        storeListedProduct(QStringLiteral("Milk"), 0);
        HeldReader held;
        QCoro::Task<void> lastTill = till.loadProducts();
        QCoro::Task<void> lastCatalogue = catalogue.loadProducts();
        QCoro::Task<bool> lastLowStock = lowStock.loadProducts();
        runTask(std::move(firstTill));
        runTask(std::move(firstCatalogue));
        QVERIFY(runTask(std::move(firstLowStock)));
        QVERIFY(till.isLoading());
        QVERIFY(catalogue.isLoading());
        QVERIFY(lowStock.isLoading());
        QVERIFY(tillResets.isEmpty());
        QVERIFY(catalogueResets.isEmpty());
        QVERIFY(lowStock.getCategories().isEmpty());
        held.release();
        runTask(std::move(lastTill));
        runTask(std::move(lastCatalogue));
        QVERIFY(runTask(std::move(lastLowStock)));
        QCOMPARE(namesAndStock(lowStock.outProducts()), QStringList{QStringLiteral("Milk:0")});
        QVERIFY(!lowStock.isLoading());
        QCOMPARE(tillResets, QList<qsizetype>{2});
        QCOMPARE(catalogueResets, QList<qsizetype>{2});
        QVERIFY(!till.isLoading());
        QVERIFY(!catalogue.isLoading());
    }

    // A read that fails (here the table is gone from the file) keeps the list shown and says why.
    void aFailedLoadKeepsTheList() {
        storeListedProduct(QStringLiteral("Tea"), 5);
        PosProvider till;
        runTask(till.loadProducts());
        SQLite::Database& db = DatabaseService::instance().database();
        db.exec("ALTER TABLE products RENAME TO products_away");
        runTask(till.loadProducts());
        db.exec("ALTER TABLE products_away RENAME TO products");
        QCOMPARE(namesAndStock(till.products()), QStringList{QStringLiteral("Tea:5")});
        QCOMPARE(till.filteredCount(), 1);
        QVERIFY(till.error());
        QVERIFY2(
            till.error()->startsWith(QStringLiteral("Failed to load products: Get active products failed: ")),
            qPrintable(*till.error()));
        QVERIFY(!till.isLoading());
    }

    // The holder may go away while its read runs, and the database may close under it: the load ends
    // without touching the holder.
    void teardownWhileTheReadRuns_data() {
        QTest::addColumn<bool>("closeTheDatabase");
        QTest::newRow("the holder goes away") << false;
        QTest::newRow("the holder and the database go away") << true;
    }
    void teardownWhileTheReadRuns() {
        QFETCH(bool, closeTheDatabase);
        storeListedProduct(QStringLiteral("Tea"), 5);
        auto* till = new PosProvider;
        auto* catalogue = new ProductProvider(nullptr);
        std::optional<QCoro::Task<void>> tillLoad;
        std::optional<QCoro::Task<void>> catalogueLoad;
        {
            HeldReader held;
            tillLoad.emplace(till->loadProducts());
            catalogueLoad.emplace(catalogue->loadProducts());
            delete till;
            delete catalogue;
            if (closeTheDatabase) {
                held.release();
                DatabaseService::instance().closeDatabase();
            }
        }
        runTask(std::move(*tillLoad));
        runTask(std::move(*catalogueLoad));
    }
};

QTEST_MAIN(ProductListLoadTest)
#include "product_list_load_test.moc"
