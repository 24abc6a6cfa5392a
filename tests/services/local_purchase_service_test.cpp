#include "core/app_error.h"
#include "core/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
LocalPurchaseService& purchaseStore() {
    return LocalPurchaseService::instance();
}


PurchaseItem line(qint64 productId, int quantity, double price) {
    PurchaseItem item;
    item.productId = productId;
    item.productName = QStringLiteral("Product %1").arg(productId);
    item.quantity = quantity;
    item.purchasePrice = price;
    item.unitCost = price;
    item.totalCost = quantity * price;
    return item;
}

Purchase bill(const QString& reference, const QList<PurchaseItem>& items, const QDateTime& createdOn) {
    Purchase purchase;
    purchase.supplierId = 3;
    purchase.supplierName = QStringLiteral("Hamid Traders");
    purchase.reference = reference;
    purchase.items = items;
    for (const PurchaseItem& item : items) {
        purchase.subtotal += item.totalCost;
    }
    purchase.totalAmount = purchase.subtotal;
    purchase.dueAmount = purchase.subtotal;
    purchase.createdOn = createdOn;
    return purchase;
}
} // namespace

class LocalPurchaseServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        purchaseStore().init();
    }

    void aBillWithItsLinesRaisesTheStock() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 4);
        const qint64 soap = addProduct(QStringLiteral("Soap"), 0);
        const qint64 id = purchaseStore().addPurchaseWithItems(
            bill(QStringLiteral("B-1"), {line(tea, 6, 10), line(soap, 0, 5), line(4040, 2, 1)},
                 QDateTime::currentDateTime()));
        QCOMPARE(quantityOf(tea), 10);
        QCOMPARE(quantityOf(soap), 0);
        const Purchase stored = purchaseStore().getPurchaseById(id).value();
        QCOMPARE(stored.items.size(), 3);
        QCOMPARE(stored.items.first().purchaseId, id);
        QCOMPARE(stored.isSynced, 0);
        const QList<RowMap> movements = SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM stock_movements"));
        QCOMPARE(movements.size(), 1);
        QCOMPARE(movements.first().value(QStringLiteral("reason")).toString(), QStringLiteral("purchase"));
        QCOMPARE(movements.first().value(QStringLiteral("change")).toInt(), 6);
        QCOMPARE(movements.first().value(QStringLiteral("refId")).toLongLong(), id);
    }

    void aFailingLineLeavesNoBillAndNoStock() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 4);
        DatabaseService::db().exec("CREATE TEMP TRIGGER refuse_line BEFORE INSERT ON purchase_items WHEN NEW.quantity > 50 "
                  "BEGIN SELECT RAISE(ABORT, 'too many'); END");
        try {
            purchaseStore().addPurchaseWithItems(bill(QStringLiteral("B-2"), {line(tea, 6, 10), line(tea, 60, 10)},
                                              QDateTime::currentDateTime()));
            QFAIL("the purchase must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Add purchase failed: ")));
        }
        DatabaseService::db().exec("DROP TRIGGER refuse_line");
        QCOMPARE(quantityOf(tea), 4);
        QVERIFY(purchaseStore().getAllPurchases().isEmpty());
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 0);
    }

    void aRepeatedReferenceIsRefused() {
        purchaseStore().addPurchase(bill(QStringLiteral("B-1"), {}, QDateTime::currentDateTime()));
        try {
            purchaseStore().addPurchase(bill(QStringLiteral("B-1"), {}, QDateTime::currentDateTime()));
            QFAIL("a repeated reference must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Add purchase failed: ")));
            QVERIFY(error.message().contains(QStringLiteral("UNIQUE")));
        }
    }

    void listsNewestFirstWithLines() {
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 older = purchaseStore().addPurchase(bill(QStringLiteral("B-1"), {}, now.addDays(-1)));
        const qint64 newer = purchaseStore().addPurchase(bill(QStringLiteral("B-2"), {}, now));
        purchaseStore().addPurchaseItem([&] {
            PurchaseItem item = line(1, 2, 3);
            item.purchaseId = older;
            return item;
        }());
        const QList<Purchase> all = purchaseStore().getAllPurchases();
        QCOMPARE(all.first().id, newer);
        QVERIFY(all.first().items.isEmpty());
        QCOMPARE(all.last().items.size(), 1);
        QVERIFY(!purchaseStore().getPurchaseById(9999));
    }

    void updateAndDeleteLeaveTheStock() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        const qint64 id = purchaseStore().addPurchaseWithItems(
            bill(QStringLiteral("B-1"), {line(tea, 5, 2)}, QDateTime::currentDateTime()));
        purchaseStore().updateSyncStatus(id);
        Purchase edited = purchaseStore().getPurchaseById(id).value();
        edited.status = QStringLiteral("Received");
        QCOMPARE(purchaseStore().updatePurchase(edited), 1);
        QCOMPARE(purchaseStore().getPurchaseById(id)->isSynced, 0);
        QCOMPARE(purchaseStore().getPurchaseById(id)->items.size(), 1);
        QCOMPARE(quantityOf(tea), 5);
        QCOMPARE(purchaseStore().deletePurchase(id), 1);
        QVERIFY(purchaseStore().getPurchaseItems(id).isEmpty());
        QCOMPARE(quantityOf(tea), 5);
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 1);
    }

    void statsOverAllBills_data() {
        QTest::addColumn<QList<double>>("totals");
        QTest::addColumn<QList<double>>("paid");
        QTest::addColumn<QList<double>>("due");
        QTest::addColumn<double>("totalAmount");
        QTest::addColumn<double>("totalPaid");
        QTest::addColumn<double>("totalDue");
        QTest::newRow("two bills") << QList<double>{100, 50} << QList<double>{40, 0} << QList<double>{60, 50}
                                   << 150.0 << 40.0 << 110.0;
        // As REALs, 10.10 + 20.20 + 30.30 is 60.599999999999994 and 10.10 + 20.20 is 30.299999999999997.
        QTest::newRow("paisa add up exactly")
            << QList<double>{10.10, 20.20, 30.30} << QList<double>{10.10, 20.20, 0}
            << QList<double>{0, 0, 30.30} << 60.60 << 30.30 << 30.30;
    }

    void statsOverAllBills() {
        QFETCH(QList<double>, totals);
        QFETCH(QList<double>, paid);
        QFETCH(QList<double>, due);
        QFETCH(double, totalAmount);
        QFETCH(double, totalPaid);
        QFETCH(double, totalDue);
        QCOMPARE(purchaseStore().getPurchaseStats().value(QStringLiteral("totalAmount")).toDouble(), 0.0);
        for (qsizetype i = 0; i < totals.size(); ++i) {
            Purchase purchase = bill(QStringLiteral("B-%1").arg(i + 1), {line(1, 1, totals.at(i))},
                                     QDateTime::currentDateTime());
            purchase.paidAmount = paid.at(i);
            purchase.dueAmount = due.at(i);
            purchaseStore().addPurchase(purchase);
        }
        const QVariantMap stats = purchaseStore().getPurchaseStats();
        QCOMPARE(stats.value(QStringLiteral("totalPurchases")).toLongLong(), totals.size());
        QCOMPARE_EQ(stats.value(QStringLiteral("totalAmount")).toDouble(), totalAmount);
        QCOMPARE_EQ(stats.value(QStringLiteral("totalPaid")).toDouble(), totalPaid);
        QCOMPARE_EQ(stats.value(QStringLiteral("totalDue")).toDouble(), totalDue);
    }

    void pullKeepsServerIdsAndFailsWhole() {
        QVariantMap object{{QStringLiteral("id"), 41},
                           {QStringLiteral("supplierId"), 3},
                           {QStringLiteral("reference"), QStringLiteral("S-41")},
                           {QStringLiteral("totalAmount"), 80.0},
                           {QStringLiteral("status_"), 1}};
        purchaseStore().insertFullPurchases({Purchase::fromMap(object)});
        const Purchase pulled = purchaseStore().getPurchaseById(41).value();
        QCOMPARE(pulled.isSynced, 1);
        QVERIFY(purchaseStore().getUnsyncedPurchases().isEmpty());
        object.insert(QStringLiteral("totalAmount"), QStringLiteral("80"));
        QVERIFY_THROWS_EXCEPTION(AppError, Purchase::fromMap(object));
    }
};

QTEST_GUILESS_MAIN(LocalPurchaseServiceTest)
#include "local_purchase_service_test.moc"
