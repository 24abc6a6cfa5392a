#include "core/localization/app_language.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "services/database/busy_wait.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_restore.h"
#include "support/run_task.h"
#include "support/shop_product.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <atomic>
#include <future>
#include <thread>

namespace {

// Tea, 10 in stock, as the server holds it: nothing waits to be sent, so a restore may run.
Product storedTea() {
    const qint64 id = LocalProductService::instance().addProduct(test_support::newShopProduct(QStringLiteral("Tea")));
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = 900, isSynced = 1 WHERE id = ?"),
                     {id});
    return *LocalProductService::instance().getProductById(id);
}

qint64 restoreRows(const QString& table) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

} // namespace

Q_DECLARE_METATYPE(HeldRestore::End)

// What the window's writes meet while a restore rebuilds the tables on the writer's connection: they
// fail at once, saying why and that nothing was stored, and what was being done stays for another
// try; once the restore has ended, the same write is stored, and a write waits for the file again.
class WritesDuringRestoreTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

private slots:
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        monitor->setConnected(false); // nothing is sent: the writes stay here
    }

    void init() {
        env.resetDatabase();
        LocalProductService::instance().init();
        OrderService::instance().init();
    }

    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    void aWriteDuringTheRestoreFailsAtOnceAndStoresNothing_data() {
        QTest::addColumn<HeldRestore::End>("end");
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("saleError");
        QTest::addColumn<QString>("editError");
        const QString english = QStringLiteral(
            "A restore of your data is running, so nothing was stored. Try again when it has finished.");
        const QString urdu = QStringLiteral("آپ کے ڈیٹا کی بحالی جاری ہے، اس لیے کچھ محفوظ نہیں ہوا۔ بحالی "
                                            "مکمل ہونے پر دوبارہ کوشش کریں۔");
        QTest::newRow("the restore commits") << HeldRestore::End::commits << false << "Order failed: " + english
                                             << "Failed to update product: Update product failed: " + english;
        QTest::newRow("the restore is undone") << HeldRestore::End::isUndone << false << "Order failed: " + english
                                               << "Failed to update product: Update product failed: " + english;
        QTest::newRow("in the Urdu window") << HeldRestore::End::commits << true
                                            << QStringLiteral("آرڈر ناکام رہا: ") + urdu
                                            << "Failed to update product: Update product failed: " + urdu;
    }

    void aWriteDuringTheRestoreFailsAtOnceAndStoresNothing() {
        QFETCH(HeldRestore::End, end);
        QFETCH(bool, urdu);
        QFETCH(QString, saleError);
        QFETCH(QString, editError);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        const Product tea = storedTea();
        PosProvider till;
        till.addToCart(tea);
        till.addToCart(tea);
        ProductProvider products(nullptr);
        Product renamed = tea;
        renamed.name = QStringLiteral("Green Tea");
        const QString backup = env.path(QStringLiteral("backup.json"));
        HeldRestore::writeBackupOfOneCategory(backup);

        HeldRestore restore(backup, end);
        QVERIFY(restore.waitUntilHeld());
        // Each write fails as soon as it meets the file, with the reason (after the busy wait it would
        // fail as "database is locked"); reads go on meanwhile.
        QVERIFY(!till.placeOrder(7));
        QCOMPARE(till.error().value_or(QString()), saleError);
        QVERIFY(!runTask(products.updateProduct(renamed)));
        QCOMPARE(products.error().value_or(QString()), editError);
        QCOMPARE(restoreRows(QStringLiteral("orders")), 0);
        QCOMPARE(LocalProductService::instance().getProductById(*tea.id)->quantity, 10);
        QCOMPARE(LocalProductService::instance().getProductById(*tea.id)->name, QStringLiteral("Tea"));
        QCOMPARE(till.cartItems().size(), 1);
        QCOMPARE(till.cartItems().first().quantity, 2);

        restore.release();
        bool committed = true;
        try {
            runTask(restore.running());
        } catch (const std::exception&) {
            committed = false;
        }
        QCOMPARE(committed, end == HeldRestore::End::commits);
        QCOMPARE(restoreRows(QStringLiteral("categories WHERE serverId = 41")), committed ? 1 : 0);

        // The file is the window's again: a write meeting another connection's lock waits for it, as
        // before the restore, and the same sale is stored.
        std::promise<void> locked;
        std::atomic<bool> tried = false;
        std::thread otherConnection([path = env.databasePath().toStdString(), &locked, &tried] {
            SQLite::Database other(path, SQLite::OPEN_READWRITE);
            other.exec("BEGIN IMMEDIATE");
            locked.set_value();
            while (!tried && !BusyWait::writeWaiting(std::chrono::steady_clock::now())) {
                std::this_thread::yield();
            }
            other.exec("COMMIT");
        });
        locked.get_future().wait();
        const std::optional<Order> sale = till.placeOrder(7);
        tried = true;
        otherConnection.join();
        QVERIFY2(sale.has_value(), qPrintable(till.error().value_or(QString())));
        QCOMPARE(restoreRows(QStringLiteral("orders")), 1);
        QCOMPARE(LocalProductService::instance().getProductById(*tea.id)->quantity, 8);
        QVERIFY(runTask(products.updateProduct(renamed)));
        QCOMPARE(LocalProductService::instance().getProductById(*tea.id)->name, QStringLiteral("Green Tea"));
    }
};

QTEST_MAIN(WritesDuringRestoreTest)
#include "writes_during_restore_test.moc"
