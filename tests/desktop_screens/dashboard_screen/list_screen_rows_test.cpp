#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "desktop_screens/dashboard_screen/products/edit_product_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/category_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_reader.h"
#include "support/product_rows.h"
#include "support/purchase_bills.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QtTest>
#include <memory>

// The long lists of the products, purchases and barcode labels screens, and the till's products, are
// held while such a screen is open and let go when it closes, so that a tour of the screens does not keep every list
// for the rest of the run; the next visit reads its list again.
class ListScreenRowsTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;

    SyncedListBase& rowsOf(const QString& route) const {
        AppProviders& holders = shell->providers();
        if (route == AppRoutes::purchaseList) {
            return holders.purchase().syncedRows();
        }
        if (route == AppRoutes::printBarcode) {
            return holders.barcode().syncedRows();
        }
        return holders.product().syncedRows();
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        LocalProductService::instance().init();
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() { shell.reset(); }

    void rowsGoWhenTheScreenCloses_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("products") << AppRoutes::products;
        QTest::newRow("purchases") << AppRoutes::purchaseList;
        QTest::newRow("barcode labels") << AppRoutes::printBarcode;
    }

    void rowsGoWhenTheScreenCloses() {
        QFETCH(QString, route);
        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        const Product milk = storeShopProduct(QStringLiteral("Milk"));
        test_support::enterPurchase(QStringLiteral("Metro"), tea, 3, QStringLiteral("B-1"));
        test_support::enterPurchase(QStringLiteral("Metro"), milk, 2, QStringLiteral("B-2"));
        runTask(shell->providers().barcode().generateForProductsBulk());
        QVERIFY(signInForProducts(*shell, true));
        SyncedListBase& rows = rowsOf(route);

        shell->open(route);
        QTRY_COMPARE(rows.rowCount(), 2);
        QTRY_VERIFY(!rows.isLoading() && !rows.isPushing());
        shell->open(AppRoutes::category);
        QTRY_COMPARE(rows.rowCount(), 0);
        QVERIFY(!rows.inUse());

        shell->open(route);
        QTRY_COMPARE(rows.rowCount(), 2);
        QTRY_VERIFY(!rows.isLoading() && !rows.isPushing());
    }

    // A product's edit page opens over the products list: the list stays for the way back.
    void aPageOverTheListKeepsIt() {
        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        QVERIFY(signInForProducts(*shell, true));
        AppProviders& holders = shell->providers();
        shell->open(AppRoutes::products);
        SyncedListBase& rows = holders.product().syncedRows();
        QTRY_COMPARE(rows.rowCount(), 1);
        shell->navigator().push(new EditProductScreen(FrameHolders::of(holders), holders.product(),
                                                      holders.barcode(), holders.category(), tea));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rows.rowCount(), 1);
        QVERIFY(shell->navigator().pop());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rows.rowCount(), 1);
    }

    // The till's products go when the till closes; the sale being rung up stays, and the next opening
    // reads the products again. A page opened over the till (its header's Attendance) keeps them.
    void tillProductsGoWhenTheTillCloses() {
        storeShopProduct(QStringLiteral("Tea"));
        storeShopProduct(QStringLiteral("Milk"));
        QVERIFY(signInForProducts(*shell, true));
        PosProvider& till = shell->providers().pos();
        shell->open(AppRoutes::pos);
        QTRY_COMPARE(till.products().size(), 2);
        QTRY_VERIFY(!till.isLoading());
        QCOMPARE(till.filteredCount(), 2);
        till.addToCart(till.filteredAt(0));

        shell->navigator().pushNamed(AppRoutes::attendance);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(till.inUse());
        QCOMPARE(till.products().size(), 2);
        QVERIFY(shell->navigator().pop());

        shell->open(AppRoutes::category);
        QTRY_COMPARE(till.products().size(), 0);
        QVERIFY(!till.inUse());
        QCOMPARE(till.filteredCount(), 0);
        QCOMPARE(till.itemCount(), 1);

        shell->open(AppRoutes::pos);
        QTRY_COMPARE(till.products().size(), 2);
        QTRY_VERIFY(!till.isLoading());
        QCOMPARE(till.filteredCount(), 2);
        QCOMPARE(till.itemCount(), 1);
        QCOMPARE(till.cartItems().first().quantity, 1);
    }

    // A till closed while its products are still being read keeps none of them.
    void aReadUnderWayWhenTheTillClosesKeepsNothing() {
        storeShopProduct(QStringLiteral("Tea"));
        QVERIFY(signInForProducts(*shell, true));
        PosProvider& till = shell->providers().pos();
        {
            HeldReader held;
            QVERIFY(shell->openWithoutWaiting(AppRoutes::pos));
            QVERIFY(till.isLoading());
            shell->openWithoutWaiting(AppRoutes::category);
            QTRY_VERIFY(!till.inUse());
            QTRY_VERIFY(!till.isLoading());
        }
        // The read ends and hands its products over: they are dropped.
        takeTheReadersAnswers();
        QCOMPARE(till.products().size(), 0);
        QVERIFY(!till.isLoading());

        shell->open(AppRoutes::pos);
        QTRY_COMPARE(till.products().size(), 1);
        QTRY_VERIFY(!till.isLoading());
    }
};

QTEST_MAIN(ListScreenRowsTest)
#include "list_screen_rows_test.moc"
