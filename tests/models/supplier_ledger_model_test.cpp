/*
 * Checks how SupplierLedgerHistory turns bills, payments, credit notes and returns into ledger
 * lines, and those lines into a statement with running balances. Small builders make records
 * around one fixed day, build() merges them newest first, and the statement cases hand that result
 * to statement() together with the net balance from SupplierBalance. Amounts are compared in minor
 * units, a hundredth of the currency unit, while titles and details are compared as the exact text
 * shown.
 */
#include "core/values/iso_date_time.h"
#include "models/supplier_balance.h"
#include "models/supplier_ledger_model.h"

#include <QtTest>

namespace {
// A fixed midnight, so no case depends on the clock. Other dates are made from it with addDays and
// addSecs.
const QDateTime ledgerDay(QDate(2025, 3, 5), QTime(0, 0));

// The date goes in as text through IsoDateTime::format, because a Purchase holds its date as a
// string, while payments and notes below keep a QDateTime.
Purchase ledgerBill(const QString& reference, double total, double paid, const QDateTime& date) {
    Purchase bill;
    bill.reference = reference;
    bill.totalAmount = Money::fromDouble(total);
    bill.paidAmount = Money::fromDouble(paid);
    // The due amount is the difference of two amounts already converted to Money, so the three
    // fields agree to the paisa: 1500 less 200.50 gives 1299.50.
    bill.dueAmount = Money::fromDouble(total) - Money::fromDouble(paid);
    bill.purchaseDate = IsoDateTime::format(date);
    return bill;
}

// The method is fixed to "Bank" because it is the text a payment line shows as its detail.
SupplierPayment ledgerPayment(double amount, const std::optional<QString>& reference, const QDateTime& date) {
    SupplierPayment payment;
    payment.amount = Money::fromDouble(amount);
    payment.reference = reference;
    payment.paymentDate = date;
    payment.method = QStringLiteral("Bank");
    return payment;
}

// The note's own reference stays unset, which gives the bare title "Credit note"; a case that
// wants a numbered title sets it afterwards. The status is free text, so a case can also pass an
// unusual spelling.
SupplierCreditNote ledgerNote(double amount, const std::optional<QString>& reason, const QString& status) {
    SupplierCreditNote note;
    note.amount = Money::fromDouble(amount);
    note.reason = reason;
    note.status = status;
    note.noteDate = ledgerDay;
    return note;
}
} // namespace

class SupplierLedgerModelTest : public QObject {
    Q_OBJECT

private slots:
    // Each row name doubles as the key by which the test body picks its record, so renaming a row
    // here means changing the matching branch there.
    void linesOfEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<qint64>("paisa");

        // The line carries the full total, 150000 paisa, and not the 1299.50 still due. The 200.50
        // paid on the bill appears in the detail alone.
        QTest::newRow("bill") << int(LedgerEntryKind::purchase) << "Purchase PUR-00000012"
                              << "Total 1500.00 · Paid 200.50" << qint64(150000);
        // A payment lowers what is owed, so its amount is negative: 200.50 becomes -20050.
        QTest::newRow("payment with reference")
            << int(LedgerEntryKind::payment) << "Payment SP-123456" << "Bank" << qint64(-20050);
        // With no reason the detail is the bracketed status alone, without a leading space. An
        // open note counts against the balance, 40.00 as -4000.
        QTest::newRow("open note without reason")
            << int(LedgerEntryKind::creditNote) << "Credit note" << "(Open)" << qint64(-4000);
        // A closed note still gets a line, but it adds nothing to the balance although its amount
        // is 40.00.
        QTest::newRow("closed note") << int(LedgerEntryKind::creditNote) << "Credit note CN-1"
                                     << "Damaged (Closed)" << qint64(0);
        // The status is matched with its letter case: "open" is shown as written, yet the note
        // counts as zero, unlike "Open" above.
        QTest::newRow("note in lower case") << int(LedgerEntryKind::creditNote) << "Credit note"
                                            << "x (open)" << qint64(0);
        // A refunded return shows its 25.50 in the detail and leaves the balance alone, so its
        // amount is zero.
        QTest::newRow("refund return") << int(LedgerEntryKind::returned) << "Return SR-9"
                                       << "2 item(s) · Refund · 25.50" << qint64(0);
    }

    void linesOfEachKind() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(qint64, paisa);
        QList<Purchase> bills;
        QList<SupplierPayment> payments;
        QList<SupplierCreditNote> notes;
        QList<SupplierReturn> returns;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag == QLatin1String("bill")) {
            bills << ledgerBill(QStringLiteral("PUR-00000012"), 1500, 200.5, ledgerDay);
        } else if (tag == QLatin1String("payment with reference")) {
            payments << ledgerPayment(200.5, QStringLiteral("SP-123456"), ledgerDay);
        } else if (tag == QLatin1String("open note without reason")) {
            notes << ledgerNote(40, std::nullopt, QStringLiteral("Open"));
        } else if (tag == QLatin1String("closed note")) {
            SupplierCreditNote note = ledgerNote(40, QStringLiteral("Damaged"), QStringLiteral("Closed"));
            note.reference = QStringLiteral("CN-1");
            notes << note;
        } else if (tag == QLatin1String("note in lower case")) {
            notes << ledgerNote(40, QStringLiteral("x"), QStringLiteral("open"));
        } else {
            // The last branch takes whatever row was not named above. A new data row needs its own
            // branch before it, or it would be tested with this return.
            SupplierReturn back;
            back.reference = QStringLiteral("SR-9");
            back.settlement = ReturnSettlement::refund;
            back.totalAmount = Money::fromDouble(25.5);
            // Two blank items are enough, since the detail gives their number and the total is set
            // separately.
            back.items = {SupplierReturnItem(), SupplierReturnItem()};
            returns << back;
        }
        const QList<LedgerEntry> lines = SupplierLedgerHistory::build(bills, payments, notes, returns);
        // The size comes first because a failed QCOMPARE leaves the function, so first() is not
        // called on an empty list.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(int(lines.first().kind), kind);
        QCOMPARE(lines.first().title, title);
        QCOMPARE(lines.first().detail, detail);
        QCOMPARE(lines.first().amount.minorUnits(), paisa);
    }

    void newestFirstAndEqualDatesKeepTheirOrder_data() {
        QTest::addColumn<int>("pairs");
        QTest::newRow("a short statement") << 2;
        // Past a few dozen lines an unstable sort is free to mix lines of one date.
        QTest::newRow("a long statement") << 200;
    }

    // For equal dates the expected order is that of the arguments to build(): bills before
    // payments, each in the order given. With two pairs the lines are NEW, B0, B1, P0, P1, OLD.
    void newestFirstAndEqualDatesKeepTheirOrder() {
        QFETCH(int, pairs);
        QList<Purchase> bills;
        QList<SupplierPayment> payments;
        for (int i = 0; i < pairs; ++i) {
            bills << ledgerBill(QStringLiteral("B%1").arg(i), 10, 0, ledgerDay);
            payments << ledgerPayment(1, QStringLiteral("P%1").arg(i), ledgerDay);
        }
        // The newest bill is added last and the oldest payment also last, so NEW reaches the top
        // through sorting by date and not through its place in the input.
        bills << ledgerBill(QStringLiteral("NEW"), 10, 0, ledgerDay.addDays(1));
        payments << ledgerPayment(1, QStringLiteral("OLD"), ledgerDay.addDays(-1));
        const QList<LedgerEntry> lines = SupplierLedgerHistory::build(bills, payments, {}, {});
        QCOMPARE(lines.first().title, QStringLiteral("Purchase NEW"));
        QCOMPARE(lines.last().title, QStringLiteral("Payment OLD"));
        // Index 0 is NEW, so bills start at 1 and payments at 1 + pairs. With 200 pairs, P0 stands
        // at 201 and OLD at 401.
        for (int i = 0; i < pairs; ++i) {
            QCOMPARE(lines.at(1 + i).title, QStringLiteral("Purchase B%1").arg(i));
            QCOMPARE(lines.at(1 + pairs + i).title, QStringLiteral("Payment P%1").arg(i));
        }
    }

    // The statement as the screen shows it: oldest first, a day's bills before its payments, each
    // kind oldest first, every balance the one above plus its own change, the last one the net
    // balance. Bills are "reference:total:day[:hour]", payments "reference:amount:day" (a payment has
    // a day alone), both newest first as the ledger holds them; the rows are "title=balance".
    void statementRunsInTheOrderShown_data() {
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QStringList>("rows");
        // The running sum is 1000, then 1000 - 1340 = -340, then -340 + 2400 = 2060, then 2060 -
        // 2400 = -340, which equals 3400 billed less 3740 paid.
        QTest::newRow("paid on delivery, two days")
            << QStringList{"B1:2400:1", "B0:1000:0"} << QStringList{"P1:2400:1", "P0:1340:0"}
            << QStringList{"Purchase B0=1000.00", "Payment P0=-340.00", "Purchase B1=2060.00",
                           "Payment P1=-340.00"};
        // Both lists come in newest first, so within the day each kind has to be turned round: B1
        // before B2, then P1 before P2.
        QTest::newRow("several of each on one day")
            << QStringList{"B2:200:0", "B1:100:0"} << QStringList{"P2:150:0", "P1:50:0"}
            << QStringList{"Purchase B1=100.00", "Purchase B2=300.00", "Payment P1=250.00",
                           "Payment P2=100.00"};
        // The day outranks the kind: a payment made a day earlier stands above the bill, and the
        // balance starts below zero.
        QTest::newRow("a payment before its bill's day")
            << QStringList{"B1:500:2"} << QStringList{"P1:200:1"}
            << QStringList{"Payment P1=-200.00", "Purchase B1=300.00"};
        // The bill is at 09:00 and the payment at midnight. Ordering by full time would put the
        // payment first, so only the day may be compared across kinds.
        QTest::newRow("a bill's hour does not put its payment first")
            << QStringList{"B1:2400:0:9"} << QStringList{"P1:2400:0"}
            << QStringList{"Purchase B1=2400.00", "Payment P1=0.00"};
        QTest::newRow("one bill") << QStringList{"B1:99.99:0"} << QStringList{}
                                  << QStringList{"Purchase B1=99.99"};
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{};
    }

    void statementRunsInTheOrderShown() {
        QFETCH(QStringList, bills);
        QFETCH(QStringList, payments);
        QFETCH(QStringList, rows);
        QList<Purchase> heldBills;
        QList<SupplierPayment> heldPayments;
        SupplierBalance balance;
        for (const QString& bill : bills) {
            const QStringList parts = bill.split(QLatin1Char(':'));
            // The hour is optional: value(3) gives an empty string when the part is missing, and
            // toInt() turns that into 0, where at(3) would be out of range.
            heldBills << ledgerBill(
                parts.at(0), parts.at(1).toDouble(), 0,
                ledgerDay.addDays(parts.at(2).toInt()).addSecs(parts.value(3).toInt() * 3600));
            balance.purchased += Money::fromDouble(parts.at(1).toDouble());
        }
        for (const QString& payment : payments) {
            const QStringList parts = payment.split(QLatin1Char(':'));
            heldPayments << ledgerPayment(parts.at(1).toDouble(), parts.at(0),
                                          ledgerDay.addDays(parts.at(2).toInt()));
            balance.paid += Money::fromDouble(parts.at(1).toDouble());
        }
        const QList<LedgerStatementRow> statement = SupplierLedgerHistory::statement(
            SupplierLedgerHistory::build(heldBills, heldPayments, {}, {}), balance.netAmount());
        QStringList shown;
        Money above;
        for (qsizetype i = 0; i < statement.size(); ++i) {
            const LedgerStatementRow& row = statement.at(i);
            shown << row.entry.title + QLatin1Char('=') + row.balance.toString();
            // The first row has no row above it to add to; its balance is checked through the
            // texts in "shown".
            if (i > 0) {
                QCOMPARE(row.balance.minorUnits(), (above + row.entry.amount).minorUnits());
            }
            above = row.balance;
        }
        QCOMPARE(shown, rows);
        // The "nothing" case gives an empty statement, on which last() must not be called.
        if (!statement.isEmpty()) {
            QCOMPARE(statement.last().balance.minorUnits(), balance.netAmount().minorUnits());
        }
    }

    // The fraction .125 is exact in binary, so the total really is a half: 1234567.125 becomes
    // 1234567.13. A paid amount of 0.004 falls to zero and still shows two decimals.
    void amountsInTextsAreMoney() {
        // An exact half of a paisa rounds away from zero; no grouping in large amounts.
        const QList<LedgerEntry> lines = SupplierLedgerHistory::build(
            {ledgerBill(QStringLiteral("R"), 1234567.125, 0.004, ledgerDay)}, {}, {}, {});
        QCOMPARE(lines.first().detail, QStringLiteral("Total 1234567.13 · Paid 0.00"));
    }
};

// The tests need no window system, so a core application is enough. The moc file is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(SupplierLedgerModelTest)
#include "supplier_ledger_model_test.moc"
