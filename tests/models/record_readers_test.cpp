/*
 * Feeds hand-made rows to the records' fromMap readers and checks what toMap and toJson write, so
 * that a change in leniency, defaults, rounding or key names fails a test. A wrongly typed amount
 * or an unreadable date either falls back to a value or raises AppError, depending on the record.
 * QtTest calls a slot once per row of the table that its _data twin fills, and QFETCH picks up the
 * columns by name. The slots share no state, so their order does not matter. Supplier balances and
 * the text form of decimals are checked at the end.
 */
#include "core/shell/app_error.h"
#include "core/values/decimal_text.h"
#include "core/values/iso_date_time.h"
#include "models/cash_transaction.h"
#include "models/contact.h"
#include "models/digital_account.h"
#include "models/digital_transaction.h"
#include "models/employee.h"
#include "models/generated_barcode.h"
#include "models/held_cart.h"
#include "models/purchase.h"
#include "models/sim.h"
#include "models/sim_package.h"
#include "models/supplier_balance.h"
#include "models/supplier_credit_note.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"
#include "models/user.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Which records read leniently (numbers given as text are parsed, junk is 0) and which fail the read.
class RecordReadersTest : public QObject {
    Q_OBJECT

    enum class Record { sim, payment, creditNote, ret, simPackage, account, transaction, purchase };

    // Reads one record whose amount column holds the given value and returns that amount as a
    // double. The value is the only thing that varies between calls for the same record, so an
    // AppError from here is the reader's answer to the value. The caller must be ready for the
    // throw when the record is strict.
    static double amountRead(Record record, const QVariant& value) {
        switch (record) {
        case Record::sim:
            return Sim::fromMap(
                       {{QStringLiteral("name"), QStringLiteral("Jazz")}, {QStringLiteral("balance"), value}})
                .balance.toDouble();
        case Record::payment:
            return SupplierPayment::fromMap({{QStringLiteral("amount"), value}}).amount.toDouble();
        case Record::creditNote:
            return SupplierCreditNote::fromMap({{QStringLiteral("amount"), value}}).amount.toDouble();
        case Record::ret:
            return SupplierReturn::fromMap({{QStringLiteral("totalAmount"), value}}).totalAmount.toDouble();
        case Record::simPackage:
            return SimPackage::fromMap({{QStringLiteral("price"), value}}).price.toDouble();
        case Record::account:
            return DigitalAccount::fromMap({{QStringLiteral("balance"), value}}).balance.toDouble();
        case Record::transaction:
            return DigitalTransaction::fromMap(
                       {{QStringLiteral("accountId"), 1}, {QStringLiteral("amount"), value}})
                .amount.toDouble();
        case Record::purchase:
            return Purchase::fromMap({{QStringLiteral("totalAmount"), value}}).totalAmount.toDouble();
        }
        // Reached only by a number outside the enum. No row of the table expects -1, so such a
        // call cannot pass by accident.
        return -1;
    }

private slots:
    // A value that names one row in a unique column (an e-mail, a code, a username) is stored as
    // none when it is empty, so that any number of rows may lack it; a real one is kept.
    void missingUniqueValuesAreStoredAsNone_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stored");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("empty text") << QStringLiteral("") << false;
        QTest::newRow("a value") << QStringLiteral("a@shop.test") << true;
    }

    void missingUniqueValuesAreStoredAsNone() {
        QFETCH(QString, value);
        QFETCH(bool, stored);
        Contact contact;
        contact.email = value;
        Employee employee;
        employee.email = value;
        employee.empCode = value;
        User user;
        user.username = value;
        // The columns are taken from the written rows, not from the fields, because the change
        // from empty text to none happens in toMap. Employee has two such columns, and both must
        // follow the rule.
        const QList<QVariant> written{contact.toMap().value(QStringLiteral("email")),
                                      employee.toMap().value(QStringLiteral("email")),
                                      employee.toMap().value(QStringLiteral("empCode")),
                                      user.toMap().value(QStringLiteral("username"))};
        for (const QVariant& column : written) {
            QCOMPARE(column.isNull(), !stored);
            if (stored) {
                QCOMPARE(column.toString(), value);
            }
        }
    }

    void amountsGivenAsText_data() {
        // The enum travels through the table as an int and is cast back when the row runs. A row
        // that is to fail still has to fill the expected column, but its 0.0 is not looked at.
        QTest::addColumn<int>("record");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<double>("expected");
        const QList<std::pair<const char*, Record>> lenient{{"Sim", Record::sim},
                                                            {"SupplierPayment", Record::payment},
                                                            {"SupplierCreditNote", Record::creditNote},
                                                            {"SupplierReturn", Record::ret}};
        // To move a record between the two lists is to change its contract: these refuse even
        // well-formed numeric text such as "12.5", while the lenient ones parse it.
        const QList<std::pair<const char*, Record>> strict{{"SimPackage", Record::simPackage},
                                                           {"DigitalAccount", Record::account},
                                                           {"DigitalTransaction", Record::transaction},
                                                           {"Purchase", Record::purchase}};
        for (const auto& [name, record] : lenient) {
            QTest::addRow("%s text 12.5", name)
                << int(record) << QVariant(QStringLiteral("12.5")) << false << 12.5;
            // Junk must give 0 for the lenient records, without an AppError.
            QTest::addRow("%s text abc", name)
                << int(record) << QVariant(QStringLiteral("abc")) << false << 0.0;
            QTest::addRow("%s missing", name) << int(record) << QVariant() << false << 0.0;
            QTest::addRow("%s number", name) << int(record) << QVariant(7.25) << false << 7.25;
        }
        for (const auto& [name, record] : strict) {
            QTest::addRow("%s text 12.5", name)
                << int(record) << QVariant(QStringLiteral("12.5")) << true << 0.0;
            // Strict is about the kind of the value, not its presence: a missing amount still
            // reads as 0, as it does for the lenient records.
            QTest::addRow("%s missing", name) << int(record) << QVariant() << false << 0.0;
            QTest::addRow("%s number", name) << int(record) << QVariant(7.25) << false << 7.25;
        }
    }

    void amountsGivenAsText() {
        QFETCH(int, record);
        QFETCH(QVariant, value);
        QFETCH(bool, fails);
        QFETCH(double, expected);
        if (fails) {
            // Passes only when the read throws an AppError; a normal return or an exception of an
            // unrelated type fails the row.
            QVERIFY_THROWS_EXCEPTION(AppError, amountRead(Record(record), value));
        } else {
            QCOMPARE(amountRead(Record(record), value), expected);
        }
    }

    void unreadableDates_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<bool>("fails");
        QTest::newRow("Sim falls back to now") << int(Record::sim) << false;
        QTest::newRow("SupplierPayment falls back to now") << int(Record::payment) << false;
        QTest::newRow("SimPackage fails") << int(Record::simPackage) << true;
        QTest::newRow("DigitalAccount fails") << int(Record::account) << true;
    }

    void unreadableDates() {
        QFETCH(int, record);
        QFETCH(bool, fails);
        const QVariantMap map{{QStringLiteral("createdOn"), QStringLiteral("yesterday-ish")},
                              {QStringLiteral("accountId"), 1}};
        // The fallback time is taken during the read, so it must not be earlier than this mark.
        // The second of slack leaves room for a time that loses its fraction when it is kept as
        // text.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Brings the differing createdOn fields to one type: SupplierPayment holds a QDateTime,
        // the others hold text that is parsed here. For a strict record the AppError may therefore
        // come from fromMap or from parseOrThrow, and either one satisfies the test. For Sim the
        // fallback must itself be text that parses.
        const auto read = [&]() -> QDateTime {
            switch (Record(record)) {
            case Record::sim:
                return IsoDateTime::parseOrThrow(Sim::fromMap(map).createdOn);
            case Record::payment:
                return SupplierPayment::fromMap(map).createdOn;
            case Record::simPackage:
                return IsoDateTime::parseOrThrow(SimPackage::fromMap(map).createdOn);
            // Stands for DigitalAccount, the one remaining record in the table. A new row for
            // another record needs its own case, or it would silently test the account.
            default:
                return IsoDateTime::parseOrThrow(DigitalAccount::fromMap(map).createdOn);
            }
        };
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(AppError, read());
        } else {
            QVERIFY(read() >= before);
        }
    }

    void simReadsTextLeniently() {
        // Numbers in text columns become their plain digits, and a text flag becomes a number. The
        // phone number is above 2,147,483,647, so it also shows that the conversion does not pass
        // through a signed 32-bit integer.
        const Sim sim = Sim::fromMap({{QStringLiteral("name"), 3310},
                                      {QStringLiteral("number"), 3001234567LL},
                                      {QStringLiteral("isSynced"), QStringLiteral("1")}});
        QCOMPARE(sim.name, QStringLiteral("3310"));
        QCOMPARE(sim.number, QStringLiteral("3001234567"));
        QCOMPARE(sim.isSynced, 1);
    }

    void simCopyKeepsBalanceIdAndDate() {
        Sim sim;
        sim.id = 4;
        sim.balance = Money::fromWhole(900);
        sim.serverId = 12;
        // Holds just the fields to replace. What is not set here must come from the source record,
        // which is why the source gets an id, a balance and a server id that differ from an empty
        // record's.
        Sim::Changes changes;
        changes.name = QStringLiteral("Zong");
        changes.isSynced = 1;
        const Sim copy = sim.copyWith(changes);
        QCOMPARE(copy.id, sim.id);
        QCOMPARE(copy.balance, Money::fromWhole(900));
        QCOMPARE(copy.createdOn, sim.createdOn);
        QCOMPARE(copy.serverId, 12);
        QCOMPARE(copy.name, QStringLiteral("Zong"));
        QCOMPARE(copy.isSynced, 1);
    }

    void ledgerDatesAreDays() {
        SupplierPayment payment;
        // The time of day is set on purpose: 17:45 must vanish from both the row and the JSON
        // body, which carry the bare day.
        payment.paymentDate = QDateTime(QDate(2024, 3, 5), QTime(17, 45));
        QCOMPARE(payment.toMap().value(QStringLiteral("paymentDate")).toString(),
                 QStringLiteral("2024-03-05"));
        QCOMPARE(payment.toJson().value(QStringLiteral("paymentDate")).toString(),
                 QStringLiteral("2024-03-05"));
        // Since the row has no time, reading it back gives midnight of the same day in local time.
        // A payment therefore does not compare equal to its original date after a round trip
        // unless that was midnight too.
        const SupplierPayment read = SupplierPayment::fromMap(payment.toMap());
        QCOMPARE(read.paymentDate, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        // An unset id leaves the key out of the row altogether, and once set it is written as a
        // number.
        QVERIFY(!payment.toMap().contains(QStringLiteral("id")));
        payment.id = 9;
        QCOMPARE(payment.toMap().value(QStringLiteral("id")).toLongLong(), 9);
    }

    void settlementWords_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("credit_note") << QVariant(QStringLiteral("credit_note"))
                                     << int(ReturnSettlement::creditNote);
        QTest::newRow("refund") << QVariant(QStringLiteral("refund")) << int(ReturnSettlement::refund);
        QTest::newRow("replacement") << QVariant(QStringLiteral("replacement"))
                                     << int(ReturnSettlement::replacement);
        // A settlement that is absent or not recognised reads as a credit note and does not fail
        // the read.
        QTest::newRow("NULL") << QVariant() << int(ReturnSettlement::creditNote);
        // The match is case-sensitive: "Refund" is not "refund", so it takes the fallback.
        QTest::newRow("unexpected word")
            << QVariant(QStringLiteral("Refund")) << int(ReturnSettlement::creditNote);
    }

    void settlementWords() {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        QCOMPARE(int(SupplierReturn::fromMap({{QStringLiteral("settlement"), stored}}).settlement), expected);
    }

    void returnLineCarriesItsTotalInTheRowOnly_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<double>("totalCost");
        QTest::newRow("3 at 2.5") << 3 << 2.5 << 7.5;
        QTest::newRow("3 at 0.10") << 3 << 0.10 << 0.30; // 0.30000000000000004 as REALs
        QTest::newRow("none") << 0 << 9.99 << 0.0;
    }

    void returnLineCarriesItsTotalInTheRowOnly() {
        QFETCH(int, quantity);
        QFETCH(double, unitCost);
        QFETCH(double, totalCost);
        SupplierReturnItem item;
        item.quantity = quantity;
        item.unitCost = Money::fromDouble(unitCost);
        // QCOMPARE_EQ compares with ==, whereas QCOMPARE on doubles allows a tiny relative
        // difference and would accept 0.30000000000000004 for 0.30. The line total thus has to be
        // worked out in money, 3 × 10 minor units = 30, and turned into a double last.
        QCOMPARE_EQ(item.toMap().value(QStringLiteral("totalCost")).toDouble(), totalCost);
        QVERIFY(!item.toJson().contains(QStringLiteral("totalCost")));
        SupplierReturn goods;
        goods.items = {item};
        // The body sent for a return leaves out what the row has as derived or local state: no
        // line total, no overall total and no status. The settlement goes out as the stored word,
        // here the default.
        const QJsonObject body = goods.toJson();
        QVERIFY(!body.contains(QStringLiteral("totalAmount")));
        QVERIFY(!body.contains(QStringLiteral("status")));
        QCOMPARE(body.value(QStringLiteral("settlement")).toString(), QStringLiteral("credit_note"));
        QCOMPARE(body.value(QStringLiteral("items")).toArray().size(), 1);
        // This name is a different spelling from the stored word "refund", and the two must not be
        // swapped: settlementWords shows that an unknown word would be read back as a credit note.
        QCOMPARE(ReturnSettlements::name(ReturnSettlement::refund),
                 QStringLiteral("ReturnSettlement.refund"));
    }

    // Each amount a record keeps leaves as a REAL column and, where the record is sent, as a JSON number,
    // and reads back as the same money: cents that are no exact binary fraction (0.29 × 100 is
    // 28.999999999999996) lose no paisa on the way.
    void amountsComeBackFromRowsAndBodies_data() {
        QTest::addColumn<QString>("amount");
        for (const char* amount : {"0.29", "1.15", "4.35", "1234.56", "-0.07"}) {
            QTest::newRow(amount) << QString::fromLatin1(amount);
        }
    }

    void amountsComeBackFromRowsAndBodies() {
        QFETCH(QString, amount);
        // The result of parse is dereferenced without a check, so a new row must hold text that
        // parses as an amount.
        const Money money = *Money::parse(amount);
        // Writes the body out as JSON bytes and parses them again, so that the amount goes through
        // its decimal text as it would when sent, instead of being handed over as the double still
        // in memory.
        const auto sent = [](const QJsonObject& body) {
            return QJsonDocument::fromJson(QJsonDocument(body).toJson(QJsonDocument::Compact))
                .object()
                .toVariantMap();
        };

        SupplierPayment payment;
        payment.amount = money;
        QCOMPARE(SupplierPayment::fromMap(payment.toMap()).amount, money);
        QCOMPARE(SupplierPayment::fromMap(sent(payment.toJson())).amount, money);
        SupplierCreditNote note;
        note.amount = money;
        QCOMPARE(SupplierCreditNote::fromMap(note.toMap()).amount, money);
        QCOMPARE(SupplierCreditNote::fromMap(sent(note.toJson())).amount, money);
        SupplierReturnItem line;
        line.quantity = 3;
        line.unitCost = money;
        QCOMPARE(SupplierReturnItem::fromMap(line.toMap()).unitCost, money);
        QCOMPARE(SupplierReturnItem::fromMap(sent(line.toJson())).unitCost, money);
        // The row's total is turned back into money before it is compared: for 0.29 it must be
        // 0.87, three times the exact amount.
        QCOMPARE(Money::fromDouble(line.toMap().value(QStringLiteral("totalCost")).toDouble()),
                 money.times(qint64(3)));
        SupplierReturn back;
        back.totalAmount = money;
        QCOMPARE(SupplierReturn::fromMap(back.toMap()).totalAmount, money);

        GeneratedBarcode label;
        // The barcode reader refuses a NULL company name, so the text fields and the time are
        // filled before the row is read back.
        label.productName = label.sku = label.barcodeValue = label.companyName = QStringLiteral("x");
        label.generatedAt = QStringLiteral("2025-03-05T10:00:00.000");
        label.price = money;
        QCOMPARE(GeneratedBarcode::fromMap(label.toMap()).price, money);
        QVariantMap labelBody = sent(label.toJson());
        // The body is read with the reader for rows, so the row's own isSynced column is put in by
        // hand.
        labelBody.insert(QStringLiteral("isSynced"), 1);
        QCOMPARE(GeneratedBarcode::fromMap(labelBody).price, money);

        CashTransaction entry;
        entry.type = QStringLiteral("cash_in");
        entry.amount = money;
        QCOMPARE(CashTransaction::fromMap(entry.toMap()).amount, money);
        DigitalTransaction transfer;
        transfer.accountId = 1;
        transfer.amount = transfer.fee = money;
        // The total is twice the amount, 0.58 for 0.29, so a total read from the amount or fee
        // column would not match.
        transfer.totalAmount = money + money;
        const DigitalTransaction transferRead = DigitalTransaction::fromMap(transfer.toMap());
        QCOMPARE(transferRead.amount, money);
        QCOMPARE(transferRead.fee, money);
        QCOMPARE(transferRead.totalAmount, money + money);

        Sim sim;
        // The four amounts are checked one by one after the read, because a column lost on either
        // side would affect just its own field.
        sim.balance = sim.loadAmount = sim.salePrice = sim.margin = money;
        const Sim simRead = Sim::fromMap(sim.toMap());
        QCOMPARE(simRead.balance, money);
        QCOMPARE(simRead.loadAmount, money);
        QCOMPARE(simRead.salePrice, money);
        QCOMPARE(simRead.margin, money);
        SimPackage package;
        package.price = money;
        QCOMPARE(SimPackage::fromMap(package.toMap()).price, money);
        DigitalAccount account;
        account.balance = money;
        QCOMPARE(DigitalAccount::fromMap(account.toMap()).balance, money);
        HeldCart cart;
        cart.discount = cart.shipping = money;
        // A held cart is turned to JSON and back directly, without the byte step used for the
        // bodies above.
        const HeldCart cartRead = HeldCart::fromJson(cart.toJson());
        QCOMPARE(cartRead.discount, money);
        QCOMPARE(cartRead.shipping, money);
    }

    void balanceDirection_data() {
        QTest::addColumn<double>("purchased");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QString>("state");
        QTest::newRow("settled at 0") << 100.0 << 100.0 << 0.0 << QStringLiteral("settled");
        // Amounts are rounded to two decimals before they are compared: 100.004 becomes 100.00 and
        // nothing is owed.
        QTest::newRow("settled at 0.004") << 100.004 << 100.0 << 0.0 << QStringLiteral("settled");
        // 100.006 becomes 100.01, so a balance of 0.01 is left on our side; the next row is its
        // mirror image.
        QTest::newRow("we owe 0.006") << 100.006 << 100.0 << 0.0 << QStringLiteral("we owe");
        QTest::newRow("they owe 0.006") << 100.0 << 100.006 << 0.0 << QStringLiteral("they owe");
        // A credit counts like a payment: 100 − 40 − 60 = 0.
        QTest::newRow("credit lowers what we owe") << 100.0 << 40.0 << 60.0 << QStringLiteral("settled");
        QTest::newRow("overpayment") << 100.0 << 150.0 << 0.0 << QStringLiteral("they owe");
    }

    void balanceDirection() {
        QFETCH(double, purchased);
        QFETCH(double, paid);
        QFETCH(double, credit);
        QFETCH(QString, state);
        // The members are filled by position, so this order must follow the struct. The second one
        // stays zero in these cases.
        const SupplierBalance balance{Money::fromDouble(purchased), Money(), Money::fromDouble(paid),
                                      Money::fromDouble(credit)};
        const QString actual = balance.weOwe()     ? QStringLiteral("we owe")
                               : balance.theyOwe() ? QStringLiteral("they owe")
                                                   : QStringLiteral("settled");
        QCOMPARE(actual, state);
        // settled() must hold exactly when neither side owes, so that the three answers cannot
        // contradict each other.
        QVERIFY(balance.settled() == (state == QLatin1String("settled")));
    }

    void purchaseFlagAndBody() {
        // The flag reads as set for the number 1, but not when it is missing or given as the
        // boolean true. A newly made Purchase is active all the same, so the reader's default and
        // the constructor's differ.
        QVERIFY(Purchase::fromMap({{QStringLiteral("status_"), 1}}).status_);
        QVERIFY(!Purchase::fromMap({}).status_);
        QVERIFY(!Purchase::fromMap({{QStringLiteral("status_"), true}}).status_);
        QVERIFY(Purchase().status_);
        Purchase inactive;
        inactive.status_ = false;
        const QJsonObject body = inactive.toJson();
        QCOMPARE(body.value(QStringLiteral("status_")), QJsonValue(0));
        // A missing key gives an undefined JSON value, for which isNull() is false. This check
        // therefore demands that the description is present in the body as an explicit null, while
        // the id and the sync flag must be absent.
        QVERIFY(body.value(QStringLiteral("description")).isNull());
        QVERIFY(!body.contains(QStringLiteral("id")));
        QVERIFY(!body.contains(QStringLiteral("isSynced")));
    }

    void decimalTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole numbers keep one decimal, and otherwise no more digits are written than the value
        // needs, up to two.
        QTest::newRow("whole") << 500.0 << QStringLiteral("500.0");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("fraction") << 12.5 << QStringLiteral("12.5");
        QTest::newRow("shortest") << 0.1 << QStringLiteral("0.1");
        QTest::newRow("negative") << -20.0 << QStringLiteral("-20.0");
        QTest::newRow("paisa") << 0.05 << QStringLiteral("0.05");
        QTest::newRow("negative paisa") << -0.05 << QStringLiteral("-0.05");
        QTest::newRow("two decimals") << 12.34 << QStringLiteral("12.34");
        // Adding these doubles leaves a small binary error, which must not reach the text.
        QTest::newRow("a sum of REALs") << (10.10 + 20.20 + 30.30) << QStringLiteral("60.6");
        // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value
        // would give 2.67. The expected 2.68 means that the rounding goes by the decimal digits.
        QTest::newRow("half a paisa rounds away") << 2.675 << QStringLiteral("2.68");
    }

    void decimalTexts() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalText::of(value), text);
    }
};

// Starts a QCoreApplication, so no display is needed. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RecordReadersTest)
#include "record_readers_test.moc"
