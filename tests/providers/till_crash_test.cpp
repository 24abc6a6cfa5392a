#include "core/values/iso_date_time.h"
#include "core/security/token_store.h"
#include "providers/pos_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QProcess>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr const char* crashDatabaseVariable = "TILL_CRASH_DATABASE";
constexpr const char* crashMomentVariable = "TILL_CRASH_MOMENT";

// A product the server knows already, so that its sale goes out at the push.
qint64 storeCrashProduct(const QString& sku, double price, qint64 stock) {
    Product p;
    p.name = QStringLiteral("Item ") + sku;
    p.sku = sku;
    p.category = QStringLiteral("Snacks");
    p.purchasePrice = Money::fromWhole(1);
    p.salePrice = Money::fromDouble(price);
    p.unit = QStringLiteral("pcs");
    p.quantity = stock;
    p.createdBy = QStringLiteral("owner");
    p.productType = QStringLiteral("standard");
    p.status = 1;
    p.createdOn = IsoDateTime::now();
    const qint64 id = LocalProductService::instance().addProduct(p);
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = ?, isSynced = 1 WHERE id = ?"),
                     {9000 + id, id});
    return id;
}

qint64 crashStock(const QString& sku) {
    return SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT quantity FROM products WHERE sku = ?"), {sku})
        ->value(QStringLiteral("quantity"))
        .toLongLong();
}

// The till process is killed the moment SQLite is about to make its first transaction durable.
int killAtCommit(void*) {
    ::kill(::getpid(), SIGKILL);
    return 0;
}

// Or as soon as its first COMMIT has ended: a sale written in more than one transaction would be
// found cut in two.
int killAfterCommit(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql != nullptr && qstrnicmp(sql, "COMMIT", 6) == 0) {
        ::kill(::getpid(), SIGKILL);
    }
    return 0;
}

// The child's part: a two-line sale at a till with no server, killed before its commit or right
// after it, before the background send could run.
[[noreturn]] void sellAndGetKilled(const QString& databasePath, const QByteArray& moment) {
    auto* offline = new FakeConnectivityMonitor;
    offline->setConnected(false);
    ConnectivityMonitor::setInstance(offline);
    DatabaseService::instance().setDatabasePath(databasePath);
    LocalProductService::instance().init();
    OrderService::instance().init();
    PosProvider till;
    for (const char* sku : {"TEA", "RICE"}) {
        const QList<Product> found = LocalProductService::instance().getAllProducts();
        for (const Product& product : found) {
            if (product.sku == QLatin1String(sku)) {
                till.addToCart(product);
                till.addToCart(product);
            }
        }
    }
    if (moment == "before-commit") {
        sqlite3_commit_hook(DatabaseService::db().getHandle(), &killAtCommit, nullptr);
    } else {
        sqlite3_trace_v2(DatabaseService::db().getHandle(), SQLITE_TRACE_PROFILE, &killAfterCommit, nullptr);
    }
    till.placeOrder(1);
    // Not reached unless the sale failed: the parent sees an exit instead of a kill.
    std::_Exit(3);
}

} // namespace

// A till killed (kill -9) in the middle of a sale: after the restart the sale is there whole or not
// at all, and a stored one reaches the server once however often the push runs.
class TillCrashTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

private slots:
    void initTestCase() {
        const QByteArray childDatabase = qgetenv(crashDatabaseVariable);
        if (!childDatabase.isEmpty()) {
            sellAndGetKilled(QString::fromLocal8Bit(childDatabase), qgetenv(crashMomentVariable));
        }
        ConnectivityMonitor::setInstance(monitor);
    }

    void killedSale_data() {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("stored");

        QTest::newRow("killed as the sale commits") << "before-commit" << false;
        QTest::newRow("killed just after the commit") << "after-commit" << true;
    }

    void killedSale() {
        QFETCH(QString, moment);
        QFETCH(bool, stored);
        env.resetDatabase();
        LocalProductService::instance().init();
        OrderService::instance().init();
        storeCrashProduct(QStringLiteral("TEA"), 100, 5);
        storeCrashProduct(QStringLiteral("RICE"), 250, 5);
        DatabaseService::instance().closeDatabase();

        QProcess till;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(crashDatabaseVariable), env.databasePath());
        environment.insert(QString::fromLatin1(crashMomentVariable), moment);
        till.setProcessEnvironment(environment);
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        till.start(QCoreApplication::applicationFilePath(), {QStringLiteral("providers/till_crash_test")});
        QVERIFY(till.waitForFinished(60000));
        QCOMPARE(till.exitStatus(), QProcess::CrashExit);

        // The restart: the file as the killed till left it.
        LocalProductService::instance().init();
        OrderService::instance().init();
        const QList<Order> orders = OrderService::instance().getUnsyncedOrders();
        QCOMPARE(orders.size(), stored ? 1 : 0);
        QCOMPARE(crashStock(QStringLiteral("TEA")), stored ? 3 : 5);
        QCOMPARE(crashStock(QStringLiteral("RICE")), stored ? 3 : 5);
        if (!stored) {
            return;
        }
        QCOMPARE(orders.first().totalAmount, Money::fromWhole(700));

        const DevServerFixture::SignedIn account =
            server.createAccount(QStringLiteral("crash-%1@shop.test").arg(moment), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        PosProvider restarted;
        runTask(restarted.syncUnsyncedOrders());
        runTask(restarted.syncUnsyncedOrders());
        QTRY_VERIFY_WITH_TIMEOUT(!restarted.isPushing(), 20000);
        QJsonArray onServer;
        server.inServer([&](DevAccountServer& dev) { onServer = dev.store().list(account.id, QStringLiteral("orders")); });
        QCOMPARE(onServer.size(), 1);
        const Order sent = *OrderService::instance().getOrderById(*orders.first().id);
        QCOMPARE(sent.isSynced, 1);
        QCOMPARE(*sent.serverId, onServer.first().toObject().value(QStringLiteral("id")).toInteger());
        monitor->setConnected(false);
    }
};

QTEST_GUILESS_MAIN(TillCrashTest)
#include "till_crash_test.moc"
