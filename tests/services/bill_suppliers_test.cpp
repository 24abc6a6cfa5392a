#include "core/values/iso_date_time.h"
#include "services/bill_suppliers.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
// A bill as the first-run pull stores it, its supplier not known here: answers its id.
qint64 pulledBill(qint64 id, const QString& supplierName, qint64 supplierServerId) {
    Purchase bill;
    bill.id = id;
    bill.serverId = id;
    bill.supplierServerId = supplierServerId;
    bill.supplierName = supplierName;
    bill.reference = QStringLiteral("S-%1").arg(id);
    bill.totalAmount = Money::fromWhole(100);
    bill.dueAmount = Money::fromWhole(100);
    LocalPurchaseService::instance().insertFullPurchases({bill});
    return id;
}

Supplier noorMills() {
    Supplier supplier;
    supplier.firstName = QStringLiteral("Noor");
    supplier.lastName = QStringLiteral("Mills");
    supplier.createdOn = QDateTime::currentDateTime();
    return supplier;
}
} // namespace

class BillSuppliersTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        LocalPurchaseService::instance().init();
    }

    // However the supplier with server id 501 comes to be stored here, the bills pulled before it go
    // under it; a bill waiting for another supplier keeps waiting.
    void billsGoUnderTheirSupplierWhenItArrives_data() {
        QTest::addColumn<QString>("arrival");
        QTest::newRow("pulled") << "pull";
        QTest::newRow("created, the answer stored") << "answer";
        QTest::newRow("created, its server id stored") << "server id";
    }

    void billsGoUnderTheirSupplierWhenItArrives() {
        QFETCH(QString, arrival);
        LocalPurchaseService& purchases = LocalPurchaseService::instance();
        LocalSupplierService& suppliers = LocalSupplierService::instance();
        const qint64 unnamed = pulledBill(41, QString(), 501);
        const qint64 named = pulledBill(42, QStringLiteral("Noor Mills Lahore"), 501);
        const qint64 other = pulledBill(43, QString(), 777);

        qint64 supplierId = 0;
        if (arrival == QLatin1String("pull")) {
            Supplier pulled = noorMills();
            pulled.serverId = 501;
            suppliers.insertFullSuppliers({pulled});
            supplierId = *suppliers.getAllSuppliers().first().id;
        } else {
            supplierId = suppliers.addSupplier(noorMills());
            // Nothing is linked before the supplier has its server id.
            QCOMPARE(purchases.getPurchaseById(unnamed)->supplierServerId, std::optional<qint64>(501));
            if (arrival == QLatin1String("answer")) {
                QCOMPARE(suppliers.markSyncedIfUnchanged(suppliers.getSupplierById(supplierId).value(), 501),
                         LocalSupplierService::SyncMark::synced);
            } else {
                suppliers.updateServerId(supplierId, 501);
            }
        }

        const Purchase first = purchases.getPurchaseById(unnamed).value();
        QCOMPARE(first.supplierId, supplierId);
        QVERIFY(!first.supplierServerId);
        QCOMPARE(first.supplierName, QStringLiteral("Noor Mills"));
        // The server holds the bills under that supplier already: nothing is sent again.
        QCOMPARE(first.isSynced, 1);
        const Purchase second = purchases.getPurchaseById(named).value();
        QCOMPARE(second.supplierId, supplierId);
        QCOMPARE(second.supplierName, QStringLiteral("Noor Mills Lahore"));
        const Purchase waiting = purchases.getPurchaseById(other).value();
        QCOMPARE(waiting.supplierId, 0);
        QCOMPARE(waiting.supplierServerId, std::optional<qint64>(777));

        // The supplier's ledger finds them.
        QList<qint64> ledger;
        for (const Purchase& bill : purchases.getPurchasesOfSupplier(supplierId)) {
            ledger << *bill.id;
        }
        std::sort(ledger.begin(), ledger.end());
        QCOMPARE(ledger, (QList<qint64>{unnamed, named}));
        QCOMPARE(BillSuppliers::linkWaitingBills(DatabaseService::db()), 0);
    }

    // A waiting bill sent again (an edit) names the server's supplier, not none.
    void aWaitingBillIsSentUnderTheServersSupplier() {
        const qint64 id = pulledBill(41, QStringLiteral("Noor Mills"), 501);
        const LocalPurchaseService::ServerIds ids = LocalPurchaseService::instance().serverIdsFor(
            LocalPurchaseService::instance().getPurchaseById(id).value());
        QCOMPARE(ids.supplier, std::optional<qint64>(501));
        QVERIFY(!ids.supplierPending);
    }
};

QTEST_GUILESS_MAIN(BillSuppliersTest)
#include "bill_suppliers_test.moc"
