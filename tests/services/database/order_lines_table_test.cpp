/*
 * Checks that order_lines holds one row for each item object of each stored order, whether the
 * order comes from plain SQL, a pull, a sale, a wipe or a restore. Tests write orders, then
 * compare the table as text with hand-written lines or with a snapshot taken before the table was
 * dropped or altered. The tests share the database behind linesDb(), which init() resets before
 * each test and data row. For the killed fill the program starts itself again with an environment
 * variable set; initTestCase() sees it and takes the child's part instead of running tests.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/order_lines_table.h"
#include "services/database/sql_rows.h"
#include "services/order_placement_service.h"
#include "services/order_service.h"
#include "support/earlier_order_lines.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// Set only in the child's environment, with the path of the database to fill as its value. Empty
// or unset means an ordinary test run.
constexpr const char* fillChildVariable = "ORDER_LINES_FILL_CHILD";

// Asked for afresh at each use rather than kept: some tests close the database midway, and a
// reference taken before that must not be used after it.
SQLite::Database& linesDb() {
    return DatabaseService::db();
}

// The product a line names: its product id, "L" and its local product id, both ("7/L5"), or "null".
QString lineProductText(const RowMap& row) {
    QStringList ids;
    if (row.value(QStringLiteral("productId")).isValid()) {
        ids << QString::number(row.value(QStringLiteral("productId")).toLongLong());
    }
    if (row.value(QStringLiteral("localProductId")).isValid()) {
        ids << QStringLiteral("L") +
                   QString::number(row.value(QStringLiteral("localProductId")).toLongLong());
    }
    return ids.isEmpty() ? QStringLiteral("null") : ids.join(QLatin1Char('/'));
}

// Every line as one text, in order: what the table holds.
QStringList storedOrderLines(SQLite::Database& database) {
    // Fields are joined by "|": order id, time, line index, product, name, quantity, total,
    // discount. Doubles print in their short form, so 10.0 shows as "10". A NULL number shows as
    // 0, so these texts cannot tell the two apart; only the product field marks NULL, as "null".
    QStringList lines;
    for (const RowMap& row : SqlRows::query(database, QStringLiteral("SELECT * FROM order_lines ORDER BY orderId, lineIndex"))) {
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(row.value(QStringLiteral("orderId")).toLongLong())
                     .arg(row.value(QStringLiteral("createdOn")).toString())
                     .arg(row.value(QStringLiteral("lineIndex")).toLongLong())
                     .arg(lineProductText(row))
                     .arg(row.value(QStringLiteral("productName")).toString())
                     .arg(row.value(QStringLiteral("quantity")).toLongLong())
                     .arg(row.value(QStringLiteral("lineTotal")).toDouble())
                     .arg(row.value(QStringLiteral("lineDiscount")).toDouble());
    }
    return lines;
}

// Writes the order row alone and never touches order_lines, so the lines a test then finds were
// made by the table's triggers. Totals other than totalAmount are 0, as the lines come from the
// items and createdOn.
qint64 insertLinesOrder(const QString& number, const QString& items, const QString& createdOn = QStringLiteral("2025-03-09T10:00:00.000")) {
    SqlRows::execute(linesDb(),
                     QStringLiteral("INSERT INTO orders (orderNumber, items, subtotal, shipping, tax, discount, roundoff, "
                                    "totalAmount, paymentMethod, status, createdOn) VALUES (?, ?, 0, 0, 0, 0, 0, 10, "
                                    "'cash', 'completed', ?)"),
                     {number, items, createdOn});
    // SQLite puts the last insert id back once a trigger ends, so this is the order's id even
    // though the triggers inserted lines after it.
    return linesDb().getLastInsertRowid();
}

QString linesItemsJson(const QJsonArray& items) {
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

// A few orders of every kind of line, for the fills.
void storeFillOrders(int count) {
    // Order n gets 1 + n % 4 lines, so 9000 orders make 22500 lines. Order 3 gets four: products
    // 30, 31, L32 and 33, named Item 3 to Item 6, with quantities 1, "2", 3, "2" and totals 10.25,
    // 20.5, 30.75, 41. Local ids appear only from three lines up, first in order 2 as L22.
    for (int n = 1; n <= count; ++n) {
        QJsonArray items;
        for (int line = 0; line < 1 + n % 4; ++line) {
            items.append(QJsonObject{
                {line == 2 ? QStringLiteral("localProductId") : QStringLiteral("productId"), n * 10 + line},
                {QStringLiteral("productName"), QStringLiteral("Item %1").arg((n + line) % 7)},
                {QStringLiteral("quantity"),
                 line % 2 == 0 ? QJsonValue(1 + line) : QJsonValue(QStringLiteral("2"))},
                {QStringLiteral("total"), 10.25 * (line + 1)},
                {QStringLiteral("lineDiscount"), 0}});
        }
        // The day runs from 01 to 28 and is padded to two digits, so the text stays a valid date
        // for every n: 27 gives 28, and 28 starts again at 01.
        insertLinesOrder(QStringLiteral("F-%1").arg(n), linesItemsJson(items),
                    QStringLiteral("2025-03-%1T12:00:00.000").arg(1 + n % 28, 2, 10, QLatin1Char('0')));
    }
}

// The child's part: a fill on its own connection, killed once the first slice of orders is written.
[[noreturn]] void fillAndGetKilled(const QString& path) {
    // Opened without the create flag, so a wrong path throws instead of filling a new, empty file.
    SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE);
    // This setting belongs to the connection, not to the file, so the child has to set it itself.
    // With it on, the rows that INSERT OR REPLACE removes fire delete triggers too.
    database.exec("PRAGMA recursive_triggers = ON");
    // A small page cache: the half-made table reaches the file before the kill.
    database.exec("PRAGMA cache_size = 10");
    // IMMEDIATE takes the write lock at once. The transaction is never committed, so whatever the
    // fill writes has to vanish when the file is next opened.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    OrderLinesTable::createAndFill(database, [](int percent) {
        // 0 and 100 are passed over because the kill has to fall between the start and the end of
        // the fill. SIGKILL cannot be caught, so no destructor gets to roll back and the half-done
        // work stays on disk.
        if (percent > 0 && percent < 100) {
            ::kill(::getpid(), SIGKILL);
        }
    });
    // Reached only when the fill reported no percentage between 0 and 100. The normal exit then
    // fails the parent's check for CrashExit.
    std::_Exit(3);
}

} // namespace

// The reports' lines of the orders: written with their order whoever writes it, removed with it,
// and made once for a file that lacks them without leaving half a table behind.
class OrderLinesTableTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    // Qt runs this before the first init(), so the child reaches its fill without resetting the
    // database the parent prepared. fillAndGetKilled() does not return, so no test runs in the
    // child.
    void initTestCase() {
        const QByteArray child = qgetenv(fillChildVariable);
        if (!child.isEmpty()) {
            fillAndGetKilled(QString::fromLocal8Bit(child));
        }
    }

    // The expected texts of linesOfAnOrder() name order 1, so ids have to start over for each data
    // row.
    void init() { env.resetDatabase(); }

    // Each item object becomes a line: its name, quantity, total and discount read as the reports
    // read them.
    void linesOfAnOrder_data() {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("lines");

        // Has to equal the default createdOn of insertLinesOrder(), which the test relies on.
        const QString at = QStringLiteral("2025-03-09T10:00:00.000");
        QTest::newRow("numbers") << QStringLiteral(R"([{"productId":7,"productName":"Tea","quantity":2,"total":240.5,"lineDiscount":9.5}])")
                                 << QStringList{QStringLiteral("1|%1|0|7|Tea|2|240.5|9.5").arg(at)};
        // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding
        // would give 3 and -3. Neither item has a discount, which reads as 0.
        QTest::newRow("real quantity keeps its whole part")
            << QStringLiteral(R"([{"productName":"Tea","quantity":2.9,"total":10},{"productName":"Rice","quantity":-2.9,"total":1}])")
            << QStringList{QStringLiteral("1|%1|0|null|Tea|2|10|0").arg(at),
                           QStringLiteral("1|%1|1|null|Rice|-2|1|0").arg(at)};
        // A product sold before it had a server id is named by its local id.
        QTest::newRow("local product id")
            << QStringLiteral(
                   R"([{"localProductId":5,"productName":"Tea","quantity":1,"total":2},{"productId":7,"localProductId":"5","productName":"Rice","quantity":1,"total":3}])")
            << QStringList{QStringLiteral("1|%1|0|L5|Tea|1|2|0").arg(at),
                           QStringLiteral("1|%1|1|7|Rice|1|3|0").arg(at)};
        // Quantities and totals may be texts, with blanks around them: " -4 " counts as -4. Ids
        // may not: productId "7" gives null here, just as localProductId "5" is passed over in the
        // row above.
        QTest::newRow("texts of numbers")
            << QStringLiteral(R"([{"productId":"7","productName":"Tea","quantity":"3","total":"12.5"},{"productName":"Rice","quantity":" -4 ","total":" 3 "}])")
            << QStringList{QStringLiteral("1|%1|0|null|Tea|3|12.5|0").arg(at),
                           QStringLiteral("1|%1|1|null|Rice|-4|3|0").arg(at)};
        // A text is held to a stricter rule than a number: "3.5" gives quantity 0, while the
        // number 2.9 above gives 2. A decimal comma does not count either, so "12,5" gives total
        // 0.
        QTest::newRow("texts that are not whole numbers count 0")
            << QStringLiteral(R"([{"productName":"Tea","quantity":"3.5","total":"12,5"},{"productName":"Rice","quantity":"two","total":"x"}])")
            << QStringList{QStringLiteral("1|%1|0|null|Tea|0|0|0").arg(at),
                           QStringLiteral("1|%1|1|null|Rice|0|0|0").arg(at)};
        // An empty object is still a line. A null name becomes empty text, and a total of true
        // counts as 0, not 1.
        QTest::newRow("missing values")
            << QStringLiteral(R"([{},{"productName":null,"quantity":null,"total":true}])")
            << QStringList{QStringLiteral("1|%1|0|null||0|0|0").arg(at), QStringLiteral("1|%1|1|null||0|0|0").arg(at)};
        QTest::newRow("a name that is not text is written as text")
            << QStringLiteral(R"([{"productName":12,"quantity":1,"total":1}])") << QStringList{QStringLiteral("1|%1|0|null|12|1|1|0").arg(at)};
        // The line index is the position in the array, not a count of lines: Rice comes after
        // three skipped items and keeps index 3.
        QTest::newRow("only objects are lines")
            << QStringLiteral(R"([5,"Tea",[1],{"productName":"Rice","quantity":1,"total":2}])")
            << QStringList{QStringLiteral("1|%1|3|null|Rice|1|2|0").arg(at)};
        QTest::newRow("no array, no lines") << QStringLiteral(R"({"productName":"Tea"})") << QStringList();
        // The insert itself has to succeed: unreadable items must not keep the order from being
        // stored.
        QTest::newRow("not JSON, no lines") << QStringLiteral("[{oops") << QStringList();
        QTest::newRow("names keep their letters and blanks")
            << QStringLiteral(R"([{"productName":" Tea ","quantity":1,"total":1},{"productName":"چائے","quantity":1,"total":1}])")
            << QStringList{QStringLiteral("1|%1|0|null| Tea |1|1|0").arg(at),
                           QStringLiteral("1|%1|1|null|چائے|1|1|0").arg(at)};
    }

    void linesOfAnOrder() {
        QFETCH(QString, items);
        QFETCH(QStringList, lines);
        insertLinesOrder(QStringLiteral("A-1"), items);
        QCOMPARE(storedOrderLines(linesDb()), lines);
    }

    // The time of a line is the order's time as canonical local text, whatever form it was stored in.
    void lineTimeIsCanonicalLocalTime_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("canonical") << QStringLiteral("2025-03-30T01:30:00.000");
        // Berlin's clocks go forward at 01:00 UTC on this day. 00:30Z is 01:30 local, one hour
        // ahead, while the next row's 01:30Z is 03:30, two hours ahead, so a single fixed offset
        // would get one of them wrong.
        QTest::newRow("UTC, before the clocks go forward") << QStringLiteral("2025-03-30T00:30:00.000Z");
        QTest::newRow("UTC, after the clocks go forward") << QStringLiteral("2025-03-30T01:30:00.000Z");
        // The local day differs from the stored one: in Berlin this is 00:30:00.600 on 10 March.
        QTest::newRow("UTC, late evening") << QStringLiteral("2025-03-09T23:30:00.600Z");
        QTest::newRow("an offset") << QStringLiteral("2025-03-09T23:30:00+05:00");
        QTest::newRow("a day alone") << QStringLiteral("2025-03-09");
        QTest::newRow("a blank for the T") << QStringLiteral("2025-03-09 18:04:05");
    }

    void lineTimeIsCanonicalLocalTime() {
        QFETCH(QString, stored);
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the new TZ. It has to come before the insert, which works
        // out the local time.
        tzset();
        // QCOMPARE and QVERIFY return from the function when they fail, so the zone is put back by
        // a guard; otherwise later tests would run in Berlin time.
        const auto restore = qScopeGuard([zone] {
            qputenv("TZ", zone);
            tzset();
        });
        insertLinesOrder(QStringLiteral("T-1"), QStringLiteral(R"([{"productName":"Tea","quantity":1,"total":1}])"), stored);
        const QString written =
            SqlRows::queryOne(linesDb(), QStringLiteral("SELECT createdOn FROM order_lines"))->value(QStringLiteral("createdOn")).toString();
        QCOMPARE(written, IsoDateTime::normalize(stored));
        // Checked apart from the comparison, which would also pass if normalize() and the table
        // agreed on a text that is not canonical.
        QVERIFY(IsoDateTime::isCanonical(written));
    }

    // Changes of an order's lines or time, and its deletion, reach its lines in the same statement.
    void linesFollowEveryChangeOfTheirOrder() {
        const qint64 id = insertLinesOrder(QStringLiteral("C-1"), QStringLiteral(R"([{"productName":"Tea","quantity":1,"total":5}])"));
        const qint64 other = insertLinesOrder(QStringLiteral("C-2"), QStringLiteral(R"([{"productName":"Rice","quantity":1,"total":7}])"));
        // The order grows from one line to two and Tea moves from index 0 to 1, so the old line
        // has to go, not just gain a neighbour.
        SqlRows::execute(linesDb(), QStringLiteral("UPDATE orders SET items = ? WHERE id = ?"),
                         {QStringLiteral(R"([{"productName":"Milk","quantity":2,"total":8},{"productName":"Tea","quantity":1,"total":5}])"), id});
        SqlRows::execute(linesDb(), QStringLiteral("UPDATE orders SET createdOn = '2025-04-01T08:00:00.000' WHERE id = ?"), {other});
        QCOMPARE(storedOrderLines(linesDb()),
                 (QStringList{QStringLiteral("%1|2025-03-09T10:00:00.000|0|null|Milk|2|8|0").arg(id),
                              QStringLiteral("%1|2025-03-09T10:00:00.000|1|null|Tea|1|5|0").arg(id),
                              QStringLiteral("%1|2025-04-01T08:00:00.000|0|null|Rice|1|7|0").arg(other)}));
        // A change that touches neither items nor time must leave the count at 3: no line lost and
        // none doubled.
        SqlRows::execute(linesDb(), QStringLiteral("UPDATE orders SET status = 'pending' WHERE id = ?"), {id});
        QCOMPARE(storedOrderLines(linesDb()).size(), 3);
        SqlRows::execute(linesDb(), QStringLiteral("DELETE FROM orders WHERE id = ?"), {id});
        QCOMPARE(storedOrderLines(linesDb()), QStringList{QStringLiteral("%1|2025-04-01T08:00:00.000|0|null|Rice|1|7|0").arg(other)});
    }

    // A pull stores the server's orders by insert or replace: a replaced order, by id or by number,
    // leaves none of its old lines.
    void pulledOrdersReplaceTheirLines() {
        OrderService& orders = OrderService::instance();
        orders.init();
        const qint64 local = insertLinesOrder(QStringLiteral("P-1"), QStringLiteral(R"([{"productName":"Old","quantity":1,"total":1}])"));
        insertLinesOrder(QStringLiteral("P-2"), QStringLiteral(R"([{"productName":"Kept","quantity":1,"total":1}])"));
        // The items travel as JSON text inside a string, not as a nested array.
        const auto serverOrder = [](qint64 id, const QString& number, const QString& name) {
            return QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("orderNumber"), number},
                               {QStringLiteral("items"), QStringLiteral(R"([{"productName":"%1","quantity":3,"total":4.5}])").arg(name)},
                               {QStringLiteral("totalAmount"), 4.5},
                               {QStringLiteral("paymentMethod"), QStringLiteral("cash")},
                               {QStringLiteral("status"), QStringLiteral("completed")},
                               {QStringLiteral("createdOn"), QStringLiteral("2025-03-10T09:00:00.000Z")}};
        };
        // The same number under the server's id, and a new order under the id the local one had.
        orders.insertFullOrders(QJsonArray{serverOrder(900, QStringLiteral("P-1"), QStringLiteral("Pulled")),
                                           serverOrder(local, QStringLiteral("P-9"), QStringLiteral("Other"))});
        // Worked out rather than written down, since the local form of this UTC time depends on
        // the zone of the machine.
        const QString at = IsoDateTime::normalize(QStringLiteral("2025-03-10T09:00:00.000Z"));
        QCOMPARE(SqlRows::scalar(linesDb(), QStringLiteral("SELECT COUNT(*) FROM order_lines WHERE productName = 'Old'")), 0);
        // P-1 now has id 900, P-9 has the id P-1 had before, and P-2 is untouched. With the old
        // order gone but its line left behind, "Old" would now hang on P-9.
        QCOMPARE(SqlRows::scalar(linesDb(), QStringLiteral("SELECT COUNT(*) FROM orders")), 3);
        const QStringList lines = storedOrderLines(linesDb());
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.contains(QStringLiteral("%1|%2|0|null|Other|3|4.5|0").arg(local).arg(at)));
        QVERIFY(lines.contains(QStringLiteral("900|%1|0|null|Pulled|3|4.5|0").arg(at)));
        QCOMPARE(SqlRows::scalar(linesDb(), QStringLiteral("SELECT COUNT(*) FROM order_lines WHERE productName = 'Kept'")), 1);
        // Marking sent rewrites the items as they were sent: the lines follow.
        Order sent = *orders.getOrderById(900);
        // The pulled item had no product id, so a 77 in the table can only come from markSent()
        // rewriting the items.
        sent.items.first().setProductId(77);
        orders.markSent(sent, 9000);
        QCOMPARE(SqlRows::scalar(linesDb(), QStringLiteral("SELECT productId FROM order_lines WHERE orderId = 900")), 77);
    }

    // The till's sale writes its lines in its own transaction: a refused sale leaves neither.
    void aSaleStoresItsLinesOrNothing() {
        OrderPlacementService::Sale sale;
        sale.order.orderNumber = QStringLiteral("S-1");
        sale.order.items = {
            OrderLine::fromJson(QJsonObject{{QStringLiteral("productName"), QStringLiteral("Tea")},
                                            {QStringLiteral("quantity"), 2},
                                            {QStringLiteral("total"), 240.0}})};
        sale.order.totalAmount = Money::fromWhole(240);
        sale.order.status = QStringLiteral("completed");
        // Less than a second before midnight: rounding the milliseconds up would move the line to
        // the next day.
        sale.order.createdOn = QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59, 600));
        const qint64 id = OrderPlacementService::place(sale).orderId;
        QCOMPARE(storedOrderLines(linesDb()), QStringList{QStringLiteral("%1|2025-03-09T23:59:59.600|0|null|Tea|2|240|0").arg(id)});

        // Differs from the accepted sale only in its number and the debit added below, so the
        // debit on SIM 404, which this test never stores, is what gets it refused.
        OrderPlacementService::Sale refused = sale;
        refused.order.orderNumber = QStringLiteral("S-2");
        OrderPlacementService::SimDebit debit;
        debit.simId = 404;
        debit.amount = Money::fromWhole(10);
        refused.simDebits.append(debit);
        QVERIFY_THROWS_EXCEPTION(AppError, OrderPlacementService::place(refused));
        // The one line left is that of S-1.
        QCOMPARE(storedOrderLines(linesDb()).size(), 1);
    }

    // The wipe, and a restore that replaces every order in one transaction.
    void wipeAndRestoreKeepLinesInStep() {
        storeFillOrders(12);
        QVERIFY(!storedOrderLines(linesDb()).isEmpty());
        DatabaseService::instance().clearAllData();
        QCOMPARE(storedOrderLines(linesDb()), QStringList());

        storeFillOrders(5);
        {
            SQLite::Transaction restore(linesDb());
            // SQLite clears a table in one go only when it has no triggers. With them it deletes
            // row by row, so each order takes its lines along.
            linesDb().exec("DELETE FROM orders");
            insertLinesOrder(QStringLiteral("R-1"), QStringLiteral(R"([{"productName":"Back","quantity":1,"total":3}])"));
            restore.commit();
        }
        const QStringList lines = storedOrderLines(linesDb());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QLatin1String("|Back|")));
    }

    // A file without the table gets it filled once, with the lines the triggers would have written,
    // and every order written afterwards keeps its lines.
    void aFileWithoutTheTableIsFilledOnce() {
        storeFillOrders(9000);
        // Taken while the triggers are still in charge, this is the measure for the fill: both
        // ways of making lines have to agree on every row.
        const QStringList expected = storedOrderLines(linesDb());
        dropOrderLines(linesDb());
        DatabaseService::instance().closeDatabase();
        // Opening the file again does not bring the table back; that is left to ensure().
        QVERIFY(!OrderLinesTable::exists(linesDb()));

        QList<int> progress;
        runTask(OrderLinesTable::ensure([&progress](int percent) { progress << percent; }));
        QCOMPARE(storedOrderLines(linesDb()), expected);
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last(), 100);
        // Equal neighbours pass, so the same percentage may be reported twice, but it may never
        // fall.
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

        const qint64 id = insertLinesOrder(QStringLiteral("N-1"), QStringLiteral(R"([{"productName":"New","quantity":1,"total":1}])"));
        // Exactly 1 shows that the fill left working triggers behind: 0 would mean none, 2 a
        // doubled one.
        QCOMPARE(SqlRows::scalar(linesDb(), QStringLiteral("SELECT COUNT(*) FROM order_lines WHERE orderId = ?"), {id}), 1);
        // Once made, a second call has nothing to do.
        runTask(OrderLinesTable::ensure());
        QCOMPARE(storedOrderLines(linesDb()).size(), expected.size() + 1);
    }

    // The table of an earlier build, without the local product ids, is made again with them; the
    // triggers it had are replaced too.
    void aTableOfAnEarlierBuildIsMadeAgain() {
        storeFillOrders(300);
        const QStringList expected = storedOrderLines(linesDb());
        // Without a local id among the lines, the comparison after the remake would pass even if
        // those ids were lost.
        QVERIFY(std::any_of(expected.cbegin(), expected.cend(),
                            [](const QString& line) { return line.contains(QLatin1String("|L")); }));
        makeOrderLinesWithoutLocalIds(linesDb());
        linesDb().exec("CREATE TRIGGER order_lines_delete AFTER DELETE ON orders BEGIN "
                       "DELETE FROM order_lines WHERE orderId = OLD.id; END");
        DatabaseService::instance().closeDatabase();
        // The table is there but lacks a column, so exists() alone cannot decide whether there is
        // work to do; isCurrent() tells the two cases apart.
        QVERIFY(OrderLinesTable::exists(linesDb()));
        QVERIFY(!OrderLinesTable::isCurrent(linesDb()));

        runTask(OrderLinesTable::ensure());
        QVERIFY(OrderLinesTable::isCurrent(linesDb()));
        QCOMPARE(storedOrderLines(linesDb()), expected);
        const qint64 id = insertLinesOrder(
            QStringLiteral("N-1"),
            QStringLiteral(R"([{"localProductId":3,"productName":"New","quantity":1,"total":1}])"));
        QCOMPARE(SqlRows::scalar(linesDb(),
                                 QStringLiteral("SELECT localProductId FROM order_lines WHERE orderId = ?"),
                                 {id}),
                 3);
        // Adding and then deleting an order has to lead back to the same lines, which tries both
        // the new insert and the new delete trigger.
        SqlRows::execute(linesDb(), QStringLiteral("DELETE FROM orders WHERE id = ?"), {id});
        QCOMPARE(storedOrderLines(linesDb()), expected);
    }

    // A fill killed half-way leaves no table: the next start rolls it back and fills it whole.
    void aFillKilledHalfWayLeavesNothing() {
        storeFillOrders(9000);
        const QStringList expected = storedOrderLines(linesDb());
        dropOrderLines(linesDb());
        // Gives up the parent's connection, so that it holds no lock when the child begins its
        // IMMEDIATE transaction.
        DatabaseService::instance().closeDatabase();

        QProcess child;
        // Starts from the parent's own environment, so the child differs only by the added
        // variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(fillChildVariable), env.databasePath());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("services/database/order_lines_table_test")});
        QVERIFY(child.waitForFinished(60000));
        // Death by a signal counts as a crash. A child that finished its fill, or failed to find a
        // moment for the kill, exits normally and fails here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Killed within its transaction: what it wrote so far is only in the log (or journal) beside
        // the file.
        QVERIFY(QFile::exists(env.databasePath() + QStringLiteral("-wal")) ||
                QFile::exists(env.databasePath() + QStringLiteral("-journal")));

        // This opens the file again, and SQLite then drops the uncommitted work: it ignores
        // unfinished entries in the log or plays the journal back.
        QVERIFY(!OrderLinesTable::exists(linesDb()));
        // The orders were committed before the child started, so the rollback must not cost any of
        // them.
        QCOMPARE(SqlRows::scalar(linesDb(), QStringLiteral("SELECT COUNT(*) FROM orders")), 9000);
        runTask(OrderLinesTable::ensure());
        QCOMPARE(storedOrderLines(linesDb()), expected);
    }
};

// Runs on QCoreApplication without a display, in the parent as in the child it starts.
QTEST_GUILESS_MAIN(OrderLinesTableTest)
#include "order_lines_table_test.moc"
