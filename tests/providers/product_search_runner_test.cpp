#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/product_search.h"
#include "providers/product_suggestions.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_reader.h"
#include "support/long_catalogue.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QList>
#include <QStringList>
#include <QtTest>
#include <optional>

namespace {

constexpr int catalogueSize = longCatalogueSize;

QStringList catalogueView(const ProductProvider& products) {
    QStringList names;
    for (int row = 0; row < products.filteredCount(); ++row) {
        names.append(products.filteredAt(row).name);
    }
    return names;
}

QStringList tillGrid(const PosProvider& till) {
    QStringList names;
    for (int row = 0; row < till.filteredCount(); ++row) {
        names.append(till.filteredAt(row).name);
    }
    return names;
}

} // namespace

// Product searches over more products than a search looks at where it is asked: the first word runs
// on the database reader, and what is shown meanwhile, what a later ask does to it and what a change
// of the list meanwhile does, in the catalogue, at the till and in the purchase pickers.
class ProductSearchRunnerTest : public QObject {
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
        storeLongCatalogue();
    }

    // While the search runs the view keeps what it showed and says that it searches; once the
    // reader answers it shows the matches, as the plain rule gives them.
    void theCatalogueShowsItsViewUntilTheMatchesAreIn() {
        ProductProvider products(nullptr);
        runTask(products.loadProducts());
        const QStringList everything = catalogueView(products);
        QCOMPARE(everything.size(), catalogueSize);
        {
            HeldReader held;
            products.setSearchQuery(QStringLiteral("TEA"));
            QVERIFY(products.isSearching());
            QCOMPARE(catalogueView(products), everything);
        }
        QTRY_VERIFY(!products.isSearching());
        QCOMPARE(catalogueView(products), storedMatches(QStringLiteral("tea")));
        QCOMPARE(catalogueView(products).size(), catalogueSize / 500);
        // The next letters narrow those few where they are asked.
        products.setSearchQuery(QStringLiteral("tea 10"));
        QVERIFY(!products.isSearching());
        QCOMPARE(catalogueView(products), storedMatches(QStringLiteral("tea 10")));
    }

    // A product changed, added or deleted while the search ran is met by the search made again: the
    // view is what the plain rule gives for the list as it is.
    void aCatalogueChangedMeanwhileIsSearchedAgain_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed into a match") << "rename";
        QTest::newRow("a match deleted") << "delete";
    }

    void aCatalogueChangedMeanwhileIsSearchedAgain() {
        QFETCH(QString, change);
        ProductProvider products(nullptr);
        runTask(products.loadProducts());
        const Product first = products.allProducts().first(); // "Green Tea 0"
        const Product second = products.allProducts().at(2);  // "Item 2"
        {
            HeldReader held;
            products.setSearchQuery(QStringLiteral("tea"));
            if (change == QLatin1String("rename")) {
                Product renamed = second;
                renamed.name = QStringLiteral("Tea Cups");
                QVERIFY(runTask(products.updateProduct(renamed)));
            } else {
                QVERIFY(runTask(products.deleteProduct(*first.id)));
            }
        }
        QTRY_VERIFY(!products.isSearching());
        QCOMPARE(catalogueView(products), storedMatches(QStringLiteral("tea")));
    }

    // The till's grid the same: a search whose grid was set otherwise meanwhile is dropped (its Enter
    // adds nothing), and the grid keeps what was set later.
    void aLateTillSearchIsDropped_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("a later word") << "word";
        QTest::newRow("a category") << "category";
        QTest::newRow("a scan") << "scan";
        QTest::newRow("the products read again") << "load";
    }

    void aLateTillSearchIsDropped() {
        QFETCH(QString, meanwhile);
        PosProvider till;
        runTask(till.loadProducts());
        std::optional<QCoro::Task<bool>> late;
        std::optional<QCoro::Task<bool>> later;
        std::optional<QCoro::Task<void>> load;
        {
            HeldReader held;
            if (meanwhile == QLatin1String("load")) {
                // Read before the search answers: the reader runs what it is asked in turn.
                load.emplace(till.loadProducts());
            }
            late.emplace(till.findProducts(QStringLiteral("tea")));
            if (meanwhile == QLatin1String("word")) {
                later.emplace(till.findProducts(QStringLiteral("milk")));
            } else if (meanwhile == QLatin1String("category")) {
                till.filterByCategory(QStringLiteral("Dairy"));
            } else if (meanwhile == QLatin1String("scan")) {
                till.showProduct(till.products().at(7).id);
            }
        }
        if (load) {
            runTask(std::move(*load));
        }
        QVERIFY(!runTask(std::move(*late)));
        if (later) {
            QVERIFY(runTask(std::move(*later)));
        }
        QStringList expected;
        if (meanwhile == QLatin1String("word") || meanwhile == QLatin1String("category")) {
            expected = storedMatches(QStringLiteral("milk")); // every milk is of the dairy
        } else if (meanwhile == QLatin1String("scan")) {
            expected = QStringList{longCatalogueName(7)};
        } else {
            expected = storedMatches(QString());
        }
        QCOMPARE(tillGrid(till), expected);
    }

    // Nothing else came: the till's grid shows the search's matches once the reader answers.
    void theTillShowsTheMatchesWhenTheyAreIn() {
        PosProvider till;
        runTask(till.loadProducts());
        std::optional<QCoro::Task<bool>> search;
        {
            HeldReader held;
            search.emplace(till.findProducts(QStringLiteral("Tea")));
            QCOMPARE(till.filteredCount(), catalogueSize);
        }
        QVERIFY(runTask(std::move(*search)));
        QCOMPARE(tillGrid(till), storedMatches(QStringLiteral("tea")));
    }

    // The purchase and return pickers look through their products on the reader: each text answers
    // the plain rule (name or SKU), a text answered while the reader is held waits for it.
    void thePickerFindsAwayAsItFindsHere_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "TEA";
        QTest::newRow("SKU") << "bk-10";
        QTest::newRow("nothing") << "zzz";
    }

    void thePickerFindsAwayAsItFindsHere() {
        QFETCH(QString, text);
        ProductSuggestions picker;
        picker.take(runTask(ProductSuggestions::read()));
        QCOMPARE(picker.products().size(), catalogueSize);
        std::optional<QCoro::Task<QList<qsizetype>>> away;
        {
            HeldReader held;
            away.emplace(picker.matchAway(text));
            QVERIFY(!away->isReady());
        }
        QCOMPARE(runTask(std::move(*away)), picker.match(text));
    }
};

QTEST_GUILESS_MAIN(ProductSearchRunnerTest)
#include "product_search_runner_test.moc"
