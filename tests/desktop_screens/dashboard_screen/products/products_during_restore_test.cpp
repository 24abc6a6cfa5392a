#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "desktop_screens/dashboard_screen/products/product_table_model.h"
#include "desktop_screens/dashboard_screen/products/products_screen.h"
#include "desktop_screens/dashboard_screen/products/restock_dialog.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/product_provider.h"
#include "providers/sync/sync_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/restore_gate.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_restore.h"
#include "support/product_rows.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/sent_shop.h"
#include "support/server_calls.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
const QString restoreRunning = QStringLiteral(
    "A restore of your data is running, so nothing was stored. Try again when it has finished.");

qint64 labels() {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM generated_barcodes"));
}

QJsonObject backupProduct(qint64 id, const QString& name) {
    return QJsonObject{{"id", id},          {"name", name},  {"sku", name.toUpper() + QStringLiteral("-1")},
                       {"category", "Tea"}, {"brand", "House"}, {"unit", "Pc"},
                       {"salePrice", 100},  {"purchasePrice", 80}, {"quantity", 5},
                       {"createdOn", "2026-01-02T09:00:00.000"}};
}
} // namespace

// What the products screen writes by itself while a restore runs (the labels of products that have
// none, the push of unsent products) waits for the restore's end, without a word: the labels are then
// given. What the owner asks for meanwhile (a sync, a restock) is refused with the restore's sentence.
class ProductsDuringRestoreTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    int accounts = 0;

    // Two products, sent, without a label; the owner signed in here and on the server.
    void signedInShopWithUnlabelledProducts() {
        QVERIFY(signInForProducts(*shell, true));
        sentShopOnline(server, *monitor, QStringLiteral("products%1@shop.test").arg(++accounts),
                       {QStringLiteral("Tea"), QStringLiteral("Milk")});
    }

    // The server's backup: the owner signed in here and two other products, none with a label;
    // answered after a while.
    void serveBackupOfTwoProducts() {
        const QJsonObject owner{{"id", 900},           {"name", "Owner"},  {"email", "owner@shop.test"},
                                {"role", "owner"},     {"status", true},
                                {"createdOn", "2026-01-01T08:00:00.000"}};
        const QJsonObject backup{
            {"success", true},
            {"users", QJsonArray{owner}},
            {"data", QJsonObject{{"products", QJsonArray{backupProduct(61, QStringLiteral("Rice")),
                                                         backupProduct(62, QStringLiteral("Sugar"))}}}}};
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"),
                            fault(200, QJsonDocument(backup).toJson(QJsonDocument::Compact), 2500));
    }

    // Opens the products screen and waits for its first load to end.
    ProductsScreen* openProducts() {
        auto* screen = qobject_cast<ProductsScreen*>(shell->open(AppRoutes::products));
        if (screen == nullptr) {
            return nullptr;
        }
        QSignalSpy opened(screen, &ProductsScreen::opened);
        return opened.wait(10000) ? screen : nullptr;
    }


private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        server.faults().clear();
        server.clearRequests();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        LocalProductService::instance().init();
        shell = std::make_unique<ShellFixture>();
        signedInShopWithUnlabelledProducts();
    }

    void cleanup() { shell.reset(); }

    // While the backup downloads: the screen opens without a word and writes nothing (the restore
    // then goes through); once the restore has ended the restored products get their labels.
    void whileTheBackupDownloads() {
        serveBackupOfTwoProducts();
        SyncProvider& restore = shell->providers().sync();
        QCoro::Task<bool> running = restore.restoreFromCloud();
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));

        ProductsScreen* screen = openProducts();
        QVERIFY(screen != nullptr);
        QTest::qWait(100);
        QCOMPARE(ShellFixture::toastMessages(), QStringList());
        QCOMPARE(labels(), 0);

        // The owner's own sync is refused, saying why.
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{restoreRunning});
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/products")), 0);

        QVERIFY2(runTask(std::move(running)), qPrintable(restore.errorText().value_or(QString())));
        QTRY_COMPARE(labels(), 2);
        QCOMPARE(SqlRows::scalar(DatabaseService::db(),
                                 QStringLiteral("SELECT COUNT(*) FROM generated_barcodes WHERE productId IN (61, 62) "
                                                "AND barcodeValue IN ('RICE-1', 'SUGAR-1')")),
                 2);
        QVERIFY(!ShellFixture::toastMessages().contains(QStringLiteral("New products were not given barcode labels")));
    }

    // While the tables are rebuilt (the file is the rebuild's): the screen opens without a word, a
    // restock the owner asks for is refused with the restore's sentence, and the labels are given
    // once the restore has ended, whether the screen is still open or not.
    void whileTheTablesAreRebuilt_data() {
        QTest::addColumn<bool>("closedBeforeTheEnd");
        QTest::newRow("the screen still open") << false;
        QTest::newRow("the screen closed") << true;
    }

    void whileTheTablesAreRebuilt() {
        QFETCH(bool, closedBeforeTheEnd);
        const QString backup = env.path(QStringLiteral("backup.json"));
        HeldRestore::writeBackupOfOneCategory(backup);
        std::optional<RestoreGate::Restore> restoring{std::in_place};
        HeldRestore rebuild(backup, HeldRestore::End::commits);
        QVERIFY(rebuild.waitUntilHeld());

        ProductsScreen* screen = openProducts();
        QVERIFY(screen != nullptr);
        QTest::qWait(100);
        QCOMPARE(ShellFixture::toastMessages(), QStringList());
        QCOMPARE(labels(), 0);

        const Product tea = LocalProductService::instance().getAllProducts().constFirst();
        QVERIFY(!runTask(shell->providers().product().restockProduct(*tea.id, 3)));
        const QString refused = shell->providers().product().error().value_or(QString());
        QVERIFY2(refused.endsWith(restoreRunning), qPrintable(refused));

        if (closedBeforeTheEnd) {
            shell->open(AppRoutes::dashboard);
        }
        rebuild.release();
        runTask(rebuild.running());
        QCOMPARE(labels(), 0);
        restoring.reset();
        QTRY_COMPARE(labels(), 2);
        QVERIFY(!ShellFixture::toastMessages().contains(QStringLiteral("New products were not given barcode labels")));
    }
};

QTEST_MAIN(ProductsDuringRestoreTest)
#include "products_during_restore_test.moc"
