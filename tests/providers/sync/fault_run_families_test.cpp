#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "models/digital_account.h"
#include "models/digital_transaction.h"
#include "models/employee.h"
#include "models/product.h"
#include "models/supplier.h"
#include "models/supplier_payment.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/employee_provider.h"
#include "providers/product_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/supplier_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_digital_banking_service.h"
#include "services/local_user_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtTest>
#include <functional>

namespace {

// One synchronised family as the fault run drives it: what its rows need first (sent while the server
// is whole), how a row is made, edited and deleted through its holder, and where it lives here and
// on the server. A family whose rows are never edited or deleted here leaves those out.
struct FaultFamily {
    QString table;      // the local table
    QString collection; // the server's collection
    QString createRoute; // the route of its create ("/products"), whose first answer is lost
    QString compared;   // a field the server keeps as the row holds it (empty: only the ids)
    std::function<void(AppProviders&)> prepare;
    std::function<void(AppProviders&, int)> add;
    std::function<void(AppProviders&, qint64)> edit;
    std::function<void(AppProviders&, qint64)> remove;
};

qint64 firstId(const QString& table) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MIN(id) FROM ") + table);
}

Product productNamed(const QString& name) {
    Product product;
    product.name = name;
    product.sku = name.toUpper().replace(QLatin1Char(' '), QLatin1Char('-'));
    product.category = QStringLiteral("Tea");
    product.brand = QStringLiteral("House");
    product.purchasePrice = 80;
    product.salePrice = 100;
    product.unit = QStringLiteral("pcs");
    product.quantity = 10;
    product.productType = QStringLiteral("standard");
    product.status = 1;
    return product;
}

void addSupplier(AppProviders& providers, const QString& name) {
    Supplier supplier;
    supplier.firstName = name;
    supplier.lastName = QStringLiteral("Traders");
    supplier.email = name.toLower() + QStringLiteral("@supplier.test");
    supplier.phone = QStringLiteral("0300");
    supplier.status = 1;
    runTask(providers.supplier().addSupplier(supplier));
}

qint64 addAccount(AppProviders& providers) {
    runTask(providers.digitalBanking().addAccount(QStringLiteral("Bank"), QStringLiteral("Till"),
                                                  QStringLiteral("001"), 10000));
    return firstId(QStringLiteral("digital_accounts"));
}

FaultFamily familyNamed(const QString& name) {
    FaultFamily family;
    if (name == QLatin1String("products")) {
        family = {QStringLiteral("products"), QStringLiteral("products"), QStringLiteral("/products"),
                  QStringLiteral("name"), {},
                  [](AppProviders& p, int i) {
                      runTask(p.product().addProduct(productNamed(QStringLiteral("Tea %1").arg(i))));
                  },
                  [](AppProviders& p, qint64 id) {
                      Product product = *p.product().productWithId(id);
                      product.name = QStringLiteral("Green tea");
                      runTask(p.product().updateProduct(product));
                  },
                  [](AppProviders& p, qint64 id) { runTask(p.product().deleteProduct(id)); }};
    } else if (name == QLatin1String("suppliers")) {
        family = {QStringLiteral("suppliers"), QStringLiteral("suppliers"), QStringLiteral("/suppliers"),
                  QStringLiteral("firstName"), {},
                  [](AppProviders& p, int i) { addSupplier(p, QStringLiteral("Supplier%1").arg(i)); },
                  [](AppProviders& p, qint64 id) {
                      for (Supplier supplier : p.supplier().suppliers()) {
                          if (supplier.id == id) {
                              supplier.firstName = QStringLiteral("Renamed");
                              runTask(p.supplier().updateSupplier(supplier));
                          }
                      }
                  },
                  [](AppProviders& p, qint64 id) { runTask(p.supplier().deleteSupplier(id)); }};
    } else if (name == QLatin1String("employees")) {
        family = {QStringLiteral("employees"), QStringLiteral("employees"), QStringLiteral("/employees"),
                  QStringLiteral("firstName"), {},
                  [](AppProviders& p, int i) {
                      Employee employee;
                      employee.firstName = QStringLiteral("Worker%1").arg(i);
                      employee.lastName = QStringLiteral("Khan");
                      employee.contactNumber = QStringLiteral("0311%1").arg(i);
                      employee.empCode = QStringLiteral("E-%1").arg(i);
                      runTask(p.employee().addEmployee(employee));
                  },
                  [](AppProviders& p, qint64 id) {
                      for (Employee employee : p.employee().employees()) {
                          if (employee.id == id) {
                              employee.firstName = QStringLiteral("Renamed");
                              runTask(p.employee().updateEmployee(employee));
                          }
                      }
                  },
                  [](AppProviders& p, qint64 id) { runTask(p.employee().deleteEmployee(id)); }};
    } else if (name == QLatin1String("digital accounts")) {
        family = {QStringLiteral("digital_accounts"), QStringLiteral("digital_accounts"),
                  QStringLiteral("/finance/accounts"), QStringLiteral("accountTitle"), {},
                  [](AppProviders& p, int i) {
                      runTask(p.digitalBanking().addAccount(QStringLiteral("Bank"), QStringLiteral("Title %1").arg(i),
                                                            QStringLiteral("00%1").arg(i), 500));
                  },
                  [](AppProviders& p, qint64 id) {
                      DigitalAccount account = *p.digitalBanking().accountById(id);
                      account.accountTitle = QStringLiteral("Renamed");
                      runTask(p.digitalBanking().updateAccount(account));
                  },
                  [](AppProviders& p, qint64 id) { runTask(p.digitalBanking().deleteAccount(id)); }};
    } else if (name == QLatin1String("digital transactions")) {
        family = {QStringLiteral("digital_transactions"), QStringLiteral("digital_transactions"),
                  QStringLiteral("/finance/digital-transactions"), QStringLiteral("createdOn"),
                  [](AppProviders& p) { addAccount(p); },
                  [](AppProviders&, int i) {
                      DigitalTransaction transfer;
                      transfer.accountId = firstId(QStringLiteral("digital_accounts"));
                      transfer.type = QStringLiteral("Cash In");
                      transfer.amount = 100 + i;
                      transfer.totalAmount = 100 + i;
                      transfer.createdOn = QDateTime::currentDateTime().addDays(-1).addSecs(i);
                      LocalDigitalBankingService::instance().processTransaction(transfer);
                  },
                  {}, {}};
    } else if (name == QLatin1String("SIM packages")) {
        family = {QStringLiteral("sim_packages"), QStringLiteral("sim_packages"),
                  QStringLiteral("/finance/sim-packages"), QStringLiteral("name"), {},
                  [](AppProviders& p, int i) {
                      runTask(p.serviceModule().addPackage(QStringLiteral("Bundle %1").arg(i), std::nullopt, 50 + i));
                  },
                  {}, [](AppProviders& p, qint64 id) { runTask(p.serviceModule().deletePackage(id)); }};
    } else if (name == QLatin1String("stock movements")) {
        family = {QStringLiteral("stock_movements"), QStringLiteral("stock_movements"),
                  QStringLiteral("/stock-movements"), QStringLiteral("change"),
                  [](AppProviders& p) { runTask(p.product().addProduct(productNamed(QStringLiteral("Sugar")))); },
                  [](AppProviders& p, int i) {
                      runTask(p.product().restockProduct(firstId(QStringLiteral("products")), 5 + i));
                  },
                  {}, {}};
    } else if (name == QLatin1String("supplier payments")) {
        family = {QStringLiteral("supplier_payments"), QStringLiteral("supplier_payments"),
                  QStringLiteral("/suppliers/{id}/payments"), QString(),
                  [](AppProviders& p) { addSupplier(p, QStringLiteral("Ledger")); },
                  [](AppProviders& p, int i) {
                      SupplierPayment payment;
                      payment.supplierId = firstId(QStringLiteral("suppliers"));
                      payment.amount = 300 + i;
                      runTask(p.supplierLedger().addPayment(payment));
                  },
                  {}, {}};
    } else if (name == QLatin1String("labels")) {
        family = {QStringLiteral("generated_barcodes"), QStringLiteral("generated_barcodes"),
                  QStringLiteral("/barcodes/bulk"), QStringLiteral("barcodeValue"),
                  [](AppProviders& p) { runTask(p.product().addProduct(productNamed(QStringLiteral("Rice")))); },
                  [](AppProviders& p, int i) {
                      runTask(p.barcode().generateForProduct(*p.product().productWithId(firstId("products")),
                                                             QStringLiteral("890000%1").arg(i)));
                  },
                  {}, [](AppProviders& p, qint64 id) { runTask(p.barcode().deleteBarcode(id)); }};
    }
    return family;
}

} // namespace

// Every synchronised family through a day of faults: its first create's answer is lost and the row is
// edited after it, rows are deleted, and a third of the requests fail (answered after the request gave
// up, answered 5xx, or the connection closed after the server's work). After a clean run every local
// row is on the server exactly once with its local content, nothing deleted here is left there, and
// nothing waits.
class FaultRunFamiliesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        server.faults().clear();
        owner = server.createAccount(QStringLiteral("families%1@shop.test").arg(++accounts),
                                     QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    void cleanup() {
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
    }

    void everyRowOnceWithItsContent_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<quint32>("seed");
        for (const char* family : {"products", "suppliers", "employees", "digital accounts", "digital transactions",
                                   "SIM packages", "stock movements", "supplier payments", "labels"}) {
            for (const quint32 seed : {5u, 19u}) {
                QTest::addRow("%s, seed %u", family, seed) << QString::fromLatin1(family) << seed;
            }
        }
    }

    void everyRowOnceWithItsContent() {
        QFETCH(QString, family);
        QFETCH(quint32, seed);
        const FaultFamily rows = familyNamed(family);
        QVERIFY2(!rows.table.isEmpty(), qPrintable(family));
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncManager& manager = providers.syncManager();
        if (rows.prepare) {
            rows.prepare(providers);
            runTask(manager.flush());
            QCOMPARE(manager.pendingCount(), 0);
        }

        // The first create is carried out and its answer lost; the row is edited after it.
        DevFault lost;
        lost.dropAfterWrite = true;
        lost.times = 1;
        server.faults().set(QStringLiteral("POST"), rows.createRoute, lost);
        rows.add(providers, 0);
        const qint64 first = firstId(rows.table);
        if (rows.edit) {
            rows.edit(providers, first);
        }

        ApiClient::setTimeLimit(std::chrono::milliseconds(250));
        DevFault late;
        late.delayMs = 400;
        DevFault failing;
        failing.status = 503;
        DevFault dropped;
        dropped.dropAfterWrite = true;
        server.faults().setRandomShare(seed, 1.0 / 3.0, {late, failing, dropped});
        for (int i = 1; i < 4; ++i) {
            rows.add(providers, i);
        }
        runTask(manager.flush());
        if (rows.remove) {
            rows.remove(providers, first + 1);
        }
        runTask(manager.flush());

        QTest::qWait(late.delayMs * 3);
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        runTask(manager.flush());
        runTask(manager.flush());

        QCOMPARE(manager.pendingCount(), 0);
        compareWithServer(rows);
    }

private:
    // Every local row once on the server under its server id with the compared field as here, and
    // nothing else there.
    void compareWithServer(const FaultFamily& family) {
        QHash<qint64, QJsonObject> there;
        for (const QJsonValue& row : server.inServerRows(owner.id, family.collection)) {
            there.insert(row.toObject().value(QStringLiteral("id")).toInteger(), row.toObject());
        }
        const QList<RowMap> local =
            SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM ") + family.table);
        QSet<qint64> here;
        for (const RowMap& row : local) {
            QVERIFY2(!row.value(QStringLiteral("serverId")).isNull(),
                     qPrintable(family.table + " row without server id"));
            const qint64 serverId = row.value(QStringLiteral("serverId")).toLongLong();
            here.insert(serverId);
            QVERIFY2(there.contains(serverId), qPrintable(family.table + " row missing on the server"));
            if (!family.compared.isEmpty()) {
                QCOMPARE(there.value(serverId).value(family.compared).toVariant().toString(),
                         row.value(family.compared).toString());
            }
        }
        QCOMPARE(here.size(), local.size()); // no two local rows on one server row
        QCOMPARE(QSet<qint64>(there.keyBegin(), there.keyEnd()), here);
    }

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(FaultRunFamiliesTest)
#include "fault_run_families_test.moc"
