/*
 * Checks how LowStockProvider sorts products into a low tab and an out-of-stock tab, and how it
 * narrows them by category and search. Products are written through LocalProductService, and the
 * provider sees them only after loadProducts() or, for a single one, refreshProduct(). The
 * filtered list starts on the low tab, and setTabType(false) switches it to the products that have
 * run out. The database is reset before each test and data row, and the product service is then
 * initialised on it.
 */
#include "core/values/iso_date_time.h"
#include "providers/low_stock_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
// Returns the id of the new product, which a test needs for later changes and for
// refreshProduct().
qint64 addStock(const QString& name, const QString& category, qint64 quantity, qint64 alert,
                const QString& sku = QString()) {
    Product product;
    product.name = name;
    // The default is built from the name, so differently named products get different SKUs. A test
    // passes its own when the search has to match by SKU alone.
    product.sku = sku.isEmpty() ? QStringLiteral("SKU-") + name : sku;
    product.category = category;
    product.brand = QStringLiteral("House");
    product.unit = QStringLiteral("Pc");
    product.quantity = quantity;
    product.quantityAlert = alert;
    product.createdBy = QStringLiteral("owner");
    product.createdOn = IsoDateTime::now();
    return LocalProductService::instance().addProduct(product);
}

// Keeps the order of the list, so the comparisons check sequence as well as membership.
QStringList namesOf(const QList<Product>& products) {
    QStringList names;
    for (const Product& product : products) {
        names << product.name;
    }
    return names;
}
} // namespace

class LowStockProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        LocalProductService::instance().init();
    }

    // A product is low when its quantity is above zero and not above its alert, and out when it is
    // exactly zero. With an alert of 5, quantities 3 and 5 are low, 6 is on neither tab and 0 is
    // out.
    void tabs_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("alert");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("out");
        QTest::newRow("below the alert") << qint64(3) << qint64(5) << true << false;
        QTest::newRow("at the alert") << qint64(5) << qint64(5) << true << false;
        QTest::newRow("above the alert") << qint64(6) << qint64(5) << false << false;
        QTest::newRow("none left") << qint64(0) << qint64(5) << false << true;
        QTest::newRow("none left, no alert") << qint64(0) << qint64(0) << false << true;
        // With an alert of zero or below, no positive quantity can be low, so a product goes
        // straight from neither tab to the out tab.
        QTest::newRow("one left, no alert") << qint64(1) << qint64(0) << false << false;
        QTest::newRow("negative alert") << qint64(1) << qint64(-4) << false << false;
        // Negative stock appears on neither tab: it is not above zero, and it is not zero.
        QTest::newRow("negative stock") << qint64(-2) << qint64(5) << false << false;
    }

    void tabs() {
        QFETCH(qint64, quantity);
        QFETCH(qint64, alert);
        QFETCH(bool, low);
        QFETCH(bool, out);
        addStock(QStringLiteral("Tea"), QStringLiteral("Drinks"), quantity, alert);
        LowStockProvider provider;
        provider.init();
        QVERIFY(runTask(provider.loadProducts()));
        QCOMPARE(provider.filteredProducts().size(), low ? 1 : 0);
        provider.setTabType(false);
        QCOMPARE(provider.filteredProducts().size(), out ? 1 : 0);
        // The category is listed in every data row, even when the product is on neither tab.
        QCOMPARE(provider.getCategories(), QStringList{QStringLiteral("Drinks")});
    }

    void categoryAndSearch() {
        addStock(QStringLiteral("Diet cola"), QStringLiteral("Drinks"), 2, 5);
        // Each of the first three products matches "cola" in a different field: Diet cola by its
        // name, this one by its SKU and Fizz by its category.
        addStock(QStringLiteral("Lemonade"), QStringLiteral("drinks"), 2, 5, QStringLiteral("COLA-LEM"));
        addStock(QStringLiteral("Fizz"), QStringLiteral("Cola drinks"), 2, 5);
        addStock(QStringLiteral("Plenty"), QStringLiteral("Stocked"), 50, 5);
        addStock(QStringLiteral("Empty"), QStringLiteral("Drinks"), 0, 5);
        LowStockProvider provider;
        QVERIFY(runTask(provider.loadProducts()));
        // Categories of all products, also those on neither tab, in the order first met.
        QCOMPARE(provider.getCategories(),
                 QStringList({QStringLiteral("Drinks"), QStringLiteral("drinks"),
                              QStringLiteral("Cola drinks"), QStringLiteral("Stocked")}));
        // Upper case on purpose: the names and the category hold the word in other letter cases.
        provider.setSearchQuery(QStringLiteral("COLA"));
        QCOMPARE(
            namesOf(provider.filteredProducts()),
            QStringList({QStringLiteral("Diet cola"), QStringLiteral("Lemonade"), QStringLiteral("Fizz")}));
        // Unlike the search, the category filter minds letter case and takes the whole text:
        // "drinks" and "Cola drinks" both drop out. It also adds to the search instead of
        // replacing it.
        provider.setCategoryFilter(QStringLiteral("Drinks"));
        QCOMPARE(namesOf(provider.filteredProducts()), QStringList{QStringLiteral("Diet cola")});
        provider.setTabType(false);
        QVERIFY(provider.filteredProducts().isEmpty()); // "Empty" does not match COLA
        // Clearing the search leaves the category and the tab as they were, so the one product of
        // "Drinks" with no stock appears.
        provider.setSearchQuery(QString());
        QCOMPARE(namesOf(provider.filteredProducts()), QStringList{QStringLiteral("Empty")});
        // The settings stay for the next load.
        QVERIFY(runTask(provider.loadProducts()));
        QCOMPARE(namesOf(provider.filteredProducts()), QStringList{QStringLiteral("Empty")});
    }

    void oneSavedProductMovesBetweenTabs() {
        const qint64 first = addStock(QStringLiteral("First"), QStringLiteral("A"), 2, 5);
        const qint64 tea = addStock(QStringLiteral("Tea"), QStringLiteral("A"), 2, 5);
        addStock(QStringLiteral("Last"), QStringLiteral("A"), 2, 5);
        LowStockProvider provider;
        QVERIFY(runTask(provider.loadProducts()));
        // Writes to the database behind the provider's back; its lists stay as they were until
        // refreshProduct() is called with the id.
        auto save = [](qint64 id, qint64 quantity) {
            Product product = LocalProductService::instance().getProductById(id).value();
            product.quantity = quantity;
            LocalProductService::instance().updateProduct(product);
        };
        save(tea, 0);
        provider.refreshProduct(tea);
        QCOMPARE(namesOf(provider.lowProducts()),
                 QStringList({QStringLiteral("First"), QStringLiteral("Last")}));
        QCOMPARE(namesOf(provider.outProducts()), QStringList{QStringLiteral("Tea")});
        save(tea, 4);
        provider.refreshProduct(tea);
        // Tea returns to its place between the other two, the order in which they were added, and
        // is not put at the end.
        QCOMPARE(namesOf(provider.lowProducts()),
                 QStringList({QStringLiteral("First"), QStringLiteral("Tea"), QStringLiteral("Last")}));
        // From 2 to 3 the product stays on the low tab, so the refresh has to replace the held
        // copy and not just check which tab it belongs to.
        save(first, 3);
        provider.refreshProduct(first);
        QCOMPARE(provider.lowProducts().first().quantity, 3);
        // 40 is above the alert of 5, so the product leaves the low tab without entering the
        // other.
        save(tea, 40);
        provider.refreshProduct(tea);
        QCOMPARE(namesOf(provider.filteredProducts()),
                 QStringList({QStringLiteral("First"), QStringLiteral("Last")}));
        LocalProductService::instance().deleteProduct(first);
        // Refreshing an id whose product was deleted takes it out of the list.
        provider.refreshProduct(first);
        QCOMPARE(namesOf(provider.filteredProducts()), QStringList{QStringLiteral("Last")});
    }

    void aFailedLoadIsReportedNotRaised() {
        addStock(QStringLiteral("Tea"), QStringLiteral("Drinks"), 2, 5);
        LowStockProvider provider;
        QVERIFY(runTask(provider.loadProducts()));
        // Renaming the table makes the next load fail while its rows are kept, so the same data
        // can be brought back below.
        DatabaseService::db().exec("ALTER TABLE products RENAME TO products_gone");
        QVERIFY(!runTask(provider.loadProducts()));
        QVERIFY(provider.error()->startsWith(QLatin1String("Failed to load products: ")));
        QVERIFY(!provider.isLoading());
        // A failed load keeps the products of the last good one, so the list does not go blank.
        QCOMPARE(provider.filteredProducts().size(), 1);
        DatabaseService::db().exec("ALTER TABLE products_gone RENAME TO products");
        QVERIFY(runTask(provider.loadProducts()));
        // The next successful load clears the error.
        QVERIFY(!provider.error());
    }
};

QTEST_GUILESS_MAIN(LowStockProviderTest)
#include "low_stock_provider_test.moc"
