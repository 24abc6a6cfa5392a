#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "models/category.h"
#include "models/product.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/category_provider.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/create_rule.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/purchase_bills.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <optional>

namespace {
Product teaWithSku(const QString& name) {
    Product product;
    product.name = name;
    product.sku = QStringLiteral("TEA-1");
    product.category = QStringLiteral("Tea");
    product.brand = QStringLiteral("House");
    product.salePrice = Money::fromWhole(100);
    product.purchasePrice = Money::fromWhole(80);
    product.unit = QStringLiteral("pcs");
    product.quantity = 5;
    product.productType = QStringLiteral("standard");
    product.status = 1;
    return product;
}

Category categoryNamed(const QString& name) {
    Category category;
    category.name = name;
    category.status = true;
    return category;
}

RowMap onlyRowOf(const QString& table) {
    const QList<RowMap> rows =
        SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM ") + table);
    return rows.size() == 1 ? rows.first() : RowMap();
}
} // namespace

// What a push does with a create's answer or refusal, through the holders against the development
// server: the key a create goes under, the update that follows a replayed answer, and the server id it
// never takes while that id waits here for its deletion.
class CreateRuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        server.faults().clear();
        server.clearRequests();
        monitor->setConnected(true);
        owner = server.createAccount(QStringLiteral("rule%1@shop.test").arg(++accounts),
                                     QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    void cleanup() {
        lostAnswer.reset();
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        monitor->setConnected(true);
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
    }

    // A create refused for its content (4xx) goes under a new key next; one that failed on the server
    // (5xx), lost its answer or was refused for the caller (the session or a right) goes again under
    // the same key.
    void aRefusalRenewsTheKeyAFailureKeepsIt_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("newKey");
        QTest::newRow("refused: 422") << 422 << true;
        QTest::newRow("conflict: 409") << 409 << true;
        QTest::newRow("session refused: 401") << 401 << false;
        QTest::newRow("a right missing: 403") << 403 << false;
        QTest::newRow("server failure: 503") << 503 << false;
        QTest::newRow("too many requests: 429") << 429 << false;
        QTest::newRow("answer lost") << 0 << false;
    }

    void aRefusalRenewsTheKeyAFailureKeepsIt() {
        QFETCH(int, status);
        QFETCH(bool, newKey);
        SettingsProvider settings;
        AppProviders providers(&settings);
        DevFault fault;
        fault.status = status;
        fault.dropAfterWrite = status == 0;
        fault.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"), fault);
        runTask(providers.category().addCategory(categoryNamed(QStringLiteral("Tea"))));
        runTask(providers.syncManager().flush());

        QStringList keys;
        for (const DevRecordedRequest& request : server.requests()) {
            if (request.method == QLatin1String("POST") &&
                request.path.endsWith(QLatin1String("/categories"))) {
                keys << QString::fromUtf8(request.header("Idempotency-Key"));
            }
        }
        QCOMPARE(keys.size(), 2);
        QVERIFY(!keys.first().isEmpty());
        QCOMPARE(keys.at(0) != keys.at(1), newKey);
        QCOMPARE(providers.syncManager().pendingCount(), 0);
        QCOMPARE(server.inServerRows(owner.id, QStringLiteral("categories")).size(), 1);
    }

    // The case: a category deleted offline and made again under its name is refused while its
    // old self is there; once the deletion went, the next push creates it.
    void aNameFreedLaterIsTakenByTheNextPush() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(providers.category().addCategory(categoryNamed(QStringLiteral("Tea"))));
        const qint64 old = onlyRowOf(QStringLiteral("categories")).value(QStringLiteral("id")).toLongLong();
        monitor->setConnected(false);
        runTask(providers.category().deleteCategory(old));
        runTask(providers.category().addCategory(categoryNamed(QStringLiteral("Tea"))));
        monitor->setConnected(true);
        runTask(providers.syncManager().flush()); // refused (the old one is there), then the deletion goes
        runTask(providers.syncManager().flush());

        QCOMPARE(providers.syncManager().pendingCount(), 0);
        const RowMap row = onlyRowOf(QStringLiteral("categories"));
        const QJsonArray there = server.inServerRows(owner.id, QStringLiteral("categories"));
        QCOMPARE(there.size(), 1);
        QCOMPARE(there.first().toObject().value(QStringLiteral("id")).toInteger(),
                 row.value(QStringLiteral("serverId")).toLongLong());
    }

    // A create whose answer was lost, edited before the push: the push sends it as it first went (the
    // server answers with its first answer), then the edit as an update.
    void anEditAfterALostAnswerReachesTheServer() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        DevFault lost;
        lost.dropAfterWrite = true;
        lost.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"), lost);
        runTask(providers.category().addCategory(categoryNamed(QStringLiteral("Tea"))));
        Category edited = Category::fromMap(onlyRowOf(QStringLiteral("categories")));
        edited.name = QStringLiteral("Green tea");
        runTask(providers.category().updateCategory(edited));
        runTask(providers.syncManager().flush());

        QCOMPARE(providers.syncManager().pendingCount(), 0);
        const QJsonArray there = server.inServerRows(owner.id, QStringLiteral("categories"));
        QCOMPARE(there.size(), 1);
        QCOMPARE(there.first().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Green tea"));
        QCOMPARE(onlyRowOf(QStringLiteral("categories")).value(QStringLiteral("serverId")).toLongLong(),
                 there.first().toObject().value(QStringLiteral("id")).toInteger());
    }

    // A purchase whose create went naming no product for a line whose product had no server id yet
    // (as earlier builds sent it; a bill now waits for its products) and whose answer was lost: once
    // the product has one, the create goes again as it went (the server answers it again, instead of
    // refusing the key with another body and a new key making the bill twice), then an update names
    // the product.
    void aCreateGoesAgainAsItWentWhateverItNamesSince() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        DevFault failing;
        failing.status = 503;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), failing);
        runTask(providers.product().addProduct(teaWithSku(QStringLiteral("Tea"))));
        const Product tea = Product::fromMap(onlyRowOf(QStringLiteral("products")));
        test_support::enterPurchase(QStringLiteral("Ali"), tea, 3, QStringLiteral("PUR-1"));
        // An earlier build's send: the line's product out of the way, the bill names none.
        const RowMap teaRow = onlyRowOf(QStringLiteral("products"));
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM products"));
        loseNextAnswer(QStringLiteral("/purchases"));
        runTask(providers.syncManager().flush()); // the bill goes without its product, unanswered
        SqlRows::insert(DatabaseService::db(), QStringLiteral("products"), teaRow);
        answersComeAgain();
        QCOMPARE(server.inServerRows(owner.id, QStringLiteral("purchases")).size(), 1);
        QVERIFY(onlyRowOf(QStringLiteral("purchases")).value(QStringLiteral("serverId")).isNull());
        server.faults().clear();
        runTask(providers.syncManager().flush());
        runTask(providers.syncManager().flush());

        QCOMPARE(providers.syncManager().pendingCount(), 0);
        const QJsonArray bills = server.inServerRows(owner.id, QStringLiteral("purchases"));
        QCOMPARE(bills.size(), 1);
        QCOMPARE(onlyRowOf(QStringLiteral("purchases")).value(QStringLiteral("serverId")).toLongLong(),
                 bills.first().toObject().value(QStringLiteral("id")).toInteger());
        const QJsonArray lines = server.inServerRows(owner.id, QStringLiteral("purchase_items"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().toObject().value(QStringLiteral("productId")).toInteger(),
                 onlyRowOf(QStringLiteral("products")).value(QStringLiteral("serverId")).toLongLong());
    }

    // A create sent by an earlier version, which kept nothing of what went, edited since: the server
    // refuses its key with the new content. It made the row under that key, so the row keeps the key
    // and stays unsent; a new key would make it twice.
    void aCreateOfAnEarlierVersionIsNeverMadeTwice() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        loseNextAnswer(QStringLiteral("/categories"));
        runTask(providers.category().addCategory(categoryNamed(QStringLiteral("Tea"))));
        answersComeAgain();
        QCOMPARE(server.inServerRows(owner.id, QStringLiteral("categories")).size(), 1);
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM request_keys"));
        Category edited = Category::fromMap(onlyRowOf(QStringLiteral("categories")));
        edited.name = QStringLiteral("Green tea");
        runTask(providers.category().updateCategory(edited));
        runTask(providers.syncManager().flush());
        runTask(providers.syncManager().flush());

        QCOMPARE(server.inServerRows(owner.id, QStringLiteral("categories")).size(), 1);
        QCOMPARE(providers.syncManager().pendingCount(), 1);
        QVERIFY(onlyRowOf(QStringLiteral("categories")).value(QStringLiteral("serverId")).isNull());
    }

    // A product made again offline with the SKU of one deleted offline: the server's 409 names the
    // deleted one, whose queued deletion goes first; the product is then created anew.
    void aConflictNeverAdoptsARowQueuedForDeletion() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(providers.product().addProduct(teaWithSku(QStringLiteral("Tea"))));
        const RowMap old = onlyRowOf(QStringLiteral("products"));
        const qint64 oldServerId = old.value(QStringLiteral("serverId")).toLongLong();
        QVERIFY(oldServerId > 0);
        monitor->setConnected(false);
        runTask(providers.product().deleteProduct(old.value(QStringLiteral("id")).toLongLong()));
        runTask(providers.product().addProduct(teaWithSku(QStringLiteral("Tea again"))));
        monitor->setConnected(true);
        runTask(providers.syncManager().flush());

        QCOMPARE(providers.syncManager().pendingCount(), 0);
        QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
        const RowMap remade = onlyRowOf(QStringLiteral("products"));
        const QJsonArray there = server.inServerRows(owner.id, QStringLiteral("products"));
        QCOMPARE(there.size(), 1);
        const qint64 newServerId = remade.value(QStringLiteral("serverId")).toLongLong();
        QVERIFY(newServerId != oldServerId);
        QCOMPARE(there.first().toObject().value(QStringLiteral("id")).toInteger(), newServerId);
        QCOMPARE(there.first().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Tea again"));
    }

    // A row deleted here before its create was answered leaves nothing on the server: the push sends
    // its create again under its key (the server answers the row it made, or makes it now) and
    // deletes what the answer names.
    void aRowDeletedBeforeItsAnswerLeavesNothingThere_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("carriedOut");
        for (const char* family : {"categories", "products", "generated_barcodes"}) {
            QTest::addRow("%s, answer lost", family) << QString::fromLatin1(family) << true;
            QTest::addRow("%s, server failed", family) << QString::fromLatin1(family) << false;
        }
    }

    void aRowDeletedBeforeItsAnswerLeavesNothingThere() {
        QFETCH(QString, family);
        QFETCH(bool, carriedOut);
        SettingsProvider settings;
        AppProviders providers(&settings);
        if (family == QLatin1String("generated_barcodes")) {
            runTask(providers.product().addProduct(teaWithSku(QStringLiteral("Tea"))));
            runTask(providers.syncManager().flush());
        }
        const QString route = family == QLatin1String("generated_barcodes") ? QStringLiteral("/barcodes/bulk")
                                                                            : QLatin1Char('/') + family;
        DevFault fault;
        fault.dropAfterWrite = carriedOut;
        fault.status = carriedOut ? 0 : 503;
        server.faults().set(QStringLiteral("POST"), route, fault);
        if (family == QLatin1String("categories")) {
            runTask(providers.category().addCategory(categoryNamed(QStringLiteral("Tea"))));
        } else if (family == QLatin1String("products")) {
            runTask(providers.product().addProduct(teaWithSku(QStringLiteral("Tea"))));
        } else {
            runTask(providers.barcode().generateForProduct(
                Product::fromMap(onlyRowOf(QStringLiteral("products"))), QStringLiteral("8900001")));
        }
        runTask(providers.syncManager().flush()); // the create goes, without an answer
        const RowMap made = onlyRowOf(family);
        QVERIFY(made.value(QStringLiteral("serverId")).isNull());
        QCOMPARE(server.inServerRows(owner.id, family).size(), carriedOut ? 1 : 0);
        const qint64 id = made.value(QStringLiteral("id")).toLongLong();
        if (family == QLatin1String("categories")) {
            runTask(providers.category().deleteCategory(id));
        } else if (family == QLatin1String("products")) {
            runTask(providers.product().deleteProduct(id));
        } else {
            runTask(providers.barcode().deleteBarcode(id));
        }
        QCOMPARE(providers.syncManager().pendingCount(), 1); // the deletion there waits
        server.faults().clear();
        runTask(providers.syncManager().flush());

        QCOMPARE(providers.syncManager().pendingCount(), 0);
        QCOMPARE(server.inServerRows(owner.id, family).size(), 0);
    }

    // A product deleted before its create went made again with its SKU and sent: the old create sent
    // again is answered with the new product (409), which is never deleted for it.
    void aDeletedRowsCreateNeverDeletesTheRowItsConflictNames() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        DevFault failing;
        failing.status = 503;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), failing);
        runTask(providers.product().addProduct(teaWithSku(QStringLiteral("Tea"))));
        runTask(providers.syncManager().flush());
        runTask(providers.product().deleteProduct(
            onlyRowOf(QStringLiteral("products")).value("id").toLongLong()));
        monitor->setConnected(false);
        runTask(providers.product().addProduct(teaWithSku(QStringLiteral("Tea again"))));
        monitor->setConnected(true);
        // The old create fails once more while the new product goes; then it is answered with the
        // new product.
        failing.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), failing);
        runTask(providers.syncManager().flush());
        QCOMPARE(server.inServerRows(owner.id, QStringLiteral("products")).size(), 1);
        QCOMPARE(providers.syncManager().pendingCount(), 1);
        runTask(providers.syncManager().flush());

        QCOMPARE(providers.syncManager().pendingCount(), 0);
        const QJsonArray there = server.inServerRows(owner.id, QStringLiteral("products"));
        QCOMPARE(there.size(), 1);
        QCOMPARE(there.first().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Tea again"));
        QCOMPARE(onlyRowOf(QStringLiteral("products")).value(QStringLiteral("serverId")).toLongLong(),
                 there.first().toObject().value(QStringLiteral("id")).toInteger());
    }

    // Keys let go inside one unit of writes (a batch of answers marked in one commit): when the
    // database ends the unit's transaction at one of them, the unit's work ends there and no later
    // key goes on its own; a key the database refuses alone is logged and the unit goes on.
    void aKeyLostWithItsTransactionEndsTheUnit_data() {
        QTest::addColumn<QString>("raise");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("keysLeft");
        QTest::newRow("transaction ended") << "ROLLBACK" << true << 2;
        QTest::newRow("the one key refused") << "ABORT" << false << 1;
    }

    void aKeyLostWithItsTransactionEndsTheUnit() {
        QFETCH(QString, raise);
        QFETCH(bool, lost);
        QFETCH(int, keysLeft);
        SQLite::Database& db = DatabaseService::db();
        const CreateRule first(QStringLiteral("categories"), 1, QStringLiteral("2026-05-01T10:00:00.000"));
        const CreateRule second(QStringLiteral("categories"), 2, QStringLiteral("2026-05-01T10:00:01.000"));
        first.content(QJsonObject{{QStringLiteral("name"), QStringLiteral("Tea")}});
        second.content(QJsonObject{{QStringLiteral("name"), QStringLiteral("Milk")}});
        db.exec(QStringLiteral("CREATE TEMP TRIGGER keep_first_key BEFORE DELETE ON request_keys WHEN "
                               "OLD.localId = 1 BEGIN SELECT RAISE(%1, 'forced failure'); END")
                    .arg(raise)
                    .toStdString());
        bool raised = false;
        try {
            NestedTransaction unit(db);
            first.confirmed();
            second.confirmed();
            unit.commit();
        } catch (const TransactionLost&) {
            raised = true;
        }
        db.exec("DROP TRIGGER keep_first_key");
        QCOMPARE(raised, lost);
        QCOMPARE(SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM request_keys WHERE tableName = 'categories'")),
                 keysLeft);
    }

private:
    // The next create on the route is carried out, and its answer held until the client gave up
    // waiting for it.
    void loseNextAnswer(const QString& route) {
        ApiClient::setTimeLimit(std::chrono::milliseconds(250));
        server.faults().set(QStringLiteral("POST"), route, lostAnswer.emplace().onNext());
    }
    // The late answer is written (to nobody) and the client waits as long as it usually does.
    void answersComeAgain() {
        lostAnswer->release(server);
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    TestEnvironment env;
    DevServerFixture server;
    std::optional<HeldAnswer> lostAnswer;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(CreateRuleTest)
#include "create_rule_test.moc"
