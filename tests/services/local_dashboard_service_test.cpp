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

void storeProduct(const QString& name, qint64 serverId) {
    SqlRows::execute(db(),
                     QStringLiteral("INSERT INTO products (serverId, name, sku, category, brand, purchasePrice, "
                                    "salePrice, unit, quantity, createdBy, quantityAlert, productType, status, "
                                    "createdOn) VALUES (?, ?, ?, 'Drinks', '', 1, 2, 'pc', 10, 'owner', 1, "
                                    "'standard', 1, '2026-03-01T08:00:00.000')"),
                     {serverId, name, name.toUpper()});
}

void storeOrder(const QString& number, const QString& items) {
    SqlRows::execute(db(),
                     QStringLiteral("INSERT INTO orders (orderNumber, items, subtotal, shipping, tax, discount, "
                                    "roundoff, totalAmount, paymentMethod, status, createdOn) VALUES (?, ?, 0, 0, "
                                    "0, 0, 0, 10, 'cash', 'completed', '2026-03-10T09:00:00.000')"),
                     {number, items});
}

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
        earlierTable ? makeOrderLinesWithoutLocalIds(db()) : dropOrderLines(db());

        QCOMPARE(bestSellersOfMarch(), QStringList());
        runTask(OrderLinesTable::ensure());
        QCOMPARE(bestSellersOfMarch(), QStringList{QStringLiteral("Tea:4")});
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalDashboardServiceTest)
#include "local_dashboard_service_test.moc"
