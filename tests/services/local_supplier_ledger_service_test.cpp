/*
 * Exercises the supplier ledger service against a database: payments, credit notes, goods returns,
 * balances, references and sync marks. The helpers build bills, payments and returns for one fixed
 * supplier, the tests push them through the ledger and purchase services, and the results are read
 * back through those services or by SQL. Both services are shared instances working on the same
 * database, so the tests depend on it being reset before the ledger is initialised. Amounts are
 * written as doubles for readability but compared as Money, which makes rounding to two decimals
 * part of what is checked.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"
#include "models/supplier_ledger_model.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
LocalSupplierLedgerService& ledger() {
    return LocalSupplierLedgerService::instance();
}


// The helpers put this supplier on the bills, payments and returns they build; a test that needs a
// second supplier overrides the field after building.
constexpr qint64 supplierId = 7;

// A table name cannot be a bound parameter in SQL, so it is joined into the text after going
// through SqlRows::identifier.
qint64 tableRows(const QString& table) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + SqlRows::identifier(table));
}

// Stores a bill on which nothing has been paid: total, subtotal and due start equal, so a later
// drop in due can be traced to a payment. Returns the local id that payments and returns use to
// name the bill.
qint64 addBill(double total) {
    Purchase bill;
    bill.supplierId = supplierId;
    bill.supplierName = QStringLiteral("Hamid Traders");
    // Numbered from the row count so that bills in one test differ: with an empty table the first
    // is BILL-1, the next BILL-2.
    bill.reference = QStringLiteral("BILL-%1").arg(tableRows(QStringLiteral("purchases")) + 1);
    bill.totalAmount = Money::fromDouble(total);
    bill.subtotal = Money::fromDouble(total);
    bill.dueAmount = Money::fromDouble(total);
    return LocalPurchaseService::instance().addPurchase(bill);
}

// A purchaseId ties the payment to that bill; std::nullopt makes it a payment on account, which
// lowers the net balance but no bill's due amount. The reference is the same each time, so tests
// that add several payments also rely on a repeated reference being accepted.
SupplierPayment payment(double amount, std::optional<qint64> purchaseId) {
    SupplierPayment payment;
    payment.supplierId = supplierId;
    payment.purchaseId = purchaseId;
    payment.amount = Money::fromDouble(amount);
    payment.reference = QStringLiteral("RCPT-1");
    return payment;
}

// The unit cost is fixed at 10, so a line of 2 is worth 20. A quantity of 0 is allowed here
// because some tests need a line that returns nothing.
SupplierReturnItem line(qint64 productId, const QString& name, int quantity) {
    SupplierReturnItem item;
    item.productId = productId;
    item.productName = name;
    item.quantity = quantity;
    item.unitCost = Money::fromWhole(10);
    return item;
}

// The total is given by the caller and not summed from the lines, which lets a test record goods
// with a total of 0. The fixed return date gives the credit note made from the return a known date
// to be compared with.
SupplierReturn goodsBack(const QList<SupplierReturnItem>& items, ReturnSettlement settlement, double total) {
    SupplierReturn back;
    back.supplierId = supplierId;
    back.reference = QStringLiteral("RET-1");
    back.returnDate = QDateTime(QDate(2024, 6, 1), QTime(12, 0));
    back.settlement = settlement;
    back.totalAmount = Money::fromDouble(total);
    back.items = items;
    return back;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. The environment is a member, so one instance
// serves the whole run and only its database is renewed between tests.
class LocalSupplierLedgerServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    // Qt Test calls this before each test and also before each data row, so rows never see one
    // another's bills or stock. The reset has to come first, as the ledger is to be initialised on
    // the new database. Checks such as a table holding 0 rows depend on this.
    void init() {
        env.resetDatabase();
        ledger().init();
    }

    void paymentsMoveTheBill_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("payments");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("status");
        QTest::newRow("30") << 100.0 << QList<double>{30} << 30.0 << 70.0 << QStringLiteral("Partial");
        QTest::newRow("30 then 70") << 100.0 << QList<double>{30, 70} << 100.0 << 0.0
                                    << QStringLiteral("Paid");
        // The payment is kept in full while the due amount stops at zero: 130 against 100 gives
        // 130 paid and 0 due, not -30.
        QTest::newRow("more than the bill")
            << 100.0 << QList<double>{130} << 130.0 << 0.0 << QStringLiteral("Paid");
        // As REALs the three payments come to 60.599999999999994, which left 7e-15 due and "Partial".
        QTest::newRow("10.10 + 20.20 + 30.30 of 60.60")
            << 60.60 << QList<double>{10.10, 20.20, 30.30} << 60.60 << 0.0 << QStringLiteral("Paid");
        // The status is decided on exact money with no tolerance: 10.10 + 20.20 + 30.29 is 60.59,
        // so the last 0.01 keeps the bill at "Partial".
        QTest::newRow("a paisa short")
            << 60.60 << QList<double>{10.10, 20.20, 30.29} << 60.59 << 0.01 << QStringLiteral("Partial");
        QTest::newRow("half a paisa counts as one")
            << 100.0 << QList<double>{0.005} << 0.01 << 99.99 << QStringLiteral("Partial");
    }

    void paymentsMoveTheBill() {
        QFETCH(double, total);
        QFETCH(QList<double>, payments);
        QFETCH(double, paid);
        QFETCH(double, due);
        QFETCH(QString, status);
        const qint64 bill = addBill(total);
        // The bill is marked as synced before it is paid, so the isSynced of 0 checked below has
        // to come from the payments and not from the way a new bill starts.
        LocalPurchaseService::instance().updateSyncStatus(bill);
        for (const double amount : payments) {
            ledger().addPayment(payment(amount, bill));
        }
        // The bill is read again from the store, since addPayment changes the stored row and not
        // an object held here.
        const Purchase stored = LocalPurchaseService::instance().getPurchaseById(bill).value();
        QCOMPARE_EQ(stored.paidAmount, Money::fromDouble(paid));
        QCOMPARE_EQ(stored.dueAmount, Money::fromDouble(due));
        QCOMPARE(stored.paymentStatus, status);
        QCOMPARE(stored.isSynced, 0);
        QCOMPARE(ledger().getPayments(supplierId).size(), payments.size());
        // The payments kept add up to what the bill shows as paid.
        QCOMPARE_EQ(ledger().getBalance(supplierId).paid, Money::fromDouble(paid));
    }

    // The limit applies to the amount after rounding to money: 0.004 becomes 0.00 and is refused
    // like 0, whereas 0.005 becomes 0.01 and is accepted in paymentsMoveTheBill.
    void paymentOfNothingOrLessIsRefused_data() {
        QTest::addColumn<double>("amount");
        QTest::newRow("-40") << -40.0;
        QTest::newRow("0") << 0.0;
        QTest::newRow("under half a paisa") << 0.004;
    }

    void paymentOfNothingOrLessIsRefused() {
        QFETCH(double, amount);
        const qint64 bill = addBill(100);
        // A valid payment goes in first so that the refused one has something to disturb.
        // Afterwards the bill must still show 30 paid, 70 due and "Partial", with one payment row.
        ledger().addPayment(payment(30, bill));
        const SupplierBalance before = ledger().getBalance(supplierId);
        QVERIFY_THROWS_EXCEPTION(AppError, ledger().addPayment(payment(amount, bill)));
        const Purchase stored = LocalPurchaseService::instance().getPurchaseById(bill).value();
        QCOMPARE(stored.paidAmount, Money::fromWhole(30));
        QCOMPARE(stored.dueAmount, Money::fromWhole(70));
        QCOMPARE(stored.paymentStatus, QStringLiteral("Partial"));
        QCOMPARE(ledger().getPayments(supplierId).size(), 1);
        QCOMPARE(ledger().getBalance(supplierId).paid, before.paid);
    }

    // Recording a payment touches two tables, the payment's own and the bill's. The trigger makes
    // the second write fail, and the test demands that the payment row vanish with it; otherwise
    // the ledger would hold 30 that the bill knows nothing about. The database failure must also
    // reach the caller as an AppError.
    void failedBillUpdateRollsThePaymentBack() {
        const qint64 bill = addBill(100);
        DatabaseService::db().exec("CREATE TEMP TRIGGER lock_bills BEFORE UPDATE ON purchases BEGIN SELECT RAISE(ABORT, "
                  "'locked'); END");
        QVERIFY_THROWS_EXCEPTION(AppError, ledger().addPayment(payment(30, bill)));
        // A temporary trigger lasts as long as its connection, so it is dropped as soon as it has
        // served; left in place it would abort later updates of purchases on that connection.
        DatabaseService::db().exec("DROP TRIGGER lock_bills");
        QCOMPARE(tableRows(QStringLiteral("supplier_payments")), 0);
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(bill)->dueAmount, Money::fromWhole(100));
    }

    // Due and net part ways when money is paid on account. With a bill of 100 and 40 paid on the
    // bill, both are 60; with the 40 on account the bill still shows 100 due, but the net is 100 -
    // 40 = 60.
    void balanceSums_data() {
        QTest::addColumn<QList<double>>("bills");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("onTheBill");
        QTest::addColumn<double>("purchased");
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("net");
        QTest::newRow("payment on the bill") << QList<double>{100} << 40.0 << true << 100.0 << 60.0 << 60.0;
        QTest::newRow("payment on account") << QList<double>{100} << 40.0 << false << 100.0 << 100.0 << 60.0;
        // As REALs the bills sum to 60.599999999999994, a few units of 1e-15 short of the payment.
        QTest::newRow("bills in paisa settled on account")
            << QList<double>{10.10, 20.20, 30.30} << 60.60 << false << 60.60 << 60.60 << 0.0;
    }

    void balanceSums() {
        QFETCH(QList<double>, bills);
        QFETCH(double, paid);
        QFETCH(bool, onTheBill);
        QFETCH(double, purchased);
        QFETCH(double, due);
        QFETCH(double, net);
        qint64 firstBill = 0;
        for (const double total : bills) {
            const qint64 bill = addBill(total);
            // Keeps the id of the first bill; 0 can stand for "none yet" because SQLite numbers
            // rows from 1 by default.
            firstBill = firstBill ? firstBill : bill;
        }
        ledger().addPayment(payment(paid, onTheBill ? std::optional<qint64>(firstBill) : std::nullopt));
        const SupplierBalance balance = ledger().getBalance(supplierId);
        QCOMPARE_EQ(balance.purchased, Money::fromDouble(purchased));
        QCOMPARE_EQ(balance.due, Money::fromDouble(due));
        QCOMPARE_EQ(balance.paid, Money::fromDouble(paid));
        QCOMPARE(balance.credit, Money());
        QCOMPARE_EQ(balance.netAmount(), Money::fromDouble(net));
        // Comparing doubles exactly is sound here, as net is the literal from the data row and not
        // a computed value.
        QCOMPARE(balance.settled(), net == 0.0);
    }

    // A bill id that matches no stored bill is not an error. The payment keeps the id it was given
    // and counts towards the balance, unlike a payment naming a bill that exists but belongs to
    // another supplier, which is refused.
    void paymentNamingAMissingBillStaysOnAccount() {
        ledger().addPayment(payment(25, 4242));
        QCOMPARE(ledger().getBalance(supplierId).paid, Money::fromWhole(25));
        QCOMPARE(ledger().getPayments(supplierId).first().purchaseId, 4242);
    }

    // The status is matched with its case: of three notes of 10, "open" and "Closed" are left out,
    // so the credit is 10 and not 20. The filter applies to the balance alone; the list still
    // returns all three.
    void onlyExactlyOpenNotesCount() {
        for (const QString& status :
             {QStringLiteral("Open"), QStringLiteral("open"), QStringLiteral("Closed")}) {
            SupplierCreditNote note;
            note.supplierId = supplierId;
            note.amount = Money::fromWhole(10);
            note.status = status;
            ledger().addCreditNote(note);
        }
        QCOMPARE(ledger().getBalance(supplierId).credit, Money::fromWhole(10));
        QCOMPARE(ledger().getCreditNotes(supplierId).size(), 3);
        // Notes come back newest first, so the one added last leads.
        QCOMPARE(ledger().getCreditNotes(supplierId).first().status, QStringLiteral("Closed"));
    }

    // Follows one return through everything it writes: the return, its lines, the stock, the stock
    // movements and the credit note. Milk has quantity 0 and must leave no trace, so three lines
    // given become two lines stored and two movements.
    void returnStoresItsLinesAndLowersTheStock() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        const qint64 milk = addProduct(QStringLiteral("Milk"), 10);
        const qint64 soap = addProduct(QStringLiteral("Soap"), 10);
        const qint64 id = ledger().addReturn(
            goodsBack({line(tea, QStringLiteral("Tea"), 2), line(milk, QStringLiteral("Milk"), 0),
                       line(soap, QStringLiteral("Soap"), 1)},
                      ReturnSettlement::creditNote, 30));
        QCOMPARE(quantityOf(tea), 8);
        QCOMPARE(quantityOf(milk), 10);
        QCOMPARE(quantityOf(soap), 9);
        const SupplierReturn stored = ledger().getReturns(supplierId).first();
        QCOMPARE(stored.id, id);
        QCOMPARE(stored.items.size(), 2);
        QCOMPARE(stored.items.at(0).returnId, id);
        // Movements are read by SQL in the order they were inserted, which puts the one for tea at
        // index 0.
        const QList<RowMap> movements = SqlRows::query(
            DatabaseService::db(),
            QStringLiteral("SELECT * FROM stock_movements WHERE reason = 'supplier_return' ORDER BY id"));
        QCOMPARE(movements.size(), 2);
        // The change is signed, so goods leaving the shop are negative: 2 units of tea give -2,
        // and the stock goes from 10 to 8.
        QCOMPARE(movements.at(0).value(QStringLiteral("change")).toInt(), -2);
        // refId holds the id of the return, which is how a movement is traced back to what caused
        // it.
        QCOMPARE(movements.at(0).value(QStringLiteral("refId")).toLongLong(), id);
        QCOMPARE(movements.at(0).value(QStringLiteral("note")).toString(), QStringLiteral("Return RET-1"));
        // The note is made by addReturn itself. It takes its amount from the return's total and
        // its date from the return date, and points back to the return through returnId.
        const QList<SupplierCreditNote> notes = ledger().getCreditNotes(supplierId);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().returnId, id);
        QCOMPARE(notes.first().amount, Money::fromWhole(30));
        QCOMPARE(notes.first().reason, QStringLiteral("Goods returned to supplier"));
        QCOMPARE(notes.first().noteDate.date(), QDate(2024, 6, 1));
        QCOMPARE(ledger().getBalance(supplierId).credit, Money::fromWhole(30));
    }

    void returnThatCannotLowerTheStockIsRefusedWhole_data() {
        QTest::addColumn<bool>("productExists");
        QTest::newRow("five of two in stock") << true;
        QTest::newRow("product gone") << false;
    }

    // The tea line could be met and comes first, so the test shows that a later line's failure
    // undoes the earlier ones too: tea must be back at 10, with no return, line, note or movement
    // left behind.
    void returnThatCannotLowerTheStockIsRefusedWhole() {
        QFETCH(bool, productExists);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        // With no product added under id 999, the second row covers a missing product, which the
        // stock rule reports as having 0 in stock.
        const qint64 short_ = productExists ? addProduct(QStringLiteral("Soap"), 2) : 999;
        const SupplierBalance before = ledger().getBalance(supplierId);
        const QList<SupplierReturnItem> lines{line(tea, QStringLiteral("Tea"), 3),
                                              line(short_, QStringLiteral("Soap"), 5)};
        // The rule the return dialog asks before it closes names the short product and its stock.
        QCOMPARE(ledger().returnStockShortfalls(lines),
                 (QHash<qint64, qint64>{{short_, productExists ? 2 : 0}}));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 ledger().addReturn(goodsBack(lines, ReturnSettlement::creditNote, 80)));
        QCOMPARE(quantityOf(tea), 10);
        if (productExists) {
            QCOMPARE(quantityOf(short_), 2);
        }
        for (const QString& table :
             {QStringLiteral("supplier_returns"), QStringLiteral("supplier_return_items"),
              QStringLiteral("supplier_credit_notes"), QStringLiteral("stock_movements")}) {
            QCOMPARE(tableRows(table), 0);
        }
        QCOMPARE(ledger().getBalance(supplierId).credit, before.credit);
    }

    // The lines of one product are counted together, as recording them lowers the stock line by
    // line; lines of no unit count for nothing. The rule and the record agree.
    void stockRuleCountsTheLinesOfOneProductTogether_data() {
        // In the second row each line alone fits the stock of 10, but 6 + 5 = 11 does not;
        // checking line by line against the starting stock would let it pass.
        QTest::addColumn<QList<int>>("units");
        QTest::addColumn<bool>("covered");
        QTest::newRow("6 and 4 of 10") << QList<int>{6, 4} << true;
        QTest::newRow("6 and 5 of 10") << QList<int>{6, 5} << false;
        QTest::newRow("10 and none of 10") << QList<int>{10, 0} << true;
    }

    void stockRuleCountsTheLinesOfOneProductTogether() {
        QFETCH(QList<int>, units);
        QFETCH(bool, covered);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        QList<SupplierReturnItem> lines;
        for (const int count : units) {
            lines << line(tea, QStringLiteral("Tea"), count);
        }
        // The hash gives the stock on hand and not the number of units missing, hence 10 and not 1
        // for 11 wanted units. The expected value is in parentheses because the preprocessor would
        // otherwise split the macro's arguments at the commas inside it.
        QCOMPARE(ledger().returnStockShortfalls(lines),
                 (covered ? QHash<qint64, qint64>() : QHash<qint64, qint64>{{tea, 10}}));
        // Whether addReturn throws depends on the row, so the outcome is caught as a flag and
        // compared with what the stock rule foretold. An exception other than AppError is not
        // caught and still fails the test.
        bool recorded = true;
        try {
            ledger().addReturn(goodsBack(lines, ReturnSettlement::replacement, 0));
        } catch (const AppError&) {
            recorded = false;
        }
        QCOMPARE(recorded, covered);
    }

    // Two conditions must hold together for a note: the settlement is creditNote and the total is
    // above zero. The settlement travels as an int and is cast back to the enum in the test.
    void onlyACreditSettlementWithATotalMakesANote_data() {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("notes");
        QTest::newRow("credit note") << int(ReturnSettlement::creditNote) << 10.0 << 1;
        QTest::newRow("credit note of 0") << int(ReturnSettlement::creditNote) << 0.0 << 0;
        QTest::newRow("refund") << int(ReturnSettlement::refund) << 10.0 << 0;
        QTest::newRow("replacement") << int(ReturnSettlement::replacement) << 10.0 << 0;
    }

    void onlyACreditSettlementWithATotalMakesANote() {
        QFETCH(int, settlement);
        QFETCH(double, total);
        QFETCH(int, notes);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        ledger().addReturn(
            goodsBack({line(tea, QStringLiteral("Tea"), 1)}, ReturnSettlement(settlement), total));
        QCOMPARE(tableRows(QStringLiteral("supplier_credit_notes")), notes);
    }

    // Being synced and having a server id are separate facts. The second payment is marked without
    // an id and still leaves the unsynced list, while its serverId stays empty.
    void markingSynced() {
        const qint64 first = ledger().addPayment(payment(10, std::nullopt));
        const qint64 second = ledger().addPayment(payment(20, std::nullopt));
        ledger().markSynced(LocalSupplierLedgerService::LedgerTable::payments, first, 501);
        ledger().markSynced(LocalSupplierLedgerService::LedgerTable::payments, second, std::nullopt);
        QVERIFY(ledger().getUnsyncedPayments().isEmpty());
        const QList<SupplierPayment> payments = ledger().getPayments(supplierId);
        // Payments are listed newest first, so index 1 is the first payment, the one given server
        // id 501.
        QCOMPARE(payments.at(1).serverId, 501);
        QVERIFY(!payments.at(0).serverId);

        // Payments have already been marked by now, so an empty map shows that their server ids do
        // not leak into the one for returns.
        QVERIFY(ledger().returnServerIdsByLocalId().isEmpty());
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        const qint64 back = ledger().addReturn(
            goodsBack({line(tea, QStringLiteral("Tea"), 1)}, ReturnSettlement::refund, 10));
        QCOMPARE(ledger().getUnsyncedReturns().size(), 1);
        ledger().markSynced(LocalSupplierLedgerService::LedgerTable::returns, back, 77);
        QCOMPARE(ledger().returnServerIdsByLocalId().value(back), 77);
        QVERIFY(ledger().getUnsyncedReturns().isEmpty());
    }

    void aBillOfAnotherSupplierIsRefused_data() {
        QTest::addColumn<bool>("asReturn");
        QTest::newRow("payment") << false;
        QTest::newRow("return") << true;
    }

    // Supplier B tries to pay, or return goods against, a bill of the first supplier. The refusal
    // must come before anything lasting is written: no rows in the four tables, tea still at 10
    // and the bill still owing 100.
    void aBillOfAnotherSupplierIsRefused() {
        QFETCH(bool, asReturn);
        const qint64 billOfA = addBill(100);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        constexpr qint64 supplierB = supplierId + 1;
        if (asReturn) {
            SupplierReturn back = goodsBack({line(tea, QStringLiteral("Tea"), 1)}, ReturnSettlement::creditNote, 10);
            back.supplierId = supplierB;
            back.purchaseId = billOfA;
            QVERIFY_THROWS_EXCEPTION(AppError, ledger().addReturn(back));
        } else {
            SupplierPayment paid = payment(40, billOfA);
            paid.supplierId = supplierB;
            QVERIFY_THROWS_EXCEPTION(AppError, ledger().addPayment(paid));
        }
        for (const QString& table : {QStringLiteral("supplier_payments"), QStringLiteral("supplier_returns"),
                                     QStringLiteral("supplier_credit_notes"), QStringLiteral("stock_movements")}) {
            QCOMPARE(tableRows(table), 0);
        }
        QCOMPARE(quantityOf(tea), 10);
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(billOfA)->dueAmount, Money::fromWhole(100));
        // The bill's own supplier may still pay it.
        ledger().addPayment(payment(40, billOfA));
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(billOfA)->dueAmount, Money::fromWhole(60));
    }

    void nextFreeReference_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        using Table = LocalSupplierLedgerService::LedgerTable;
        // The reference is a prefix for the table plus the last six digits of the milliseconds:
        // 1741132800123 ends in 800123, which gives SP-800123. Zeros are kept, so a time ending in
        // 000042 gives CN-000042.
        QTest::newRow("payment, free") << int(Table::payments) << qint64(1741132800123) << QStringList()
                                       << "SP-800123";
        QTest::newRow("leading zeros") << int(Table::creditNotes) << qint64(1741130000042) << QStringList()
                                       << "CN-000042";
        // The same number comes round every 1,000 seconds.
        QTest::newRow("taken 1,000 s ago") << int(Table::returns) << qint64(1741132800123)
                                           << QStringList{"SR-800123", "SR-800124"} << "SR-800125";
        // When a number is taken the search counts upwards and wraps within six digits, so 999999
        // is followed by 000000 and never by a seventh digit.
        QTest::newRow("after the last number") << int(Table::payments) << qint64(1741132999999)
                                               << QStringList{"SP-999999"} << "SP-000000";
        QTest::newRow("another table's number is no hindrance")
            << int(Table::payments) << qint64(1741132800123) << QStringList{"CN-800123"} << "SP-800123";
    }

    // Each taken reference is stored in the table its prefix belongs to, because nextReference
    // looks for clashes in the table it is asked about.
    void nextFreeReference() {
        QFETCH(int, table);
        QFETCH(qint64, milliseconds);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        for (const QString& reference : taken) {
            if (reference.startsWith(QLatin1String("SP-"))) {
                SupplierPayment paid = payment(1, std::nullopt);
                paid.reference = reference;
                ledger().addPayment(paid);
            } else if (reference.startsWith(QLatin1String("SR-"))) {
                SupplierReturn back = goodsBack({line(tea, QStringLiteral("Tea"), 1)}, ReturnSettlement::refund, 10);
                back.reference = reference;
                ledger().addReturn(back);
            } else {
                SupplierCreditNote note;
                note.supplierId = supplierId;
                note.reference = reference;
                ledger().addCreditNote(note);
            }
        }
        QCOMPARE(ledger().nextReference(LocalSupplierLedgerService::LedgerTable(table), milliseconds), expected);
    }

    // The figures and the statement of one supplier as the store gives them: the statement's lines
    // add up to the net balance, whose sign says who owes whom.
    void balanceAndStatement_data() {
        QTest::addColumn<QList<double>>("bills");       // totals, nothing paid
        QTest::addColumn<QList<double>>("onFirstBill"); // payments against the first bill
        QTest::addColumn<QList<double>>("onAccount");
        QTest::addColumn<QStringList>("notes");         // statuses of notes of 10
        QTest::addColumn<int>("returnSettlement");      // -1: none; a return of 2 × 10
        QTest::addColumn<double>("net");
        QTest::addColumn<int>("direction");             // 1 we owe, -1 they owe, 0 settled
        const QList<double> none;
        QTest::newRow("no rows") << none << none << none << QStringList() << -1 << 0.0 << 0;
        // The net is bills minus payments minus open credit, and here 100 - 150 = -50. A negative
        // net means the supplier owes us, hence the direction of -1.
        QTest::newRow("bill 100, payment 150")
            << QList<double>{100} << QList<double>{150} << none << QStringList() << -1 << -50.0 << -1;
        QTest::newRow("on account") << QList<double>{100} << none << QList<double>{30} << QStringList() << -1
                                    << 70.0 << 1;
        // Two open notes of 10 count and the closed one does not: 100 - 20 = 80.
        QTest::newRow("open and closed notes") << QList<double>{100} << none << none
                                               << QStringList{"Open", "Closed", "Open"} << -1 << 80.0 << 1;
        // The return is worth 2 × 10 = 20 and makes a credit note, so the net falls to 80. The
        // refund and replacement rows below make no note and leave it at 100.
        QTest::newRow("credit-note return") << QList<double>{100} << none << none << QStringList()
                                            << int(ReturnSettlement::creditNote) << 80.0 << 1;
        QTest::newRow("refund return") << QList<double>{100} << none << none << QStringList()
                                       << int(ReturnSettlement::refund) << 100.0 << 1;
        QTest::newRow("replacement return") << QList<double>{100} << none << none << QStringList()
                                            << int(ReturnSettlement::replacement) << 100.0 << 1;
        QTest::newRow("0.004 is settled") << QList<double>{0.004} << none << none << QStringList() << -1 << 0.0 << 0;
        // Stored amounts are read as money: half a paisa is a paisa.
        QTest::newRow("0.005 is a paisa") << QList<double>{0.005} << none << none << QStringList() << -1 << 0.01 << 1;
        // The payment of 10.005 counts as 10.01, so the net is 10.00 - 10.01 = -0.01, which is
        // already enough to say that they owe us.
        QTest::newRow("-0.005 is a paisa owed to us")
            << QList<double>{10} << none << QList<double>{10.005} << QStringList() << -1 << -0.01 << -1;
        QTest::newRow("0.0051") << QList<double>{0.0051} << none << none << QStringList() << -1 << 0.01 << 1;
        QTest::newRow("bills in paisa paid in full on account")
            << QList<double>{10.10, 20.20, 30.30} << none << QList<double>{60.60} << QStringList() << -1 << 0.0 << 0;
    }

    void balanceAndStatement() {
        QFETCH(QList<double>, bills);
        QFETCH(QList<double>, onFirstBill);
        QFETCH(QList<double>, onAccount);
        QFETCH(QStringList, notes);
        QFETCH(int, returnSettlement);
        QFETCH(double, net);
        QFETCH(int, direction);
        std::optional<qint64> firstBill;
        for (const double total : bills) {
            const qint64 id = addBill(total);
            // value_or keeps the id once it is set, so firstBill stays at the first bill however
            // many follow. With no bills it remains empty, and a payment made with it would go on
            // account.
            firstBill = firstBill.value_or(id);
        }
        for (const double amount : onFirstBill) {
            ledger().addPayment(payment(amount, firstBill));
        }
        for (const double amount : onAccount) {
            ledger().addPayment(payment(amount, std::nullopt));
        }
        for (const QString& status : notes) {
            SupplierCreditNote note;
            note.supplierId = supplierId;
            note.amount = Money::fromWhole(10);
            note.status = status;
            ledger().addCreditNote(note);
        }
        // The -1 for "no return" works as long as the settlements used in the rows have values of
        // 0 or more.
        if (returnSettlement >= 0) {
            const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
            ledger().addReturn(
                goodsBack({line(tea, QStringLiteral("Tea"), 2)}, ReturnSettlement(returnSettlement), 20));
        }
        const SupplierBalance balance = ledger().getBalance(supplierId);
        QCOMPARE_EQ(balance.netAmount(), Money::fromDouble(net));
        QCOMPARE(balance.weOwe(), direction > 0);
        QCOMPARE(balance.theyOwe(), direction < 0);
        QCOMPARE(balance.settled(), direction == 0);
        // The statement is built from the four lists without asking for the balance, so the
        // comparison below sets two separate calculations against each other. It catches a closed
        // note that lowers the sum, or a credit-note return counted both as a return and as a
        // note.
        const QList<LedgerEntry> lines = SupplierLedgerHistory::build(
            LocalPurchaseService::instance().getPurchasesOfSupplier(supplierId), ledger().getPayments(supplierId),
            ledger().getCreditNotes(supplierId), ledger().getReturns(supplierId));
        Money sum;
        for (const LedgerEntry& entry : lines) {
            sum += entry.amount;
        }
        // Compared in whole minor units, so the two must agree to the last paisa.
        QCOMPARE(sum.minorUnits(), balance.netAmount().minorUnits());
    }

    // Soap appears in two of the returns with different quantities, so lines attached to the wrong
    // return would show up as a wrong count or quantity. Both ways of reading returns are checked,
    // since each has to attach the lines.
    void returnsReadBackWithTheirOwnLines() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        const qint64 soap = addProduct(QStringLiteral("Soap"), 10);
        const qint64 first = ledger().addReturn(goodsBack(
            {line(tea, QStringLiteral("Tea"), 1), line(soap, QStringLiteral("Soap"), 2)}, ReturnSettlement::refund, 30));
        const qint64 second =
            ledger().addReturn(goodsBack({line(soap, QStringLiteral("Soap"), 3)}, ReturnSettlement::replacement, 30));
        ledger().addReturn(goodsBack({line(tea, QStringLiteral("Tea"), 1)}, ReturnSettlement::refund, 10));
        // The third return's id is taken as first + 2, which relies on ids running on without gaps
        // in the fresh database. Marking it synced leaves two unsynced returns out of three.
        ledger().markSynced(LocalSupplierLedgerService::LedgerTable::returns, first + 2, 5);
        for (const QList<SupplierReturn>& read : {ledger().getReturns(supplierId), ledger().getUnsyncedReturns()}) {
            const auto byId = [&read](qint64 id) {
                // The result of find_if is dereferenced without a check, so the id must be in the
                // list. Both ids asked for below are, because neither return has been marked as
                // synced.
                return *std::find_if(read.cbegin(), read.cend(), [id](const SupplierReturn& back) { return back.id == id; });
            };
            const SupplierReturn older = byId(first);
            const SupplierReturn newer = byId(second);
            QCOMPARE(older.items.size(), 2);
            QCOMPARE(older.items.at(1).productId, soap);
            QCOMPARE(older.items.at(1).quantity, 2);
            QCOMPARE(newer.items.size(), 1);
            QCOMPARE(newer.items.first().quantity, 3);
            QCOMPARE(newer.settlement, ReturnSettlement::replacement);
        }
        QCOMPARE(ledger().getReturns(supplierId).size(), 3);
        // All three returns carry the same return date, so among equals the one added last comes
        // first.
        QCOMPARE(ledger().getReturns(supplierId).first().id, first + 2);
        QCOMPARE(ledger().getUnsyncedReturns().size(), 2);
    }

    // The rows are inserted by SQL to get values past the service's own writing: an amount given
    // as text, dates that cannot be parsed and columns left out. Reading must yield usable records
    // all the same and not fail.
    void rowsAreReadLeniently() {
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO supplier_payments (supplierId, amount, paymentDate, method, "
                                        "createdOn) VALUES (?, '12.5', 'not a day', 'Bank', 'never')"),
                         {supplierId});
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO supplier_credit_notes (supplierId, amount, noteDate, createdOn) "
                                        "VALUES (?, 4, '2025-03-05', '2025-03-05T10:00:00.000')"),
                         {supplierId});
        const SupplierPayment payment = ledger().getPayments(supplierId).first();
        QCOMPARE(payment.amount, Money::fromDouble(12.5));
        QCOMPARE(payment.method, QStringLiteral("Bank"));
        // A date that cannot be parsed falls back to today, for the payment date and the creation
        // date alike.
        QCOMPARE(payment.paymentDate.date(), QDate::currentDate());
        QCOMPARE(payment.createdOn.date(), QDate::currentDate());
        QVERIFY(!payment.reference);
        const SupplierCreditNote note = ledger().getCreditNotes(supplierId).first();
        // A date without a time is read as midnight, and a timestamp without a zone as local time.
        QCOMPARE(note.noteDate, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        QCOMPARE(note.createdOn, QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        // The insert names no status, and the note still reads as "Open", so it would count as
        // credit.
        QCOMPARE(note.status, QStringLiteral("Open"));
    }

    // Due and net draw on different sources. Due comes from the bill's own figure, 60, while the
    // net subtracts the stored payments; the bill says 40 was paid but there is no payment row for
    // it, so the net stays at the full 100.
    void aPulledBillsPaidAmountWithoutPaymentsCountsAsOwed() {
        Purchase bill;
        bill.supplierId = supplierId;
        bill.reference = QStringLiteral("S-1");
        bill.totalAmount = Money::fromWhole(100);
        bill.paidAmount = Money::fromWhole(40);
        bill.dueAmount = Money::fromWhole(60);
        bill.isSynced = 1;
        bill.serverId = 9;
        // Inserted whole with its paid amount, server id and sync flag, and not through
        // addPayment, which would have created the matching payment row.
        LocalPurchaseService::instance().insertFullPurchases({bill});
        const SupplierBalance balance = ledger().getBalance(supplierId);
        QCOMPARE(balance.due, Money::fromWhole(60));
        QCOMPARE(balance.netAmount(), Money::fromWhole(100));
    }
};

// The guiless main sets up a QCoreApplication, so no display is needed. The .moc include after it
// is required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(LocalSupplierLedgerServiceTest)
#include "local_supplier_ledger_service_test.moc"
