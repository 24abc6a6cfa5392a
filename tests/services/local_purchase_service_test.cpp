/*
 * Checks the local purchase store against a real SQLite test database: saving, editing and
 * deleting bills, stock movements, totals, reference numbers, sync marks and pulled bills. Test
 * data is built by line() and bill(), passed to the shared store instance, and then checked both
 * through the store's own reads and by direct SQL on DatabaseService::db(). The direct SQL also
 * puts rows into states that a plain save does not give, such as a part-paid bill. Failures are
 * provoked by SQLite triggers or bad values and must surface as AppError with nothing half
 * written.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "support/forced_failure.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

// A line as the edit table names it: a product and a quantity, at 10 a unit.
struct PurchaseEditLine {
    // Key into the edit test's product table, so it must be "Tea" or "Soap"; another name would
    // look up as id 0.
    QString product;
    int quantity = 0;
};
// Lets the list travel through a QTest data column and QFETCH as a QVariant. The macro must stand
// outside any namespace, so it comes before the anonymous one.
Q_DECLARE_METATYPE(QList<PurchaseEditLine>)

namespace {
// One instance serves all the tests, which is why init() has to set it up again after the database
// is reset.
LocalPurchaseService& purchaseStore() {
    return LocalPurchaseService::instance();
}


// Both price fields get the same value, and the cost is multiplied out here: line(tea, 6, 10)
// costs 60. purchaseId stays unset; a test that stores a line on its own through addPurchaseItem
// must fill it in first.
PurchaseItem line(qint64 productId, int quantity, double price) {
    PurchaseItem item;
    item.productId = productId;
    item.productName = QStringLiteral("Product %1").arg(productId);
    item.quantity = quantity;
    item.purchasePrice = Money::fromDouble(price);
    item.unitCost = Money::fromDouble(price);
    item.totalCost = Money::fromDouble(quantity * price);
    return item;
}

// Builds an unpaid bill: subtotal, total and due all equal the sum of the line costs. Lines of 6
// at 10, 0 at 5 and 2 at 1 give 60 + 0 + 2 = 62. A test that needs a paid part must overwrite the
// paid and due amounts itself.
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
    // The listing tests shift this time to fix the order they expect, so it is a parameter rather
    // than the current time.
    purchase.createdOn = IsoDateTime::format(createdOn);
    return purchase;
}

// Finds movements through refId, which holds the purchase id. Ordering by id keeps them in the
// order they were written, so a caller can skip the ones that existed before an edit.
QList<RowMap> movementsOf(qint64 purchaseId) {
    return SqlRows::query(DatabaseService::db(),
                          QStringLiteral("SELECT productId, change, reason, note FROM stock_movements WHERE refId = ? "
                                         "ORDER BY id"),
                          {purchaseId});
}

// Counts in SQL rather than through the store, so a bill left behind by a failed save shows up
// whatever the store's reads return.
qint64 storedPurchaseCount() {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM purchases"));
}
} // namespace

// Qt Test runs each private slot as a test and takes the rows for one from the slot of the same
// name ending in _data. Renaming one of such a pair without the other breaks the link.
class LocalPurchaseServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    // Runs before each test and before each data row, so rows can reuse references such as B-1
    // without clashing. The reset comes first, so that the store is set up on the fresh database.
    void init() {
        env.resetDatabase();
        purchaseStore().init();
    }

    // Of the three lines only tea can move stock: soap has quantity 0 and product 4040 was never
    // added. Tea goes from 4 to 10 with one movement, yet all three lines are kept on the bill.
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
        // Reads the whole table instead of calling movementsOf(), so a movement written under a
        // wrong refId would also be counted.
        const QList<RowMap> movements = SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM stock_movements"));
        QCOMPARE(movements.size(), 1);
        QCOMPARE(movements.first().value(QStringLiteral("reason")).toString(), QStringLiteral("purchase"));
        QCOMPARE(movements.first().value(QStringLiteral("change")).toInt(), 6);
        QCOMPARE(movements.first().value(QStringLiteral("refId")).toLongLong(), id);
    }

    // The first line, quantity 6, passes the trigger and the second, quantity 60, aborts. Tea must
    // still be 4 and not 10, so the header, the first line and its movement all have to be undone
    // with the failing one.
    void aFailingLineLeavesNoBillAndNoStock() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 4);
        // A TEMP trigger exists only on the connection that created it. RAISE(ABORT) undoes just
        // the failing statement and leaves an open transaction open, so the earlier writes vanish
        // only if the store rolls back.
        DatabaseService::db().exec("CREATE TEMP TRIGGER refuse_line BEFORE INSERT ON purchase_items WHEN NEW.quantity > 50 "
                  "BEGIN SELECT RAISE(ABORT, 'too many'); END");
        try {
            purchaseStore().addPurchaseWithItems(bill(QStringLiteral("B-2"), {line(tea, 6, 10), line(tea, 60, 10)},
                                              QDateTime::currentDateTime()));
            QFAIL("the purchase must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Add purchase failed: ")));
        }
        // Dropped before the checks so that it cannot refuse a line later on the same connection.
        DatabaseService::db().exec("DROP TRIGGER refuse_line");
        QCOMPARE(quantityOf(tea), 4);
        QVERIFY(purchaseStore().getAllPurchases().isEmpty());
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 0);
    }

    // Both bills have no lines, so the header insert is what fails. The store adds its own prefix
    // and keeps SQLite's text, where the word UNIQUE names the broken constraint.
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
        // The line is built in place because line() leaves purchaseId unset. It goes to the older
        // bill, so the newer one, first in the list, must show no lines.
        purchaseStore().addPurchaseItem([&] {
            PurchaseItem item = line(1, 2, 3);
            item.purchaseId = older;
            return item;
        }());
        const QList<Purchase> all = purchaseStore().getAllPurchases();
        QCOMPARE(all.first().id, newer);
        QVERIFY(all.first().items.isEmpty());
        QCOMPARE(all.last().items.size(), 1);
        // An unknown id gives an empty optional, not an exception.
        QVERIFY(!purchaseStore().getPurchaseById(9999));
    }

    // Saving adds 5 tea and writes one movement. Neither the header update nor the delete takes
    // that back: the stock stays 5 and the movement outlives the bill, while the bill's lines are
    // removed with it.
    void updateAndDeleteLeaveTheStock() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        const qint64 id = purchaseStore().addPurchaseWithItems(
            bill(QStringLiteral("B-1"), {line(tea, 5, 2)}, QDateTime::currentDateTime()));
        // Needed before the update, because a new bill already reads isSynced 0 and the later
        // check for 0 would otherwise prove nothing.
        purchaseStore().updateSyncStatus(id);
        Purchase edited = purchaseStore().getPurchaseById(id).value();
        edited.status = QStringLiteral("Received");
        // The return value is the number of rows changed. A header update keeps the stored lines
        // and puts isSynced back to 0, so the edit counts as unsent.
        QCOMPARE(purchaseStore().updatePurchase(edited), 1);
        QCOMPARE(purchaseStore().getPurchaseById(id)->isSynced, 0);
        QCOMPARE(purchaseStore().getPurchaseById(id)->items.size(), 1);
        QCOMPARE(quantityOf(tea), 5);
        QCOMPARE(purchaseStore().deletePurchase(id), 1);
        QVERIFY(purchaseStore().getPurchaseItems(id).isEmpty());
        QCOMPARE(quantityOf(tea), 5);
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 1);
    }

    // The three lists are read by the same index, one entry per bill, so they must have equal
    // length within a row. The last three columns are the sums expected over all bills.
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
        // Checked before the first insert: with no bills stored, the total reads as 0.
        QCOMPARE(purchaseStore().getPurchaseStats().value(QStringLiteral("totalAmount")).toDouble(), 0.0);
        for (qsizetype i = 0; i < totals.size(); ++i) {
            // References run B-1, B-2 and so on because a repeated one is refused. bill() sets the
            // whole total as due, so paid and due are replaced from the row before saving.
            Purchase purchase = bill(QStringLiteral("B-%1").arg(i + 1), {line(1, 1, totals.at(i))},
                                     QDateTime::currentDateTime());
            purchase.paidAmount = Money::fromDouble(paid.at(i));
            purchase.dueAmount = Money::fromDouble(due.at(i));
            purchaseStore().addPurchase(purchase);
        }
        const QVariantMap stats = purchaseStore().getPurchaseStats();
        QCOMPARE(stats.value(QStringLiteral("totalPurchases")).toLongLong(), totals.size());
        // QCOMPARE compares doubles with a tolerance and would accept 60.599999999999994 for
        // 60.60. QCOMPARE_EQ uses plain equality, so a sum taken over floating-point values would
        // fail here.
        QCOMPARE_EQ(stats.value(QStringLiteral("totalAmount")).toDouble(), totalAmount);
        QCOMPARE_EQ(stats.value(QStringLiteral("totalPaid")).toDouble(), totalPaid);
        QCOMPARE_EQ(stats.value(QStringLiteral("totalDue")).toDouble(), totalDue);
    }

    // The next reference is one above the highest stored number of the PUR- form, not the row
    // count plus one.
    void nextReference_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("expected");
        QStringList fortyOne;
        for (int n = 1; n <= 41; ++n) {
            fortyOne << Purchase::referenceFor(n);
        }
        QTest::newRow("none stored") << QStringList() << QStringList() << "PUR-00000001";
        QTest::newRow("41 stored") << fortyOne << QStringList() << "PUR-00000042";
        // Counting the rows would give PUR-00000041 again, which is still stored.
        QTest::newRow("gap after a delete") << fortyOne << QStringList{QStringLiteral("PUR-00000005")}
                                            << "PUR-00000042";
        // Only PUR-00000003 counts, so the answer is 4. The others each break the form: another
        // prefix, no prefix, letters among the digits, lower case, no digits, a trailing blank,
        // and twenty nines, which do not fit in a 64-bit integer.
        QTest::newRow("other forms are not counted")
            << QStringList{QStringLiteral("PUR-00000003"), QStringLiteral("INV-00000900"), QStringLiteral("null"),
                           QStringLiteral("PUR-12ab"), QStringLiteral("pur-00000077"), QStringLiteral("PUR-"),
                           QStringLiteral("PUR-000000050 "), QStringLiteral("PUR-99999999999999999999")}
            << QStringList() << "PUR-00000004";
        // Eight digits is a minimum width, not a limit: 99999999 + 1 is written with nine digits.
        QTest::newRow("beyond eight digits") << QStringList{QStringLiteral("PUR-99999999")} << QStringList()
                                             << "PUR-100000000";
    }

    void nextReference() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, deleted);
        QFETCH(QString, expected);
        // Remembers the row id of each reference, since rows name the bills to delete by reference
        // while deletePurchase takes an id.
        QHash<QString, qint64> ids;
        for (const QString& reference : stored) {
            ids.insert(reference, purchaseStore().addPurchase(bill(reference, {}, QDateTime::currentDateTime())));
        }
        for (const QString& reference : deleted) {
            purchaseStore().deletePurchase(ids.value(reference));
        }
        QCOMPARE(purchaseStore().nextReference(), expected);
    }

    // Stock after an edit is the stock before plus the new quantity minus the old one, and due is
    // the new total minus the 50 paid. In the first row tea goes from 6 to 9, so 10 + 3 = 13, and
    // the total of 120 leaves 70 due.
    void editMovesTheStockByTheDifference_data() {
        QTest::addColumn<QList<PurchaseEditLine>>("lines");
        QTest::addColumn<int>("teaStockBefore");
        QTest::addColumn<int>("teaStock");
        QTest::addColumn<int>("soapStock");
        QTest::addColumn<QList<int>>("changes"); // the edit's movements: tea, then soap
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<bool>("refused");
        // Stored: tea 6 and soap 3 at 10 each (total 90), 50 of it paid; the stock holds tea 10 and soap 3.
        QTest::newRow("raise") << QList<PurchaseEditLine>{{"Tea", 9}, {"Soap", 3}} << 10 << 13 << 3 << QList<int>{3}
                               << 70.0 << "Partial" << false;
        // Tea moves by 2 - 6 = -4. The new total of 20 + 30 = 50 equals what was paid, so nothing
        // is due and the status turns to Paid.
        QTest::newRow("lower") << QList<PurchaseEditLine>{{"Tea", 2}, {"Soap", 3}} << 10 << 6 << 3 << QList<int>{-4}
                               << 0.0 << "Paid" << false;
        // A product missing from the new lines counts as quantity 0, so soap moves by -3 down to
        // 0. The total is 60, which leaves 10 due.
        QTest::newRow("remove a line") << QList<PurchaseEditLine>{{"Tea", 6}} << 10 << 10 << 0 << QList<int>{-3}
                                       << 10.0 << "Partial" << false;
        // Lines of the same product are added up before comparing: tea is 6 + 4 = 10 against 6,
        // giving a single movement of +4. The total of 130 leaves 80 due.
        QTest::newRow("merge into one product") << QList<PurchaseEditLine>{{"Tea", 6}, {"Soap", 3}, {"Tea", 4}} << 10 << 14
                                                << 3 << QList<int>{4} << 80.0 << "Partial" << false;
        // The total drops to 10 with 50 paid. The due amount is kept as -40 rather than cut off at
        // 0, and the status is still Paid.
        QTest::newRow("paid more than the new total")
            << QList<PurchaseEditLine>{{"Tea", 1}} << 10 << 5 << 0 << QList<int>{-5, -3} << -40.0 << "Paid" << false;
        // Most of the tea was sold since: it cannot be taken off again.
        QTest::newRow("lower below the stock") << QList<PurchaseEditLine>{{"Tea", 2}, {"Soap", 3}} << 3 << 3 << 3
                                               << QList<int>() << 40.0 << "Partial" << true;
    }

    void editMovesTheStockByTheDifference() {
        QFETCH(QList<PurchaseEditLine>, lines);
        QFETCH(int, teaStockBefore);
        QFETCH(int, teaStock);
        QFETCH(int, soapStock);
        QFETCH(QList<int>, changes);
        QFETCH(double, due);
        QFETCH(QString, paymentStatus);
        QFETCH(bool, refused);
        // Starting stocks of 4 and 0 become 10 and 3 once the bill below is saved, which are the
        // figures the data rows build on.
        const QHash<QString, qint64> products{{QStringLiteral("Tea"), addProduct(QStringLiteral("Tea"), 4)},
                                              {QStringLiteral("Soap"), addProduct(QStringLiteral("Soap"), 0)}};
        const qint64 id = purchaseStore().addPurchaseWithItems(
            bill(QStringLiteral("PUR-00000007"),
                 {line(products.value(QStringLiteral("Tea")), 6, 10), line(products.value(QStringLiteral("Soap")), 3, 10)},
                 QDateTime::currentDateTime()));
        // Written by SQL because bill() makes an unpaid, unsent bill. The server id and the sync
        // mark are set so the end of the test can show that an edit keeps the first and clears the
        // second.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE purchases SET paidAmount = 50, dueAmount = 40, paymentStatus = "
                                        "'Partial', serverId = 700, isSynced = 1 WHERE id = ?"),
                         {id});
        // Changes the stock without writing a movement, so the count taken next holds just the
        // movements of the save.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET quantity = ? WHERE id = ?"),
                         {teaStockBefore, products.value(QStringLiteral("Tea"))});
        const QList<RowMap> movementsBefore = movementsOf(id);

        Purchase edited = purchaseStore().getPurchaseById(id).value();
        edited.items.clear();
        edited.subtotal = Money();
        for (const PurchaseEditLine& wanted : lines) {
            edited.items.append(line(products.value(wanted.product), wanted.quantity, 10));
            edited.subtotal += Money::fromWhole(wanted.quantity * 10);
        }
        // dueAmount keeps the 40 that was read, so a row expecting 70 passes only if the store
        // works out the due amount itself.
        edited.totalAmount = edited.subtotal;
        // What the dialog holds is not what the store keeps: the paid amount as stored wins.
        edited.paidAmount = Money();
        // No row expects Unpaid, so this value must not reach the table. The stored status has to
        // follow from the 50 paid and the new total: Partial above 50, Paid at 50 or below.
        edited.paymentStatus = QStringLiteral("Unpaid");
        try {
            purchaseStore().updatePurchaseWithItems(edited);
            QVERIFY(!refused);
        } catch (const AppError& error) {
            QVERIFY2(refused, qPrintable(error.message()));
            QVERIFY(error.message().startsWith(QStringLiteral("Update purchase failed: the stock of Tea is 3")));
        }
        QCOMPARE(quantityOf(products.value(QStringLiteral("Tea"))), teaStock);
        QCOMPARE(quantityOf(products.value(QStringLiteral("Soap"))), soapStock);
        // Skips the movements written by the save, leaving those of the edit in the order they
        // were made.
        const QList<RowMap> movements = movementsOf(id).mid(movementsBefore.size());
        QList<int> moved;
        for (const RowMap& movement : movements) {
            moved << movement.value(QStringLiteral("change")).toInt();
            QCOMPARE(movement.value(QStringLiteral("reason")).toString(), QStringLiteral("purchase"));
            QCOMPARE(movement.value(QStringLiteral("note")).toString(), QStringLiteral("Purchase PUR-00000007"));
        }
        QCOMPARE(moved, changes);
        const Purchase stored = purchaseStore().getPurchaseById(id).value();
        // A refused edit keeps the two original lines. An accepted one stores the lines as given,
        // so the merge row keeps three lines although tea moved only once.
        QCOMPARE(stored.items.size(), refused ? 2 : lines.size());
        QCOMPARE_EQ(stored.dueAmount, Money::fromDouble(due));
        QCOMPARE(stored.paidAmount, Money::fromWhole(50));
        QCOMPARE(stored.paymentStatus, paymentStatus);
        QCOMPARE(stored.serverId, std::optional<qint64>(700));
        // An accepted edit must be sent again, so its mark drops to 0; a refused one changed
        // nothing and stays at 1.
        QCOMPARE(stored.isSynced, refused ? 1 : 0);
    }

    // A bill pulled from the server (its lines not stored here, its goods already in the server's
    // product counts): its first edit stores the lines and moves nothing; later edits move the stock
    // by the difference of the lines only.
    void aPulledBillMovesTheStockOnlyByLaterDifferences() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        Purchase pulled = bill(QStringLiteral("S-41"), {}, QDateTime::currentDateTime());
        pulled.id = 41;
        pulled.serverId = 41;
        // The bill is stored under the id it brings, which is why the reads below can ask for 41.
        purchaseStore().insertFullPurchases({pulled});
        // Reads the bill afresh on each call, so an edit starts from what the previous one stored,
        // and replaces all its lines with a single tea line.
        const auto editTo = [&](int quantity) {
            Purchase edited = purchaseStore().getPurchaseById(41).value();
            edited.items = {line(tea, quantity, 10)};
            edited.subtotal = Money::fromWhole(quantity * 10);
            edited.totalAmount = edited.subtotal;
            purchaseStore().updatePurchaseWithItems(edited);
        };

        // The stock already holds these 10. Comparing with the missing lines as if they were
        // quantity 0 would raise it to 20.
        editTo(10);
        QCOMPARE(quantityOf(tea), 10);
        QVERIFY(movementsOf(41).isEmpty());
        QCOMPARE(purchaseStore().getPurchaseById(41)->items.size(), 1);
        QCOMPARE(purchaseStore().getPurchaseById(41)->isSynced, 0);

        // Now there is a stored line to compare with: 12 - 10 = +2. Repeating 12 gives a
        // difference of 0 and writes no movement, and 7 - 12 = -5 brings the stock to 7.
        editTo(12);
        QCOMPARE(quantityOf(tea), 12);
        editTo(12);
        QCOMPARE(quantityOf(tea), 12);
        editTo(7);
        QCOMPARE(quantityOf(tea), 7);
        QList<int> moved;
        for (const RowMap& movement : movementsOf(41)) {
            moved << movement.value(QStringLiteral("change")).toInt();
        }
        QCOMPARE(moved, (QList<int>{2, -5}));
    }

    // A failure at the third line of a save or an edit leaves everything as it was before.
    void aFailureAtTheThirdLineLeavesNothingPartial_data() {
        QTest::addColumn<bool>("edit");
        QTest::newRow("save") << false;
        QTest::newRow("edit") << true;
    }

    void aFailureAtTheThirdLineLeavesNothingPartial() {
        QFETCH(bool, edit);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 1);
        const qint64 soap = addProduct(QStringLiteral("Soap"), 1);
        const qint64 rice = addProduct(QStringLiteral("Rice"), 1);
        std::optional<qint64> stored;
        // For an edit, a two-line bill is saved first, raising tea and soap from 1 to 3. Its id
        // also goes into the new purchase later, which makes that an edit of this bill.
        if (edit) {
            stored = purchaseStore().addPurchaseWithItems(
                bill(QStringLiteral("PUR-00000001"), {line(tea, 2, 5), line(soap, 2, 5)}, QDateTime::currentDateTime()));
        }
        // Taken after the optional first save, so the figures to return to are one bill and stocks
        // 3, 3, 1 for the edit, or no bill and 1, 1, 1 for the save.
        const qint64 purchasesBefore = storedPurchaseCount();
        const QList<qint64> stockBefore{quantityOf(tea), quantityOf(soap), quantityOf(rice)};
        // Only the rice line matches the condition. Tea and soap come before it in the bill, so
        // the failure strikes after lines that are acceptable on their own.
        failInsertsInto(DatabaseService::db(), QStringLiteral("purchase_items"),
                        QStringLiteral("NEW.productId = %1").arg(rice));
        // Differs from the stored bill in reference and in quantities, so a header, line or stock
        // change that survives the failure would be seen in the checks below.
        Purchase purchase = bill(QStringLiteral("PUR-00000002"), {line(tea, 4, 5), line(soap, 1, 5), line(rice, 7, 5)},
                                 QDateTime::currentDateTime());
        try {
            if (edit) {
                purchase.id = stored;
                purchaseStore().updatePurchaseWithItems(purchase);
            } else {
                purchaseStore().addPurchaseWithItems(purchase);
            }
            QFAIL("the third line must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().contains(QStringLiteral("forced failure")));
        }
        DatabaseService::db().exec("DROP TRIGGER forced_failure_purchase_items");
        QCOMPARE(storedPurchaseCount(), purchasesBefore);
        QCOMPARE((QList<qint64>{quantityOf(tea), quantityOf(soap), quantityOf(rice)}), stockBefore);
        if (edit) {
            const Purchase kept = purchaseStore().getPurchaseById(*stored).value();
            QCOMPARE(kept.reference, QStringLiteral("PUR-00000001"));
            QCOMPARE(kept.items.size(), 2);
            QCOMPARE(kept.items.first().quantity, 2);
            // These two movements belong to the first save; the failed edit must add none.
            QCOMPARE(movementsOf(*stored).size(), 2);
        } else {
            QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM purchase_items")), 0);
            QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 0);
        }
    }

    // Lines are stored alternately for two bills, so neighbouring rows belong to different ones.
    // Each bill must collect its own by purchaseId, in the order they were added.
    void linesOfManyPurchasesReachTheirOwn() {
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 first = purchaseStore().addPurchase(bill(QStringLiteral("B-1"), {}, now.addSecs(-60)));
        const qint64 second = purchaseStore().addPurchase(bill(QStringLiteral("B-2"), {}, now));
        // Inserted last but dated earliest, so it must be listed last: the order follows the time
        // and not the id.
        const qint64 empty = purchaseStore().addPurchase(bill(QStringLiteral("B-3"), {}, now.addSecs(-120)));
        for (const auto& [purchaseId, productId] :
             QList<std::pair<qint64, qint64>>{{first, 1}, {second, 2}, {first, 3}, {second, 4}, {first, 5}}) {
            PurchaseItem item = line(productId, 1, 2);
            item.purchaseId = purchaseId;
            purchaseStore().addPurchaseItem(item);
        }
        const QList<Purchase> all = purchaseStore().getAllPurchases();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0).id, second);
        QCOMPARE(all.at(1).id, first);
        QCOMPARE(all.at(2).id, empty);
        const auto productsOf = [](const Purchase& purchase) {
            QList<qint64> ids;
            for (const PurchaseItem& item : purchase.items) {
                // A line that landed under the wrong bill becomes -1, which matches no expected
                // product and so fails the comparison.
                ids << (item.purchaseId == purchase.id ? item.productId : -1);
            }
            return ids;
        };
        QCOMPARE(productsOf(all.at(0)), (QList<qint64>{2, 4}));
        QCOMPARE(productsOf(all.at(1)), (QList<qint64>{1, 3, 5}));
        QVERIFY(all.at(2).items.isEmpty());
        // The times read back are the ones written, as local time.
        QCOMPARE(all.at(0).createdOn, IsoDateTime::format(now));
    }

    // Times are read back as canonical text; a row written by another hand in another date form is
    // rewritten in it, and one that is no date fails the read instead of showing a wrong day.
    void storedTimesReadAsCanonicalText_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("read"); // empty: the read fails
        QTest::newRow("canonical") << QVariant(QStringLiteral("2024-05-03T10:20:30.040"))
                                   << QStringLiteral("2024-05-03T10:20:30.040");
        // A day without a time is read as midnight.
        QTest::newRow("day only") << QVariant(QStringLiteral("2024-05-03"))
                                  << QStringLiteral("2024-05-03T00:00:00.000");
        // The expected text is computed from the same UTC instant with the shared formatter
        // instead of being spelled out.
        QTest::newRow("with zone") << QVariant(QStringLiteral("2024-05-03T10:20:30Z"))
                                   << IsoDateTime::format(QDateTime(QDate(2024, 5, 3), QTime(10, 20, 30), Qt::UTC));
        QTest::newRow("no date") << QVariant(QStringLiteral("soon")) << QString();
    }

    void storedTimesReadAsCanonicalText() {
        QFETCH(QVariant, stored);
        QFETCH(QString, read);
        const qint64 id = purchaseStore().addPurchase(bill(QStringLiteral("B-1"), {}, QDateTime::currentDateTime()));
        // Written by SQL so that the text reaches both time columns exactly as given, without
        // passing through the store.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE purchases SET purchaseDate = ?, createdOn = ? WHERE id = ?"),
                         {stored, stored, id});
        if (read.isEmpty()) {
            // The whole listing fails, and the message quotes the offending text so the bad row
            // can be traced.
            try {
                purchaseStore().getAllPurchases();
                QFAIL("a stored time that is no date was read");
            } catch (const AppError& error) {
                QCOMPARE(error.message(), QStringLiteral("Get purchases failed: Invalid date format: soon"));
            }
            return;
        }
        const QList<Purchase> all = purchaseStore().getAllPurchases();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().purchaseDate, read);
        QCOMPARE(all.first().createdOn, read);
        // A second read comes from the kept statement and gives the same.
        QCOMPARE(purchaseStore().getPurchaseById(id)->purchaseDate, read);
    }

    void purchasesOfOneSupplierWithTheirOwnLines() {
        const QDateTime now = QDateTime::currentDateTime();
        // Dated later than the rest, so it would head the list if bills of another supplier
        // slipped into the result for supplier 3.
        Purchase other = bill(QStringLiteral("O-1"), {line(9, 1, 2)}, now.addSecs(60));
        other.supplierId = 4;
        purchaseStore().addPurchaseWithItems(other);
        const qint64 older = purchaseStore().addPurchaseWithItems(
            bill(QStringLiteral("B-1"), {line(1, 1, 2), line(2, 1, 2)}, now.addSecs(-60)));
        const qint64 newer = purchaseStore().addPurchaseWithItems(bill(QStringLiteral("B-2"), {line(3, 1, 2)}, now));
        const qint64 empty = purchaseStore().addPurchase(bill(QStringLiteral("B-3"), {}, now.addSecs(-120)));
        const QList<Purchase> ofThree = purchaseStore().getPurchasesOfSupplier(3);
        QCOMPARE(ofThree.size(), 3);
        QCOMPARE(ofThree.at(0).id, newer);
        QCOMPARE(ofThree.at(1).id, older);
        QCOMPARE(ofThree.at(2).id, empty);
        QCOMPARE(ofThree.at(0).items.size(), 1);
        QCOMPARE(ofThree.at(0).items.first().productId, 3);
        QCOMPARE(ofThree.at(1).items.size(), 2);
        QCOMPARE(ofThree.at(1).items.at(1).productId, 2);
        QVERIFY(ofThree.at(2).items.isEmpty());
        QCOMPARE(purchaseStore().getPurchasesOfSupplier(4).first().items.first().productId, 9);
        // A supplier without bills gives an empty list, not an error.
        QVERIFY(purchaseStore().getPurchasesOfSupplier(5).isEmpty());
    }

    // The expected mark is carried as an int, which needs no metatype of its own. An isSynced of
    // -1 means the bill is expected to be gone.
    void syncMarkOnlyForWhatWasSent_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("isSynced");
        QTest::newRow("unchanged") << "" << int(LocalPurchaseService::SyncMark::synced) << 1;
        QTest::newRow("header edited") << "header" << int(LocalPurchaseService::SyncMark::changed) << 0;
        QTest::newRow("lines edited") << "lines" << int(LocalPurchaseService::SyncMark::changed) << 0;
        QTest::newRow("deleted") << "delete" << int(LocalPurchaseService::SyncMark::gone) << -1;
    }

    void syncMarkOnlyForWhatWasSent() {
        QFETCH(QString, change);
        QFETCH(int, mark);
        QFETCH(int, isSynced);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        const qint64 id = purchaseStore().addPurchaseWithItems(
            bill(QStringLiteral("PUR-00000001"), {line(tea, 2, 5)}, QDateTime::currentDateTime()));
        // The copy as it was sent, taken before the change. markSyncedIfUnchanged gets this copy,
        // so a later edit shows as a difference from the stored bill.
        const Purchase sent = purchaseStore().getUnsyncedPurchases().first();
        if (change == QLatin1String("header")) {
            Purchase edited = sent;
            edited.description = QStringLiteral("Second thoughts");
            purchaseStore().updatePurchase(edited);
        } else if (change == QLatin1String("lines")) {
            Purchase edited = sent;
            edited.items.first().quantity = 3;
            purchaseStore().updatePurchaseWithItems(edited);
        } else if (change == QLatin1String("delete")) {
            purchaseStore().deletePurchase(id);
        }
        QCOMPARE(int(purchaseStore().markSyncedIfUnchanged(sent, 900)), mark);
        const std::optional<Purchase> stored = purchaseStore().getPurchaseById(id);
        if (isSynced < 0) {
            QVERIFY(!stored);
            return;
        }
        QCOMPARE(stored->isSynced, isSynced);
        // The server id is stored even when the bill changed in the meantime. The edit stays
        // marked unsent, but the bill already knows its server record.
        QCOMPARE(stored->serverId, std::optional<qint64>(900));
    }

    // Local ids mean nothing to the server, so supplier and products must be translated before
    // sending. Three supplier cases follow: one with a server id, one still without, and one that
    // does not exist.
    void serverIdsOfWhatAPurchaseNames() {
        SQLite::Database& db = DatabaseService::db();
        const qint64 sentSupplier = SqlRows::insert(
            db, QStringLiteral("suppliers"),
            {{QStringLiteral("firstName"), QStringLiteral("Sent")}, {QStringLiteral("serverId"), 501},
             {QStringLiteral("createdOn"), IsoDateTime::now()}});
        const qint64 newSupplier = SqlRows::insert(
            db, QStringLiteral("suppliers"),
            {{QStringLiteral("firstName"), QStringLiteral("New")}, {QStringLiteral("createdOn"), IsoDateTime::now()}});
        const qint64 sentProduct = addProduct(QStringLiteral("Tea"), 0);
        const qint64 newProduct = addProduct(QStringLiteral("Soap"), 0);
        SqlRows::execute(db, QStringLiteral("UPDATE products SET serverId = 77 WHERE id = ?"), {sentProduct});
        Purchase purchase = bill(QStringLiteral("PUR-00000001"), {line(sentProduct, 1, 1), line(newProduct, 1, 1)},
                                 QDateTime::currentDateTime());

        purchase.supplierId = sentSupplier;
        LocalPurchaseService::ServerIds ids = purchaseStore().serverIdsFor(purchase);
        QCOMPARE(ids.supplier, std::optional<qint64>(501));
        QVERIFY(!ids.supplierPending);
        // A product without a server id is left out of the map rather than entered as 0, and its
        // line below is then sent with a null productId.
        QCOMPARE(ids.products, (QHash<qint64, qint64>{{sentProduct, 77}}));
        const QJsonObject body = purchase.toServerJson(ids.supplier, ids.products);
        QCOMPARE(body.value(QStringLiteral("supplierId")).toInteger(), 501);
        const QJsonArray lines = body.value(QStringLiteral("items")).toArray();
        QCOMPARE(lines.at(0).toObject().value(QStringLiteral("productId")).toInteger(), 77);
        QVERIFY(lines.at(1).toObject().value(QStringLiteral("productId")).isNull());

        // The supplier exists but has no server id yet, so it is reported as pending, which tells
        // this case apart from a supplier that is gone.
        purchase.supplierId = newSupplier;
        ids = purchaseStore().serverIdsFor(purchase);
        QVERIFY(!ids.supplier);
        QVERIFY(ids.supplierPending);

        // A supplier deleted since: the purchase names none rather than waiting for ever.
        purchase.supplierId = newSupplier + 100;
        ids = purchaseStore().serverIdsFor(purchase);
        QVERIFY(!ids.supplier);
        QVERIFY(!ids.supplierPending);
        QVERIFY(purchase.toServerJson(ids.supplier, ids.products).value(QStringLiteral("supplierId")).isNull());
    }

    // A pulled bill keeps the server's id as its local one and is stored as already synced, so it
    // is not offered for sending back.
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
        // The amount as text instead of a number is refused, not converted. fromMap throws before
        // anything reaches the store.
        object.insert(QStringLiteral("totalAmount"), QStringLiteral("80"));
        QVERIFY_THROWS_EXCEPTION(AppError, Purchase::fromMap(object));
    }
};

// Runs on a core application without a GUI, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(LocalPurchaseServiceTest)
#include "local_purchase_service_test.moc"
