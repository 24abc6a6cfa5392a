/*
 * Fills a freshly reset SQLite database with raw inserts and asks the dashboard service for the
 * best sellers of March 2026. The answer is flattened to "name:quantity" strings, so one list
 * comparison checks the products, their units and their ranking. One test puts the order-lines
 * table into an earlier state and compares the answer before and after OrderLinesTable::ensure has
 * run. The other is data-driven: it stores products, writes the ids they got into the order's
 * items, stores the order and only then deletes the products marked for it.
 */
#include "services/database/database_service.h"
#include "services/database/order_lines_table.h"
#include "services/database/sql_rows.h"
#include "services/local_dashboard_service.h"
#include "support/earlier_order_lines.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
SQLite::Database& db() {
    return DatabaseService::db();
}

// Answers the product's local id; a server id of 0 stores none.
qint64 storeProduct(const QString& name, qint64 serverId, const QString& sku = QString()) {
    // Prices, stock and status are the same for every product, so cases differ in name, server id
    // and SKU alone. Without a SKU the upper-cased name is used ("Tea" gives "TEA"), so a caller
    // storing two products of one name should pass SKUs to keep them distinct.
    SqlRows::execute(db(),
                     QStringLiteral("INSERT INTO products (serverId, name, sku, category, brand, purchasePrice, "
                                    "salePrice, unit, quantity, createdBy, quantityAlert, productType, status, "
                                    "createdOn) VALUES (?, ?, ?, 'Drinks', '', 1, 2, 'pc', 10, 'owner', 1, "
                                    "'standard', 1, '2026-03-01T08:00:00.000')"),
                     {serverId > 0 ? QVariant(serverId) : QVariant(), name, sku.isEmpty() ? name.toUpper() : sku});
    // SQLite keeps this value per connection, so it has to be read before the next insert on the
    // same one. It is the id that the items' localProductId and the later DELETE refer to.
    return db().getLastInsertRowid();
}

// Every order is created on 10 March 2026 at 09:00, inside the range bestSellersOfMarch asks for.
// The money columns are constants and need not agree with the items, whose JSON is stored as
// given.
void storeOrder(const QString& number, const QString& items) {
    SqlRows::execute(db(),
                     QStringLiteral("INSERT INTO orders (orderNumber, items, subtotal, shipping, tax, discount, "
                                    "roundoff, totalAmount, paymentMethod, status, createdOn) VALUES (?, ?, 0, 0, "
                                    "0, 0, 0, 10, 'cash', 'completed', '2026-03-10T09:00:00.000')"),
                     {number, items});
}

// Asks for at most three entries between midnight of 1 March and midnight of 1 April, local time.
// The service's order is kept, so a wrong ranking fails a comparison just as a wrong quantity
// does.
QStringList bestSellersOfMarch() {
    QStringList names;
    for (const LocalDashboardService::ProductEntry& entry :
         LocalDashboardService::bestSellers(db(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                            QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 3)) {
        names << QStringLiteral("%1:%2").arg(entry.name).arg(entry.quantity);
    }
    return names;
}
} // namespace

class LocalDashboardServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the products
    // or orders of the one before.
    void init() { env.resetDatabase(); }

    // A file of an earlier build has its order lines written at start, off the interface thread:
    // until then the best sellers are none (the dashboard's other figures still load), and once
    // written they are the lines' products.
    void bestSellersBeforeTheOrderLinesAreWritten_data() {
        QTest::addColumn<bool>("earlierTable");
        QTest::newRow("no order lines yet") << false;
        QTest::newRow("order lines without local product ids") << true;
    }

    void bestSellersBeforeTheOrderLinesAreWritten() {
        QFETCH(bool, earlierTable);
        storeProduct(QStringLiteral("Tea"), 501);
        storeOrder(QStringLiteral("ORD-1"),
                   QStringLiteral(R"([{"productId":501,"productName":"Tea","quantity":4,"total":8}])"));
        // Changed only after the order is stored, so ensure has to recover the line from what the
        // database still holds.
        earlierTable ? makeOrderLinesWithoutLocalIds(db()) : dropOrderLines(db());

        // In both states the query has to answer an empty list, not throw because a table or
        // column is absent.
        QCOMPARE(bestSellersOfMarch(), QStringList());
        // Nothing else happens between the two comparisons, so the 4 units of Tea can only appear
        // through this task, which must have finished by then.
        runTask(OrderLinesTable::ensure());
        QCOMPARE(bestSellersOfMarch(), QStringList{QStringLiteral("Tea:4")});
    }

    // Where the month's lines could be told apart wrongly: each line finds one product (by the server
    // id it carries, else by a local id), the units of a product add up, and only products still in
    // the catalogue with units sold are listed, most first. Products are "name:serverId" (0: none)
    // and "name:serverId:deleted"; in the items, %N is the local id of the Nth product.
    void bestSellersOfTheMonthsLines_data() {
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("expected");

        // Server id 501 adds up to 2 + 2 = 4, 502 has 5, and the third Tea, reachable only by its
        // local id, has 3. Grouping by name would give a single Tea of 12.
        QTest::newRow("products sharing a name stay apart")
            << QStringList{"Tea:501", "Tea:502", "Tea:0"}
            << R"([{"productId":501,"productName":"Tea","quantity":2},{"productId":502,"productName":"Tea","quantity":5},
                   {"localProductId":%3,"productName":"Tea","quantity":3},{"productId":501,"productName":"Tea","quantity":2}])"
            << QStringList{"Tea:5", "Tea:4", "Tea:3"};
        // Two products hold 501, and the 4 units go to the later one alone. The listed name is the
        // product's, not the "Tea" written in the line.
        QTest::newRow("a server id names the latest product holding it")
            << QStringList{"Old tea:501", "New tea:501", "Rice:502"}
            << R"([{"productId":501,"productName":"Tea","quantity":4},{"productId":502,"productName":"Rice","quantity":1}])"
            << QStringList{"New tea:4", "Rice:1"};
        // The first line points at Tea by server id and at Rice by local id. Taking the local id
        // first would give Rice 4 + 1 = 5 and no Tea.
        QTest::newRow("a server id goes before the local id of the same line")
            << QStringList{"Tea:501", "Rice:0"}
            << R"([{"productId":501,"localProductId":%2,"productName":"Tea","quantity":4},
                   {"localProductId":%2,"productName":"Rice","quantity":1}])"
            << QStringList{"Tea:4", "Rice:1"};
        // Tea reaches 3 + 3 = 6 and passes Rice's 5 only if both kinds of id lead to the same
        // product before summing.
        QTest::newRow("units by local id and by server id add up")
            << QStringList{"Tea:501", "Rice:502"}
            << R"([{"productId":502,"productName":"Rice","quantity":5},{"localProductId":%1,"productName":"Tea","quantity":3},
                   {"productId":501,"productName":"Tea","quantity":3}])"
            << QStringList{"Tea:6", "Rice:5"};
        // The first line also carries the local id of Rice, which still exists. Its 9 units must
        // not fall through to Rice, which would then show 10.
        QTest::newRow("deleted products are left out, by server id or local id")
            << QStringList{"Gone:501:deleted", "Also gone:0:deleted", "Rice:502"}
            << R"([{"productId":501,"localProductId":%3,"productName":"Gone","quantity":9},
                   {"localProductId":%2,"productName":"Also gone","quantity":8},{"productId":502,"productName":"Rice","quantity":1}])"
            << QStringList{"Rice:1"};
        // The seven deleted products outsell the living ones, so a limit of three applied before
        // they are dropped would leave an empty list. Rice, with 1 unit, is the fourth living
        // product and is cut by the limit.
        QTest::newRow("many deleted best sellers before the living ones")
            << QStringList{"D1:0:deleted", "D2:0:deleted", "D3:0:deleted", "D4:0:deleted", "D5:0:deleted",
                           "D6:0:deleted", "D7:0:deleted", "Tea:0", "Rice:0", "Salt:0", "Soap:0"}
            << R"([{"localProductId":%1,"productName":"D","quantity":90},{"localProductId":%2,"productName":"D","quantity":80},
                   {"localProductId":%3,"productName":"D","quantity":70},{"localProductId":%4,"productName":"D","quantity":60},
                   {"localProductId":%5,"productName":"D","quantity":50},{"localProductId":%6,"productName":"D","quantity":40},
                   {"localProductId":%7,"productName":"D","quantity":30},{"localProductId":%8,"productName":"Tea","quantity":4},
                   {"localProductId":%9,"productName":"Rice","quantity":1},{"localProductId":%10,"productName":"Salt","quantity":3},
                   {"localProductId":%11,"productName":"Soap","quantity":2}])"
            << QStringList{"Tea:4", "Salt:3", "Soap:2"};
        // Tea keeps 5 - 2 = 3, Rice comes to 0 and Salt to -1, so only Tea has units left to list.
        QTest::newRow("units given back lower a product's units; none left, it is left out")
            << QStringList{"Tea:501", "Rice:502", "Salt:503"}
            << R"([{"productId":501,"productName":"Tea","quantity":5},{"productId":501,"productName":"Tea","quantity":-2},
                   {"productId":502,"productName":"Rice","quantity":2},{"productId":502,"productName":"Rice","quantity":-2},
                   {"productId":503,"productName":"Salt","quantity":-1}])"
            << QStringList{"Tea:3"};
        // All three have 2 units and come in the order they were stored. Server ids and the order
        // of the lines would both put Salt first, so neither can be what decides.
        QTest::newRow("equal units: the older product first")
            << QStringList{"Tea:503", "Rice:0", "Salt:501"}
            << R"([{"productId":501,"productName":"Salt","quantity":2},{"localProductId":%2,"productName":"Rice","quantity":2},
                   {"productId":503,"productName":"Tea","quantity":2}])"
            << QStringList{"Tea:2", "Rice:2", "Salt:2"};
        // Only the last line has both a name and an id. Counting the first line, whose name is
        // empty, would raise Tea to 8.
        QTest::newRow("lines without a name or any id are left out")
            << QStringList{"Tea:501", "Rice:0"}
            << R"([{"productId":501,"productName":"","quantity":7},{"localProductId":%2,"quantity":7},
                   {"productName":"Tea","quantity":9},{"productId":501,"productName":"Tea","quantity":1}])"
            << QStringList{"Tea:1"};
    }

    void bestSellersOfTheMonthsLines() {
        QFETCH(QStringList, products);
        QFETCH(QString, items);
        QFETCH(QStringList, expected);
        QList<qint64> deleted;
        for (qsizetype i = 0; i < products.size(); ++i) {
            const QStringList parts = products.at(i).split(QLatin1Char(':'));
            // The SKU is numbered by position because several cases store products that share a
            // name.
            const qint64 id = storeProduct(parts.at(0), parts.at(1).toLongLong(), QStringLiteral("SKU-%1").arg(i));
            // The first arg leaves "%1," for the first product, "%2," for the second and so on.
            // The comma keeps "%1" from matching the start of "%10" or "%11", so a placeholder in
            // the items must be followed directly by a comma.
            items.replace(QStringLiteral("%%1,").arg(i + 1), QStringLiteral("%1,").arg(id));
            if (parts.size() > 2) {
                deleted << id;
            }
        }
        storeOrder(QStringLiteral("ORD-1"), items);
        // Deleting waits until the order is stored, so the order is written while all its products
        // still exist, as with a product removed after its sale.
        for (const qint64 id : deleted) {
            SqlRows::execute(db(), QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
        }
        QCOMPARE(bestSellersOfMarch(), expected);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalDashboardServiceTest)
#include "local_dashboard_service_test.moc"
