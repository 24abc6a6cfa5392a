#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/detached_task.h"
#include "models/order.h"
#include "models/user_permission.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/synced_list_base.h"
#include "providers/user_administration_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_permission_service.h"
#include "services/local_product_service.h"
#include "services/local_user_service.h"
#include "services/order_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fault_families.h"
#include "support/held_answer.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/tea_sale.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>

namespace {

// More rows than one round of a push reads.
constexpr int rowsOverAPage = 51;

// A family only pushed by its holder, as the contract drives it: its rows made as the fault run makes
// them (support/fault_families), and its push.
struct PushOnlyFamily {
    FaultFamily rows;
    std::function<SyncedListBase&(AppProviders&)> push;
    // Whether a create carries its key in its body ("movements"[i]."clientKey") rather than in the
    // Idempotency-Key header.
    bool keyInBody = false;
    // A change of the row written here by another writer (not through the holder), for a family whose
    // rows change after they were sent; nothing for one whose rows never change.
    std::function<void(qint64 id, int n)> changeHere{};
    // The route that sends such a change.
    QString changeRoute{};
};

// The till's orders: a sale of one product the server knows.
FaultFamily orderRows() {
    FaultFamily family;
    family.table = QStringLiteral("orders");
    family.collection = QStringLiteral("orders");
    family.createRoute = QStringLiteral("/orders");
    family.add = [](AppProviders&, int i) {
        OrderService::instance().init();
        OrderService::instance().addOrder(teaSale(i));
    };
    return family;
}

// A sub-user's rights on one module, changed by n.
QList<UserPermission> rightsWritten(int n) {
    UserPermission right;
    right.module = QStringLiteral("products");
    right.canView = true;
    right.canEdit = n % 2 == 1;
    right.canAdd = n % 3 == 1;
    right.isSynced = 0;
    return {right};
}

qint64 lowestProductId() {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MIN(id) FROM products"));
}

PushOnlyFamily pushOnlyFamily(const QString& name) {
    PushOnlyFamily family;
    if (name == QLatin1String("orders")) {
        family.rows = orderRows();
        family.push = [](AppProviders& p) -> SyncedListBase& {
            return p.pos().orderPush();
        };
        return family;
    }
    family.rows = FaultFamily::named(name);
    if (name == QLatin1String("digital transactions")) {
        family.push = [](AppProviders& p) -> SyncedListBase& {
            return p.digitalBanking().transactionRows();
        };
    } else if (name == QLatin1String("stock movements")) {
        family.push = [](AppProviders& p) -> SyncedListBase& {
            return p.product().stockMovementRows();
        };
        family.keyInBody = true;
        // A count of the product the server has, written to the journal as the till and the dialogs do.
        family.rows.add = [](AppProviders&, int i) {
            LocalProductService::instance().logStockMovement(
                lowestProductId(), 5 + i, QStringLiteral("adjustment"), std::nullopt, QString());
        };
    } else if (name == QLatin1String("supplier payments")) {
        family.push = [](AppProviders& p) -> SyncedListBase& {
            return *p.supplierLedger().families().at(0);
        };
    } else if (name == QLatin1String("supplier returns")) {
        family.push = [](AppProviders& p) -> SyncedListBase& {
            return *p.supplierLedger().families().at(1);
        };
        // Each return takes a unit of the product's stock: one more comes in first.
        family.rows.add = [add = family.rows.add](AppProviders& p, int i) {
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE products SET quantity = quantity + 1 WHERE id = ?"),
                             {SqlRows::id(lowestProductId())});
            add(p, i);
        };
    } else if (name == QLatin1String("supplier credit notes")) {
        family.push = [](AppProviders& p) -> SyncedListBase& {
            return *p.supplierLedger().families().at(2);
        };
    } else if (name == QLatin1String("users")) {
        family.push = [](AppProviders& p) -> SyncedListBase& {
            return p.userAdministration().userRows();
        };
        family.changeHere = [](qint64 id, int n) {
            const User user = LocalUserService::instance().getUserById(id).value();
            QVERIFY(LocalUserService::instance().updateSubUser(id, user.name, user.role, rightsWritten(n)));
        };
        family.changeRoute = QStringLiteral("/permissions");
    }
    return family;
}

const QStringList pushOnlyNames{QStringLiteral("orders"),
                                QStringLiteral("digital transactions"),
                                QStringLiteral("stock movements"),
                                QStringLiteral("supplier payments"),
                                QStringLiteral("supplier returns"),
                                QStringLiteral("supplier credit notes"),
                                QStringLiteral("users")};

} // namespace

// What every family only pushed by its holder (rows written elsewhere: the till, the ledger's dialogs,
// the user administration) does alike with the account server: its unsent rows go a page at a time,
// one push runs at a time and a second caller joins it, a row is marked sent only on the server's
// confirming answer, each create goes under its row's key (the same one when its answer was lost, a
// new one after a refusal), and a row changed while its send travelled stays unsent.
class PushedRowsContractTest : public QObject {
    Q_OBJECT

private:
    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    int accounts = 0;

    // The family's holders, signed in, with what its rows need already on the server.
    struct Case {
        explicit Case(PushOnlyFamily rows)
            : family(std::move(rows)) {}

        PushOnlyFamily family;
        SettingsProvider settings;
        AppProviders providers{&settings};
        SyncedListBase& push() { return family.push(providers); }
    };

    void prepare(Case& test) {
        if (test.family.rows.signIn) {
            test.family.rows.signIn(test.providers, server, owner.id);
        }
        if (test.family.rows.prepare) {
            test.family.rows.prepare(test.providers);
            runTask(test.providers.syncManager().flush());
        }
        server.clearRequests();
    }

    // Rows written while the computer is offline: nothing of them went.
    void addUnsent(Case& test, int count) {
        monitor->setConnected(false);
        for (int i = 0; i < count; ++i) {
            test.family.rows.add(test.providers, i);
        }
        monitor->setConnected(true);
        server.clearRequests();
    }

    static QString rowsHere(const FaultFamily& family) {
        return QStringLiteral(" FROM ") + family.table +
               (family.only.isEmpty() ? QString() : QStringLiteral(" WHERE ") + family.only);
    }
    static qint64 unsent(const FaultFamily& family) {
        return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*)") + rowsHere(family) +
                                                          (family.only.isEmpty() ? QStringLiteral(" WHERE ")
                                                                                 : QStringLiteral(" AND ")) +
                                                          QStringLiteral("isSynced = 0"));
    }
    static qint64 lowestId(const FaultFamily& family) {
        return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MIN(id)") + rowsHere(family));
    }

    // The family's create requests, in the order they came.
    QList<DevRecordedRequest> creates(const PushOnlyFamily& family) const {
        QString pattern = QRegularExpression::escape(family.rows.createRoute);
        pattern.replace(QStringLiteral("\\{id\\}"), QStringLiteral("\\d+"));
        const QRegularExpression route(pattern + QLatin1Char('$'));
        QList<DevRecordedRequest> found;
        for (const DevRecordedRequest& request : server.requests()) {
            if (request.method == QLatin1String("POST") && route.match(request.path).hasMatch()) {
                found.append(request);
            }
        }
        return found;
    }

    static QJsonArray batchOf(const DevRecordedRequest& request) {
        return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("movements")).toArray();
    }

    // The rows the family's creates carried.
    int rowsSent(const PushOnlyFamily& family) const {
        int sent = 0;
        for (const DevRecordedRequest& request : creates(family)) {
            sent += family.keyInBody ? static_cast<int>(batchOf(request).size()) : 1;
        }
        return sent;
    }

    // The key the create of the family's one row went under.
    static QString keyOf(const PushOnlyFamily& family, const DevRecordedRequest& request) {
        if (family.keyInBody) {
            return batchOf(request).first().toObject().value(QStringLiteral("clientKey")).toString();
        }
        return QString::fromUtf8(request.header("Idempotency-Key"));
    }

    // The family's rows as the server holds them.
    QJsonArray serverRows(const FaultFamily& family) {
        return family.serverRows ? family.serverRows(server, owner.id)
                                 : server.inServerRows(owner.id, family.collection);
    }

    static void addFamilies() {
        QTest::addColumn<QString>("family");
        for (const QString& name : pushOnlyNames) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        server.faults().clear();
        monitor->setConnected(true);
        owner = server.createAccount(QStringLiteral("pushed%1@shop.test").arg(++accounts),
                                     QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    void cleanup() {
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
    }

    void unsentRowsGoAPageAtATime_data() { addFamilies(); }

    // A backlog longer than a page: every row goes once and is marked sent.
    void unsentRowsGoAPageAtATime() {
        QFETCH(QString, family);
        Case test(pushOnlyFamily(family));
        prepare(test);
        addUnsent(test, rowsOverAPage);
        QCOMPARE(unsent(test.family.rows), rowsOverAPage);
        const SyncReport report = runTask(test.push().push());
        QVERIFY(report.online);
        QCOMPARE(report.pending, 0);
        QCOMPARE(unsent(test.family.rows), 0);
        QCOMPARE(rowsSent(test.family), rowsOverAPage);
    }

    void aSecondCallerJoinsTheRun_data() { addFamilies(); }

    void aSecondCallerJoinsTheRun() {
        QFETCH(QString, family);
        Case test(pushOnlyFamily(family));
        prepare(test);
        addUnsent(test, 3);
        server.faults().set(QStringLiteral("POST"), test.family.rows.createRoute, fault(0, {}, 150));
        QCoro::Task<SyncReport> first = test.push().push();
        QVERIFY(test.push().isPushing());
        const SyncReport second = runTask(test.push().push());
        QVERIFY(!test.push().isPushing());
        QVERIFY(runTask(std::move(first)).complete());
        QVERIFY(second.complete());
        QCOMPARE(rowsSent(test.family), 3);
        QCOMPARE(unsent(test.family.rows), 0);
    }

    void markedSentOnlyOnTheServersAnswer_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("status");
        for (const QString& name : pushOnlyNames) {
            QTest::addRow("%s: server fails", qPrintable(name)) << name << 500;
            QTest::addRow("%s: refused", qPrintable(name)) << name << 422;
        }
    }

    void markedSentOnlyOnTheServersAnswer() {
        QFETCH(QString, family);
        QFETCH(int, status);
        Case test(pushOnlyFamily(family));
        prepare(test);
        addUnsent(test, 1);
        server.faults().set(QStringLiteral("POST"), test.family.rows.createRoute, fault(status));
        QCOMPARE(runTask(test.push().push()).pending, 1);
        QCOMPARE(unsent(test.family.rows), 1);
        QVERIFY(!creates(test.family).isEmpty());
        server.faults().clear();
        QCOMPARE(runTask(test.push().push()).pending, 0);
        QCOMPARE(unsent(test.family.rows), 0);
    }

    void aLostAnswerGoesAgainUnderTheRowsKey_data() { addFamilies(); }

    // The server made the row but its answer came after the client gave up: the create goes again
    // under the same key and the server's row is taken, made once. A row changed meanwhile reaches
    // the server as it is now.
    void aLostAnswerGoesAgainUnderTheRowsKey() {
        QFETCH(QString, family);
        Case test(pushOnlyFamily(family));
        prepare(test);
        addUnsent(test, 1);
        ApiClient::setTimeLimit(std::chrono::milliseconds(250));
        HeldAnswer late;
        server.faults().set(QStringLiteral("POST"), test.family.rows.createRoute, late.onNext());
        runTask(test.push().push());
        QCOMPARE(unsent(test.family.rows), 1);
        late.release(server);
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        const qint64 id = lowestId(test.family.rows);
        if (test.family.changeHere) {
            test.family.changeHere(id, 1);
        }
        runTask(test.push().push());
        QCOMPARE(unsent(test.family.rows), 0);

        const QList<DevRecordedRequest> sent = creates(test.family);
        QVERIFY(sent.size() >= 2);
        const QString key = keyOf(test.family, sent.first());
        QVERIFY(!key.isEmpty());
        for (const DevRecordedRequest& request : sent) {
            QCOMPARE(keyOf(test.family, request), key);
        }
        const QJsonArray there = serverRows(test.family.rows);
        QCOMPARE(there.size(), 1);
        if (test.family.rows.localValue) {
            const RowMap here =
                SqlRows::queryOne(DatabaseService::db(),
                                  QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(test.family.rows.table),
                                  {SqlRows::id(id)})
                    .value();
            QCOMPARE(there.first().toObject().value(test.family.rows.compared).toString(),
                     test.family.rows.localValue(here));
        }
    }

    void aRefusedCreateGetsANewKey_data() { addFamilies(); }

    // A refusal made nothing on the server: the next create goes under a key never used before.
    void aRefusedCreateGetsANewKey() {
        QFETCH(QString, family);
        Case test(pushOnlyFamily(family));
        prepare(test);
        addUnsent(test, 1);
        DevFault refused = fault(422);
        refused.times = 1;
        server.faults().set(QStringLiteral("POST"), test.family.rows.createRoute, refused);
        runTask(test.push().push());
        QCOMPARE(unsent(test.family.rows), 1);
        runTask(test.push().push());
        QCOMPARE(unsent(test.family.rows), 0);
        const QList<DevRecordedRequest> sent = creates(test.family);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!keyOf(test.family, sent.at(0)).isEmpty());
        QVERIFY(!keyOf(test.family, sent.at(1)).isEmpty());
        QVERIFY(keyOf(test.family, sent.at(0)) != keyOf(test.family, sent.at(1)));
        QCOMPARE(serverRows(test.family.rows).size(), 1);
    }

    void aChangeWhileItsSendTravelsStaysUnsent_data() { addFamilies(); }

    // A row sent once and changed again here while its change travels: the push that sent the older
    // change leaves it unsent, and the next one sends it as it is.
    void aChangeWhileItsSendTravelsStaysUnsent() {
        QFETCH(QString, family);
        Case test(pushOnlyFamily(family));
        if (!test.family.changeHere) {
            QSKIP("the family's rows are never changed once written");
        }
        prepare(test);
        addUnsent(test, 1);
        runTask(test.push().push());
        QCOMPARE(unsent(test.family.rows), 0);
        const qint64 id = lowestId(test.family.rows);
        test.family.changeHere(id, 1);
        server.clearRequests();
        HeldAnswer travelling;
        server.faults().set(QStringLiteral("POST"), test.family.changeRoute, travelling.on());
        QCoro::Task<SyncReport> sending = test.push().push();
        QTRY_VERIFY(!server.requests().isEmpty());
        test.family.changeHere(id, 2);
        travelling.release(server);
        runTask(std::move(sending));
        QCOMPARE(unsent(test.family.rows), 1);
        server.faults().clear();
        runTask(test.push().push());
        QCOMPARE(unsent(test.family.rows), 0);
    }

    void theHolderGoesWhileARowTravels_data() { addFamilies(); }

    // The holders go away (the program closing) while a create is on its way: its answer touches
    // nothing of them, the row stays unsent, and the next holders' push sends it again under its key
    // (or finds it), made once on the server.
    void theHolderGoesWhileARowTravels() {
        QFETCH(QString, family);
        auto test = std::make_unique<Case>(pushOnlyFamily(family));
        prepare(*test);
        addUnsent(*test, 1);
        HeldAnswer travelling;
        server.faults().set(QStringLiteral("POST"), test->family.rows.createRoute, travelling.on());
        DetachedTask::start(test->push().push(), QStringLiteral("Push"));
        QTRY_VERIFY(!creates(test->family).isEmpty());
        test.reset();
        travelling.release(server);
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
        const PushOnlyFamily rows = pushOnlyFamily(family);
        QCOMPARE(unsent(rows.rows), 1);

        server.faults().clear();
        Case again(rows);
        if (again.family.rows.signIn) {
            again.family.rows.signIn(again.providers, server, owner.id);
        }
        runTask(again.push().push());
        QCOMPARE(unsent(again.family.rows), 0);
        // A family that finds its row on the server otherwise (a sub-user by its e-mail) sends no
        // second create.
        const QList<DevRecordedRequest> sent = creates(again.family);
        QVERIFY(!sent.isEmpty());
        for (const DevRecordedRequest& request : sent) {
            QCOMPARE(keyOf(again.family, request), keyOf(again.family, sent.first()));
        }
        QCOMPARE(serverRows(again.family.rows).size(), 1);
    }
};

QTEST_GUILESS_MAIN(PushedRowsContractTest)
#include "pushed_rows_contract_test.moc"
