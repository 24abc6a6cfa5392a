/*
 * Runs the order store against a database that is reset before each test. Orders go in one of
 * three ways: through addOrder as local sales, through insertFullOrders as a JSON answer from the
 * server, or straight into the table by SQL when a test needs amounts of its own choosing. The
 * results are then read back through the store's lists, counts and summary. The store and the
 * direct SQL use the same database object, so rows written by one are seen by the other.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/database/table_slices.h"
#include "services/order_service.h"
#include "support/forced_failure.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <QtTest>

namespace {
OrderService& store() {
    return OrderService::instance();
}

// Makes a completed cash sale of 200 by user 1, with no customer. Tests that add several must give
// each its own number, since addOrder rejects a repeated one. The default time is taken anew at
// each call.
Order sale(const QString& number, const QDateTime& createdOn = QDateTime::currentDateTime()) {
    Order order;
    order.orderNumber = number;
    order.userId = 1;
    order.items = {
        OrderLine::fromJson(QJsonObject{{QStringLiteral("productId"), 3}, {QStringLiteral("quantity"), 2}})};
    order.subtotal = Money::fromWhole(200);
    order.totalAmount = Money::fromWhole(200);
    order.paymentMethod = QStringLiteral("Cash");
    order.status = QStringLiteral("completed");
    order.createdOn = createdOn;
    return order;
}

// Counts by plain SQL, so that a check on what a failed pull left behind does not lean on the
// store it is testing.
qint64 orderRows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM orders"));
}

// Text that is not a JSON array gives an empty array here instead of an error, so a slip in a
// test's JSON shows up later as missing orders.
QJsonArray serverOrders(const char* json) {
    return QJsonDocument::fromJson(json).array();
}
} // namespace

// Qt Test runs each private slot as a test, apart from init(); a slot whose name ends in _data
// supplies the rows for the slot it is named after.
class OrderServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Called before each data row too, not just once per test function, so the rows of a summary
    // test do not add up.
    void init() { env.resetDatabase(); }

    void addListAndCount() {
        store().init();
        QCOMPARE(store().getOrdersCount(), 0);
        const QDateTime morning(QDate(2026, 4, 1), QTime(9, 0));
        Order walkIn = sale(QStringLiteral("ORD-1"), morning);
        // A sale without a user has to come back with no user at all, not with 0.
        walkIn.userId.reset();
        walkIn.isSynced = 1; // a new order is never stored as synced
        const qint64 first = store().addOrder(walkIn);
        // One minute later than ORD-1, which makes the newest-first order of the list visible:
        // ORD-2 first, ORD-1 last.
        store().addOrder(sale(QStringLiteral("ORD-2"), morning.addSecs(60)));
        QCOMPARE(store().getOrdersCount(), 2);
        const QList<Order> all = store().getAllOrders();
        QCOMPARE(all.first().orderNumber, QStringLiteral("ORD-2"));
        const Order stored = all.last();
        QVERIFY(!stored.userId && !stored.customerId && !stored.customerName);
        QCOMPARE(stored.items, walkIn.items);
        QCOMPARE(stored.createdOn, morning);
        // Both count as unsynced, although the first was handed in with isSynced set to 1.
        QCOMPARE(store().getUnsyncedOrders().size(), 2);
        store().updateSyncStatus(first);
        QCOMPARE(store().getUnsyncedOrders().size(), 1);

        try {
            // Time differs from the first ORD-1, so the number alone causes the clash.
            store().addOrder(sale(QStringLiteral("ORD-1")));
            QFAIL("a repeated order number must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QLatin1String("Add order failed: ")));
        }
    }

    // The server's id and the mark are stored together; the order is then read back by its id.
    void markSyncedStoresTheServersId() {
        const qint64 id = store().addOrder(sale(QStringLiteral("ORD-7")));
        QCOMPARE(store().getUnsyncedOrders().size(), 1);
        store().markSynced(id, 4242);
        const Order stored = *store().getOrderById(id);
        QCOMPARE(stored.serverId, 4242);
        QCOMPARE(stored.isSynced, 1);
        QVERIFY(store().getUnsyncedOrders().isEmpty());
        // Just one order was added since the reset, so the next id belongs to none and the lookup
        // comes back empty.
        QVERIFY(!store().getOrderById(id + 1));
    }

    void pullStoresServerOrdersAsSynced() {
        // The two elements differ in form: S-1 has a UTC time, items as text and no serverId; S-2
        // names its own serverId and leaves out items and status.
        store().insertFullOrders(serverOrders(R"([
            {"id": 50, "orderNumber": "S-1", "createdOn": "2026-04-01T04:00:00.000Z", "items": "[]", "totalAmount": 10},
            {"id": 51, "serverId": 9, "orderNumber": "S-2", "createdOn": "2026-04-01T10:00:00.000", "totalAmount": 20}])"));
        const QList<Order> all = store().getAllOrders();
        QCOMPARE(all.size(), 2);
        QVERIFY(store().getUnsyncedOrders().isEmpty());
        const Order first = all.last();
        // A pulled order keeps the server's id as its local id as well.
        QCOMPARE(first.id, 50);
        QCOMPARE(first.serverId, 50); // the server's id is the link when no other is named
        // Compared in UTC, so the result does not hang on the time zone of the machine.
        QCOMPARE(first.createdOn.toUTC(), QDateTime(QDate(2026, 4, 1), QTime(4, 0), Qt::UTC));
        QCOMPARE(all.first().serverId, 9);
        // An order pulled without a status is stored as pending.
        QCOMPARE(all.first().status, QStringLiteral("pending"));
    }

    void pullIsAllOrNothing() {
        // This row must outlast both failed pulls, which is why the count stays at 1 and not 0.
        store().addOrder(sale(QStringLiteral("LOCAL")));
        // Lines given as an array rather than text cannot be read: nothing of the pull is stored.
        QVERIFY_THROWS_EXCEPTION(AppError, store().insertFullOrders(serverOrders(R"([
            {"id": 60, "orderNumber": "S-1", "createdOn": "2026-04-01T10:00:00.000"},
            {"id": 61, "orderNumber": "S-2", "createdOn": "2026-04-01T10:00:00.000", "items": []}])")));
        QCOMPARE(orderRows(), 1);
        // Now both elements can be read and the database itself refuses S-2, so S-1 must be undone
        // with it.
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("orders"),
                        QStringLiteral("NEW.orderNumber = 'S-2'"));
        QVERIFY_THROWS_EXCEPTION(AppError, store().insertFullOrders(serverOrders(R"([
            {"id": 60, "orderNumber": "S-1", "createdOn": "2026-04-01T10:00:00.000"},
            {"id": 61, "orderNumber": "S-2", "createdOn": "2026-04-01T10:00:00.000"}])")));
        QCOMPARE(orderRows(), 1);
    }

    // The history's count and sum of the orders a search keeps, over ids far apart (pulled orders
    // keep the server's ids), each amount added as Money.
    void summaryOfASearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("total");
        // 10.10 + 20.20 + 60.20 + 30.10 = 120.60.
        QTest::newRow("every order") << QString() << qint64(4) << "120.60";
        QTest::newRow("blanks only") << QStringLiteral("  ") << qint64(4) << "120.60";
        // Letter case is ignored: "s-" finds S-1 and S-2, so 20.20 + 60.20 = 80.40.
        QTest::newRow("by number") << QStringLiteral("s-") << qint64(2) << "80.40";
        QTest::newRow("by customer") << QStringLiteral("SANA") << qint64(1) << "20.20";
        QTest::newRow("nothing") << QStringLiteral("zzz") << qint64(0) << "0.00";
    }
    void summaryOfASearch() {
        QFETCH(QString, search);
        QFETCH(qint64, count);
        QFETCH(QString, total);
        Order first = sale(QStringLiteral("ORD-1"));
        // The subtotal stays at 200, so a summary that added subtotals would miss the expected
        // figures.
        first.totalAmount = Money::fromDouble(10.10);
        store().addOrder(first);
        // The id 5000000000 does not fit in 32 bits, and 90 lies far below it.
        store().insertFullOrders(serverOrders(R"([
            {"id": 5000000000, "orderNumber": "S-1", "customerName": "Sana Mir", "createdOn": "2026-04-01T10:00:00.000", "totalAmount": 20.20},
            {"id": 90, "orderNumber": "S-2", "createdOn": "2026-04-01T10:00:00.000", "totalAmount": 60.20}])"));
        Order last = sale(QStringLiteral("ORD-2"));
        last.totalAmount = Money::fromDouble(30.10);
        store().addOrder(last);
        const OrderService::Summary summary =
            store().getOrdersSummary(DatabaseService::instance().database(), search);
        QCOMPARE(summary.count, count);
        QCOMPARE(summary.total, Money::parse(total).value());
    }

    // Every order, or those of a search, over more orders than one slice reads, many of them made at
    // the same moment (so slices end inside a run of equal times): totals of odd minor units, below
    // zero, with a third decimal (read half away from zero), whatever the status, and without the
    // orders deleted since. The same with a file that does not have the figures index yet; each read
    // in one statement (the reader of a file with the log) and in slices (one without it).
    void summaryOverManyOrders_data() {
        QTest::addColumn<bool>("figuresIndex");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("inSlices");
        for (const bool inSlices : {false, true}) {
            const char* way = inSlices ? "in slices" : "one statement";
            QTest::addRow("every order, along the figures index, %s", way) << true << QString() << inSlices;
            QTest::addRow("every order, along the table, %s", way) << false << QString() << inSlices;
            // Matches the customer name "Odd Cents", whatever the letter case.
            QTest::addRow("a search, %s", way) << true << QStringLiteral("odd") << inSlices;
        }
    }
    void summaryOverManyOrders() {
        QFETCH(bool, figuresIndex);
        QFETCH(QString, search);
        QFETCH(bool, inSlices);
        SQLite::Database& db = DatabaseService::instance().database();
        if (!figuresIndex) {
            db.exec("DROP INDEX idx_orders_figures");
        }
        const QStringList moments{QStringLiteral("2026-04-01T10:00:00.000"), QStringLiteral("2026-04-02T09:30:00.000"),
                                  QStringLiteral("2026-03-31T18:15:00.000")};
        constexpr int orders = 4321;
        qint64 expectedCount = 0;
        // Kept in whole minor units, so the expected sum has no rounding of its own. For k = 1 the
        // amount is 7919 - 20000 = -12081, that is -120.81.
        qint64 expectedUnits = 0;
        // One transaction spares a commit per row. It has to be committed before it goes out of
        // scope, or SQLiteCpp rolls the rows back.
        SQLite::Transaction transaction(db);
        for (int k = 1; k <= orders; ++k) {
            // In minor units: from -200.00 to 799.99, most of them not a whole amount.
            const qint64 units = (qint64(k) * 7919) % 100000 - 20000;
            // The moment is also picked by k % 3, so the orders named "Odd Cents" all share the
            // first moment and a search meets one long run of equal times.
            const bool odd = k % 3 == 0;
            // 432 of the 4321 orders are inserted and then deleted, which leaves 3889 for the
            // summary without a search.
            const bool deleted = k % 10 == 0;
            SqlRows::execute(db,
                             QStringLiteral("INSERT INTO orders (orderNumber, customerName, items, subtotal, shipping, "
                                            "tax, discount, roundoff, totalAmount, paymentMethod, status, createdOn) "
                                            "VALUES (?, ?, '[]', 0, 0, 0, 0, 0, ?, 'Cash', ?, ?)"),
                             {QStringLiteral("N-%1").arg(k), odd ? QVariant(QStringLiteral("Odd Cents")) : QVariant(),
                              static_cast<double>(units) / 100.0,
                              k % 7 == 0 ? QStringLiteral("refunded") : QStringLiteral("completed"),
                              moments.at(k % moments.size())});
            if (deleted) {
                SqlRows::execute(db, QStringLiteral("DELETE FROM orders WHERE orderNumber = ?"),
                                 {QStringLiteral("N-%1").arg(k)});
            } else if (search.isEmpty() || odd) {
                ++expectedCount;
                expectedUnits += units;
            }
        }
        // Amounts with a third decimal: 2.675 is 2.68 and -0.005 is -0.01, as they were written.
        for (const double amount : {2.675, -0.005}) {
            // Written as plain numbers, because Money would round them before they reached the
            // table. The double nearest to 2.675 lies slightly below it, so rounding its exact
            // binary value would give 2.67.
            SqlRows::execute(db,
                             QStringLiteral("INSERT INTO orders (orderNumber, customerName, items, subtotal, shipping, "
                                            "tax, discount, roundoff, totalAmount, paymentMethod, status, createdOn) "
                                            "VALUES (?, 'Odd Cents', '[]', 0, 0, 0, 0, 0, ?, 'Cash', 'completed', ?)"),
                             {QStringLiteral("THIRD-%1").arg(amount), amount, moments.first()});
        }
        transaction.commit();
        // Both extra orders carry the name "Odd Cents", so they count with and without the search:
        // 3891 orders in all, or 1298 for "odd".
        expectedCount += 2;
        expectedUnits += 268 - 1;

        // Has to be a named variable: an unnamed temporary would be gone before the summary is
        // read.
        const TableSlices::SlicesOnThisThread slices(inSlices);
        const OrderService::Summary summary = store().getOrdersSummary(db, search);
        QCOMPARE(summary.count, expectedCount);
        QCOMPARE(summary.total, Money::fromMinorUnits(expectedUnits));
    }

private:
    // Built with the test object, before the first init(), and kept until the last test has run.
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(OrderServiceTest)
#include "order_service_test.moc"
