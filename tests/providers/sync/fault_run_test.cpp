/*
 * Drives a till's providers against a test server under seeded random faults, then compares the
 * local database with the server's rows. FaultRunShop holds the server, the account and the
 * faults, while the test makes fresh providers for each seed. Rows are added, edited and deleted
 * while requests fail, two flushes run under the same faults, and only after recover() do the
 * checks begin. The checks pair the two sides through the serverId column, since local ids and
 * server ids are numbered separately. Ids are compared first, then the contents that ids can't
 * vouch for.
 */
#include "core/values/money.h"
#include "models/cash_transaction.h"
#include "models/category.h"
#include "models/customer.h"
#include "models/order.h"
#include "providers/app_providers.h"
#include "providers/cash_transaction_provider.h"
#include "providers/category_provider.h"
#include "providers/customer_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/order_service.h"
#include "support/fault_run_shop.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

// A day of work while the server fails a third of the requests (answers after the request gave up,
// answers 5xx, or closes the connection after it wrote), then a clean run: every local row is on the
// server exactly once, nothing deleted here is left there, and nothing waits any more.
class FaultRunTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, but init and cleanup around every data row, so each seed has
    // its own startCase and endCase.
    void initTestCase() { shop.install(); }
    void init() { shop.startCase(); }
    void cleanup() { shop.endCase(); }

    // Each seed is a data row of its own, so a failure names the seed and that row can be run
    // alone.
    void everyRowReachesTheServerOnce_data() {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 11") << quint32(11);
        QTest::newRow("seed 23") << quint32(23);
        QTest::newRow("seed 37") << quint32(37);
    }

    void everyRowReachesTheServerOnce() {
        QFETCH(quint32, seed);
        // Declared before the providers, which hold a pointer to it, so that it is destroyed after
        // them.
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncManager& manager = providers.syncManager();
        // The till's user, as a sign-in would give it.
        const qint64 cashier = shop.owner().id;
        // The id is captured by value, so the source can be asked at any time without reaching
        // back into the shop.
        providers.shift().setUserIdSource([cashier] { return std::optional<qint64>(cashier); });

        // Turned on once the providers stand but before the first write, so all the writes below
        // meet the faults.
        shop.failRandomly(seed);

        // Three of each kind, with the index in names and amounts to tell them apart: the cash
        // entries are 100, 101 and 102, the orders 250, 251 and 252. One customer is deleted
        // later, which still leaves two to compare.
        for (int i = 0; i < 3; ++i) {
            Category category;
            category.name = QStringLiteral("Cat %1").arg(i);
            runTask(providers.category().addCategory(category));
            Customer customer;
            customer.firstName = QStringLiteral("Customer %1").arg(i);
            customer.email = QStringLiteral("c%1-%2@shop.test").arg(i).arg(seed);
            runTask(providers.customer().addCustomer(customer));
            CashTransaction entry;
            entry.type = QStringLiteral("in");
            entry.amount = Money::fromWhole(100 + i);
            entry.note = QStringLiteral("float %1").arg(i);
            runTask(providers.cashTransaction().add(entry));
            storeOrder(i);
        }
        // Two sims, so that one remains to be compared after the other is deleted.
        runTask(providers.serviceModule().addSim(QStringLiteral("Jazz"), std::nullopt, Money::fromWhole(1000),
                                                 Money::fromWhole(50), Money::fromWhole(1050)));
        runTask(providers.serviceModule().addSim(QStringLiteral("Zong"), std::nullopt, Money::fromWhole(500),
                                                 Money::fromWhole(20), Money::fromWhole(520)));
        // The first shift is opened and closed at once, and the second stays open through the
        // edits and both flushes. That puts a finished and a running shift before the server while
        // it fails.
        runTask(providers.shift().startShift(cashier, QStringLiteral("Owner"), Money::fromMinorUnits(50000)));
        runTask(providers.shift().closeShift(Money::fromMinorUnits(60000)));
        runTask(providers.shift().startShift(cashier, QStringLiteral("Owner"), Money::fromMinorUnits(10000)));

        // Edits and deletions while the faults go on.
        const QList<RowMap> categories =
            SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM categories ORDER BY id"));
        // The whole row is read back before the change, so the update carries the category's other
        // fields as they are stored.
        Category renamed = Category::fromMap(categories.first());
        renamed.name = QStringLiteral("Renamed");
        runTask(providers.category().updateCategory(renamed));
        // The lowest id is a customer whose create may or may not have reached the server by now,
        // depending on the seed. Either way the id comparison at the end demands that it is gone
        // there.
        const qint64 goneCustomer =
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MIN(id) FROM customers"));
        runTask(providers.customer().deleteCustomer(goneCustomer));
        const qint64 goneSim =
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MIN(id) FROM sims"));
        runTask(providers.serviceModule().deleteSim(goneSim));

        // The second flush gives another try to what the first left behind. Neither result is
        // checked, because rows may rightly still wait while the faults are on.
        runTask(manager.flush());
        runTask(manager.flush());
        // The day ends with the second shift closed.
        runTask(providers.shift().closeShift(Money::fromMinorUnits(20000)));

        // Everything below needs a settled state: compared any earlier, a row that merely waits
        // would look like a lost one.
        shop.recover(manager);

        // Checked before the tables are compared, because the list of waiting tables explains a
        // failure better than a difference in ids.
        QVERIFY2(manager.pendingCount() == 0, qPrintable(stillWaiting()));
        for (const QString& table :
             {QStringLiteral("categories"), QStringLiteral("customers"), QStringLiteral("sims"),
              QStringLiteral("cash_transactions"), QStringLiteral("orders"), QStringLiteral("shifts")}) {
            compareWithServer(table);
        }
        const QJsonArray serverCategories = serverRows(QStringLiteral("categories"));
        // The id comparison can't notice a lost edit, so the new name is looked for by itself, in
        // whatever order the server lists its rows.
        bool renamedThere = false;
        for (const QJsonValue& row : serverCategories) {
            renamedThere =
                renamedThere || row.toObject().value(QStringLiteral("name")).toString() == "Renamed";
        }
        QVERIFY(renamedThere);
        // Both shifts are closed there with the cash counted here, at their own times.
        QHash<qint64, RowMap> local;
        for (const RowMap& row :
             SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM shifts"))) {
            // Keyed by server id, to find the local shift that belongs to each row the server
            // returns.
            local.insert(row.value(QStringLiteral("serverId")).toLongLong(), row);
        }
        // Compares moments and not text, as the two sides may write one moment differently: 10:00Z
        // and 15:00+05:00 are equal here.
        const auto sameMoment = [](const QJsonValue& there, const QVariant& here) {
            return QDateTime::fromString(there.toString(), Qt::ISODateWithMs) ==
                   QDateTime::fromString(here.toString(), Qt::ISODateWithMs);
        };
        for (const QJsonValue& value : serverRows(QStringLiteral("shifts"))) {
            const QJsonObject shift = value.toObject();
            const RowMap here = local.value(shift.value(QStringLiteral("id")).toInteger());
            // The second shift was closed after both flushes, so its closing may have reached the
            // server only during the recovery.
            QCOMPARE(shift.value(QStringLiteral("status")).toString(), QStringLiteral("closed"));
            // The counts differ, 60000 and 20000 minor units, so closings swapped between the two
            // shifts would fail here.
            QCOMPARE(shift.value(QStringLiteral("closing_cash")).toDouble(),
                     here.value(QStringLiteral("closingCash")).toDouble());
            QVERIFY(sameMoment(shift.value(QStringLiteral("start_time")),
                               here.value(QStringLiteral("startTime"))));
            QVERIFY(
                sameMoment(shift.value(QStringLiteral("end_time")), here.value(QStringLiteral("endTime"))));
        }
        // The cash entries keep the times they were made here.
        QHash<qint64, QString> made;
        for (const RowMap& row :
             SqlRows::query(DatabaseService::db(),
                            QStringLiteral("SELECT serverId, createdOn FROM cash_transactions"))) {
            made.insert(row.value(QStringLiteral("serverId")).toLongLong(),
                        row.value(QStringLiteral("createdOn")).toString());
        }
        for (const QJsonValue& value : serverRows(QStringLiteral("cash_transactions"))) {
            const QJsonObject entry = value.toObject();
            // Unlike the shift times, this is compared as text, so the server must give back the
            // very string stored here. An id unknown here yields an empty string from the hash.
            QCOMPARE(entry.value(QStringLiteral("createdOn")).toString(),
                     made.value(entry.value(QStringLiteral("id")).toInteger()));
        }
    }

private:
    // Writes the order through OrderService and not through a provider, with no task to wait for.
    // The account count goes into the number: with 2 accounts, index 1 gives FAULT-2-1.
    void storeOrder(int index) {
        Order order;
        order.orderNumber = QStringLiteral("FAULT-%1-%2").arg(shop.accounts()).arg(index);
        order.userId = shop.owner().id;
        order.subtotal = Money::fromDouble(250 + index);
        order.totalAmount = Money::fromDouble(250 + index);
        order.paymentMethod = QStringLiteral("cash");
        order.status = QStringLiteral("completed");
        order.createdOn = QDateTime::currentDateTime();
        OrderService::instance().init();
        OrderService::instance().addOrder(order);
    }

    // What still waits, table by table, for the failure's message.
    static QString stillWaiting() {
        // Looks at more tables than the test compares, since unsent rows in another one could also
        // keep the pending count above zero. A result may read "orders: 2, shifts: 1,
        // pending_deletes: 0".
        QStringList waiting;
        for (const char* table :
             {"products", "customers", "suppliers", "employees", "categories", "orders", "purchases",
              "shifts", "settings", "generated_barcodes", "sims", "sim_packages", "digital_accounts",
              "digital_transactions", "cash_transactions", "users"}) {
            // A table whose query throws is left out, so the message still tells about the others.
            try {
                const qint64 count = SqlRows::scalar(
                    DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table) +
                                               QStringLiteral(" WHERE isSynced = 0"));
                if (count > 0) {
                    waiting << QStringLiteral("%1: %2").arg(QLatin1String(table)).arg(count);
                }
            } catch (const std::exception&) {
            }
        }
        // Added even when it is zero, because a deleted row is no longer in its own table and its
        // waiting deletion shows only here.
        waiting << QStringLiteral("pending_deletes: %1")
                       .arg(SqlRows::scalar(DatabaseService::db(),
                                            QStringLiteral("SELECT COUNT(*) FROM pending_deletes")));
        return waiting.join(QStringLiteral(", "));
    }

    QJsonArray serverRows(const QString& collection) {
        return shop.server().inServerRows(shop.owner().id, collection);
    }

    // Every local row once on the server under its server id, and nothing else there.
    void compareWithServer(const QString& table) {
        // A failed check below leaves only this function: the caller goes on to its next table,
        // with the test already marked as failed.
        const QList<RowMap> local =
            SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT serverId FROM ") + table);
        const QSet<qint64> there = shop.serverIds(table);
        QSet<qint64> here;
        for (const RowMap& row : local) {
            // A null would turn into 0 and enter the set as if it were an id, so it is caught
            // first.
            QVERIFY2(!row.value(QStringLiteral("serverId")).isNull(),
                     qPrintable(table + " row without server id"));
            here.insert(row.value(QStringLiteral("serverId")).toLongLong());
        }
        // The set drops repeats: local rows with server ids 7, 8 and 8 give two ids for three
        // rows, and the sizes differ.
        QVERIFY2(here.size() == local.size(), qPrintable(table + ": two local rows on one server row"));
        // Equality works both ways: an id only on the server is a second create or a deletion that
        // never arrived, and one only here is a row the server lacks.
        QVERIFY2(there == here,
                 qPrintable(QStringLiteral("%1: server ids %2, local %3")
                                .arg(table, FaultRunShop::idsText(there), FaultRunShop::idsText(here))));
    }

    FaultRunShop shop{QStringLiteral("faults")};
};

// The guiless main still provides an application object with an event loop, but needs no display.
QTEST_GUILESS_MAIN(FaultRunTest)
#include "fault_run_test.moc"
