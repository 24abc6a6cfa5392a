/*
 * Pins down arithmetic on amounts held as a whole number of minor units, 100 to the unit. Typed
 * text and stored doubles are turned into that count, sums then work on integers, and scaling,
 * shares and formatting round their result. One rule runs through the tables: a half goes away
 * from zero, so 0.005 becomes 1 and -0.005 becomes -1. The scaling and share tests build amounts
 * with fromMinorUnits and read minorUnits, so that only the operation itself can round.
 */
#include "core/values/money.h"

#include <QtTest>
#include <limits>

class MoneyTest : public QObject {
    Q_OBJECT

private slots:
    void parsesTypedAmounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isAmount");
        // Compared only when isAmount is true; the refused rows carry 0 as a filler.
        QTest::addColumn<qint64>("minorUnits");
        QTest::newRow("whole") << "12" << true << qint64(1200);
        QTest::newRow("two decimals") << "12.50" << true << qint64(1250);
        QTest::newRow("spaces around") << " 12.5 " << true << qint64(1250);
        QTest::newRow("leading point") << ".5" << true << qint64(50);
        QTest::newRow("trailing point") << "7." << true << qint64(700);
        QTest::newRow("negative") << "-0.05" << true << qint64(-5);
        QTest::newRow("plus sign") << "+3" << true << qint64(300);
        // The double nearest to 2.675 lies slightly below it, but the typed digits are what
        // counts: a third decimal of 5 lifts 267 to 268.
        QTest::newRow("third decimal half rounds up") << "2.675" << true << qint64(268);
        QTest::newRow("third decimal below half") << "2.674" << true << qint64(267);
        QTest::newRow("negative half rounds away") << "-0.005" << true << qint64(-1);
        // Rounding must happen once. Going digit by digit, 0.0049999 would first become 0.005 and
        // then 0.01, instead of 0.
        QTest::newRow("many decimals") << "0.0049999" << true << qint64(0);
        // A comma separates decimals in many locales, so grouped text is refused instead of being
        // read in one of two ways.
        QTest::newRow("grouping refused") << "1,234.50" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("spaces only") << "   " << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("space inside") << "1 000" << false << qint64(0);
        // 21 digits exceed the range of qint64, about 9.2e18, even before the factor of 100; the
        // parser has to refuse the text and not let the count wrap.
        QTest::newRow("too large") << "123456789012345678901" << false << qint64(0);
    }

    void parsesTypedAmounts() {
        QFETCH(QString, text);
        QFETCH(bool, isAmount);
        QFETCH(qint64, minorUnits);
        const std::optional<Money> parsed = Money::parse(text);
        QCOMPARE(parsed.has_value(), isAmount);
        if (isAmount) {
            QCOMPARE(parsed->minorUnits(), minorUnits);
        }
    }

    void readsStoredReals_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<qint64>("minorUnits");
        QTest::newRow("2.675 as written") << 2.675 << qint64(268);
        // 1.005 is stored as slightly less, and 1.005 * 100 gives 100.49999999999999, so
        // multiplying and rounding would yield 100. The row expects the decimal number as it was
        // written, hence 101.
        QTest::newRow("1.005 as written") << 1.005 << qint64(101);
        QTest::newRow("negative half") << -0.005 << qint64(-1);
        QTest::newRow("tiny") << 1e-9 << qint64(0);
        // Binary addition may leave this sum a hair off 60.60; whichever side it falls on, reading
        // it must give 6060.
        QTest::newRow("sum of reals") << (10.10 + 20.20 + 30.30) << qint64(6060);
        QTest::newRow("negative sum of reals") << -(10.10 + 20.20 + 30.30) << qint64(-6060);
        // 0.0025 is a quarter of a minor unit and goes to 0, while 0.0075 below is three quarters
        // and goes to 1, so correcting for binary error must not widen the half.
        QTest::newRow("a quarter paisa") << 0.0025 << qint64(0);
        QTest::newRow("three quarters of a paisa") << 0.0075 << qint64(1);
        QTest::newRow("large") << 12345678.91 << qint64(1234567891);
        QTest::newRow("just under a thousand million") << 999999999.99 << qint64(99999999999);
        QTest::newRow("above a thousand million") << 12345678901.23 << qint64(1234567890123);
        // .125 is exact in binary, so this is a true tie: 123456789012.5 minor units go up to
        // 123456789013.
        QTest::newRow("half a paisa above a thousand million") << 1234567890.125 << qint64(123456789013);
        // Converting NaN or infinity to an integer is undefined in C++, so both must be caught
        // before the conversion; they count as zero.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(0);
    }

    void readsStoredReals() {
        QFETCH(double, stored);
        QFETCH(qint64, minorUnits);
        QCOMPARE(Money::fromDouble(stored).minorUnits(), minorUnits);
    }

    void sumsAreExact() {
        const Money paid = Money::fromDouble(10.10) + Money::fromDouble(20.20) + Money::fromDouble(30.30);
        QVERIFY(paid == Money::fromDouble(60.60));
        QVERIFY((Money::fromDouble(60.60) - paid).isZero());
        // 10 + 20 minor units come back as 0.3, where the doubles alone would add up to
        // 0.30000000000000004. QCOMPARE allows doubles a small tolerance, so the exactness itself
        // rests on the two checks above.
        QCOMPARE((Money::fromDouble(0.1) + Money::fromDouble(0.2)).toDouble(), 0.3);
    }

    void formats_data() {
        QTest::addColumn<qint64>("minorUnits");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << qint64(1250) << 2 << "12.50";
        QTest::newRow("small negative") << qint64(-5) << 2 << "-0.05";
        QTest::newRow("zero") << qint64(0) << 2 << "0.00";
        QTest::newRow("no grouping") << qint64(123456700) << 2 << "1234567.00";
        QTest::newRow("whole, half rounds up") << qint64(123450) << 0 << "1235";
        QTest::newRow("whole, below half") << qint64(99949) << 0 << "999";
        // The carry runs through all digits: 999.60 becomes 1000, one digit longer than the whole
        // part it came from.
        QTest::newRow("whole of 999.60") << qint64(99960) << 0 << "1000";
        // The sign depends on the rounded value: -0.04 with one decimal is 0.0, while -0.05 with
        // two decimals keeps its minus.
        QTest::newRow("negative rounding to zero shows no sign") << qint64(-4) << 1 << "0.0";
        QTest::newRow("negative half away") << qint64(-150) << 0 << "-2";
        QTest::newRow("one decimal") << qint64(1234) << 1 << "12.3";
        // The lowest qint64 has no positive counterpart, so finding its digits by plain negation
        // would overflow.
        QTest::newRow("the lowest amount")
            << std::numeric_limits<qint64>::min() << 2 << "-92233720368547758.08";
        QTest::newRow("the highest amount")
            << std::numeric_limits<qint64>::max() << 2 << "92233720368547758.07";
    }

    void formats() {
        QFETCH(qint64, minorUnits);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Money::fromMinorUnits(minorUnits).toString(decimals), text);
    }

    void scales_data() {
        QTest::addColumn<qint64>("minorUnits");
        QTest::addColumn<double>("factor");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("quantity") << qint64(1999) << 3.0 << qint64(5997);
        // 5 * 0.5 is 2.5 and becomes 3; the next row mirrors it, with -2.5 becoming -3.
        QTest::newRow("half a unit rounds away") << qint64(5) << 0.5 << qint64(3);
        QTest::newRow("negative half rounds away") << qint64(-5) << 0.5 << qint64(-3);
        QTest::newRow("17.5 percent as a factor") << qint64(10000) << 0.175 << qint64(1750);
        QTest::newRow("fractional quantity") << qint64(12000) << 1.25 << qint64(15000);
    }

    void scales() {
        QFETCH(qint64, minorUnits);
        QFETCH(double, factor);
        QFETCH(qint64, expected);
        QCOMPARE(Money::fromMinorUnits(minorUnits).times(factor).minorUnits(), expected);
    }

    void percentages() {
        // 450.00 is 45000 minor units, and 5 % of that is 2250. The argument is a percentage, not
        // a factor as in times.
        QCOMPARE(Money::fromWhole(450).percent(5).minorUnits(), qint64(2250));
        // 2.5 % of 1.00 is 0.025: half a minor unit, rounded away from zero.
        QCOMPARE(Money::fromWhole(1).percent(2.5).minorUnits(), qint64(3));
        QCOMPARE(Money::fromWhole(1).percent(0).minorUnits(), qint64(0));
    }

    // this × part / whole, rounded once.
    void sharesInProportion_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("all of it") << qint64(5000) << qint64(35000) << qint64(35000) << qint64(5000);
        // 10000 / 3 is 3333.33 and goes down, while two thirds are 6666.67 and go up; here the two
        // shares still add up to 10000.
        QTest::newRow("a third, rounded down") << qint64(10000) << qint64(1) << qint64(3) << qint64(3333);
        QTest::newRow("two thirds, rounded up") << qint64(10000) << qint64(2) << qint64(3) << qint64(6667);
        QTest::newRow("half a unit rounds away") << qint64(1) << qint64(1) << qint64(2) << qint64(1);
        QTest::newRow("negative half rounds away") << qint64(-1) << qint64(1) << qint64(2) << qint64(-1);
        // A zero whole would mean division by zero; the share is defined as zero instead.
        QTest::newRow("nothing of a zero whole") << qint64(5000) << qint64(100) << qint64(0) << qint64(0);
        // The product 9e14 * 9e14 is 8.1e29, far beyond qint64, although the result fits; the
        // intermediate value needs more than 64 bits or another order of calculation.
        QTest::newRow("large amounts do not overflow")
            << qint64(900000000000000) << qint64(900000000000000) << qint64(900000000000000)
            << qint64(900000000000000);
    }

    void sharesInProportion() {
        QFETCH(qint64, amount);
        QFETCH(qint64, part);
        QFETCH(qint64, whole);
        QFETCH(qint64, expected);
        QCOMPARE(Money::fromMinorUnits(amount)
                     .shareOf(Money::fromMinorUnits(part), Money::fromMinorUnits(whole))
                     .minorUnits(),
                 expected);
    }

    void roundsToWholeUnits() {
        // The result stays in minor units: 123.50 becomes 124.00, stored as 12400.
        QCOMPARE(Money::fromMinorUnits(12350).roundedToWhole().minorUnits(), qint64(12400));
        QCOMPARE(Money::fromMinorUnits(12349).roundedToWhole().minorUnits(), qint64(12300));
        QCOMPARE(Money::fromMinorUnits(-12350).roundedToWhole().minorUnits(), qint64(-12400));
    }

    void comparesAndClamps() {
        const Money subtotal = Money::fromWhole(100);
        QVERIFY(Money::fromWhole(5) < subtotal);
        // The arguments are value, lowest and highest, and Money() is zero: 150 is cut to 100, and
        // -3 in the next line is lifted to 0.
        QCOMPARE(Money::clamp(Money::fromWhole(150), Money(), subtotal), subtotal);
        QCOMPARE(Money::clamp(Money::fromWhole(-3), Money(), subtotal), Money());
        QCOMPARE(Money::fromWhole(25).ratioTo(subtotal), 0.25);
        // A ratio to zero is 0.0, so callers get neither infinity nor NaN.
        QCOMPARE(subtotal.ratioTo(Money()), 0.0);
        QCOMPARE(Money::fromMinorUnits(-250).abs(), Money::fromMinorUnits(250));
    }
};

QTEST_GUILESS_MAIN(MoneyTest)
#include "money_test.moc"
