#include "dataset_builder.h"
#include "services/database/database_schema.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_customer_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_employee_service.h"
#include "services/local_purchase_service.h"
#include "services/local_service_module_service.h"
#include "services/local_supplier_ledger_service.h"
#include "services/local_supplier_service.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
SQLite::Database& db() {
    return DatabaseService::instance().database();
}
} // namespace

// The synthetic shop that benchmarks run against: every table holds rows, and the stores read them.
class DatasetBuilderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void initTestCase() {
        DatasetBuilder::Size size;
        size.products = 200;
        size.orders = 300;
        size.customers = 50;
        size.suppliers = 10;
        size.employees = 8;
        size.purchases = 120;
        DatasetBuilder(db()).build(size);
    }

    void everyTableHoldsRows_data() {
        QTest::addColumn<QString>("table");
        for (const QString& table : DatabaseSchema::allTables()) {
            // The keys of creates and the products as the server holds them are the program's
            // bookkeeping of sends, not rows of a shop.
            if (table != QLatin1String("request_keys") && table != QLatin1String("product_sale_bases")) {
                QTest::newRow(qPrintable(table)) << table;
            }
        }
    }

    void everyTableHoldsRows() {
        QFETCH(QString, table);
        QVERIFY(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ") + SqlRows::identifier(table)) >
                0);
    }

    void theStoresReadTheShop() {
        QCOMPARE(LocalPurchaseService::instance().getAllPurchases().size(), 120);
        QCOMPARE(LocalSupplierService::instance().getAllSuppliers().size(), 10);
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 50);
        QCOMPARE(LocalEmployeeService::instance().getAllEmployees().size(), 8);
        QVERIFY(!LocalServiceModuleService::instance().getAllSims().isEmpty());
        QVERIFY(!LocalServiceModuleService::instance().getAllPackages().isEmpty());
        QVERIFY(!LocalDigitalBankingService::instance().getAllAccounts().isEmpty());
        QVERIFY(!LocalDigitalBankingService::instance().getUnsyncedTransactions().isEmpty());
        const SupplierBalance balance = LocalSupplierLedgerService::instance().getBalance(1);
        QVERIFY(balance.purchased >= balance.due);
    }

    // The order lines are written as the till writes them, so the reports find their products: by
    // the server id, by the local id for a product that has none yet, and nothing only for the lines
    // of products deleted since.
    void orderLinesNameTheirProducts() {
        // Each line sold at its product's price, under its product's name.
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM order_lines l JOIN products p ON "
                                                      "(p.serverId = l.productId OR p.id = l.localProductId) "
                                                      "WHERE l.productName <> p.name "
                                                      "OR ABS(l.lineTotal - p.salePrice * l.quantity) > 0.005")),
                 0);
        QVERIFY(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM order_lines WHERE localProductId IS "
                                                     "NOT NULL AND productId IS NULL")) > 0);
        const qint64 deletedLines = SqlRows::scalar(
            db(), QStringLiteral("SELECT COUNT(*) FROM order_lines l WHERE NOT EXISTS (SELECT 1 FROM products p "
                                 "WHERE p.serverId = l.productId OR p.id = l.localProductId)"));
        const qint64 allLines = SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM order_lines"));
        QVERIFY(deletedLines > 0);
        QVERIFY(deletedLines * 20 < allLines);
        // Several products share a name, as in a real catalogue.
        QVERIFY(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM (SELECT name FROM products GROUP BY "
                                                     "name HAVING COUNT(*) > 1)")) > 0);
    }

    void stockAndBillsAreConsistent() {
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM products WHERE quantity < 0")),
                 0);
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM purchases WHERE ABS(paidAmount + "
                                                      "dueAmount - totalAmount) > 0.01")),
                 0);
        // Each return's stock movement matches its line.
        QCOMPARE(
            SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM supplier_return_items i JOIN "
                                                 "stock_movements m ON m.refId = i.returnId AND m.reason = "
                                                 "'supplier_return' AND m.change = -i.quantity")),
            SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM supplier_return_items")));
    }
};

QTEST_GUILESS_MAIN(DatasetBuilderTest)
#include "dataset_builder_test.moc"
