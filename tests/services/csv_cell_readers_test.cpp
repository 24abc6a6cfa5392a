/*
 * Pins how CsvImportService reads single cells, with no file or database involved: a text goes in
 * and a value comes out, one table row per case. A number that cannot be read gives back the
 * fallback the caller passes in. Dates go through two readers: parseDmy answers every text, with
 * the current moment where it finds no date, while readDmy returns nothing for whole numbers the
 * calendar cannot hold.
 */
#include "services/csv_import_service.h"

#include <QtTest>
#include <limits>

// How the import reads the numeric and date cells of a CSV file.
class CsvCellReadersTest : public QObject {
    Q_OBJECT

private slots:
    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        // Has to equal the -99 handed to parseInt in wholeNumbers(), or the refused cells would be
        // compared with the wrong value.
        const qint64 fallback = -99;
        QTest::newRow("leading zeros are decimal") << "007" << qint64(7);
        QTest::newRow("08 is not octal") << "08" << qint64(8);
        QTest::newRow("hexadecimal") << "0x1A" << qint64(26);
        QTest::newRow("hexadecimal capital X") << "0X1a" << qint64(26);
        QTest::newRow("negative hexadecimal") << "-0x10" << qint64(-16);
        QTest::newRow("plus sign") << "+5" << qint64(5);
        QTest::newRow("grouping commas") << "1,200" << qint64(1200);
        QTest::newRow("blanks around") << " 42 " << qint64(42);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        // Without its sign this number is one too large for a qint64, so a reader that parses the
        // digits first and negates afterwards would lose it.
        QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        // One above the largest qint64: the result must neither wrap round to the smallest nor
        // stop at the largest.
        QTest::newRow("too large") << "9223372036854775808" << fallback;
        QTest::newRow("fraction") << "12.5" << fallback;
        // A decimal point refuses the cell even where dropping the fraction would lose nothing.
        QTest::newRow("whole fraction") << "12.0" << fallback;
        QTest::newRow("exponent") << "1e3" << fallback;
        QTest::newRow("letters") << "abc" << fallback;
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("bare prefix") << "0x" << fallback;
        QTest::newRow("two signs") << "--4" << fallback;
        QTest::newRow("hex digit without prefix") << "1A" << fallback;
    }

    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(CsvImportService::parseInt(text, -99), value);
    }

    void decimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The same value as the fallback passed in decimals(); no readable row of the table has it
        // as its result.
        const double fallback = -1.5;
        QTest::newRow("decimal") << "12.50" << 12.5;
        QTest::newRow("grouping commas") << "1,234.5" << 1234.5;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("no leading digit") << ".5" << 0.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("plus sign") << "+2.5" << 2.5;
        QTest::newRow("blanks around") << " 7.25 " << 7.25;
        QTest::newRow("letters") << "abc" << fallback;
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("two points") << "12.5.1" << fallback;
        QTest::newRow("not a number") << "NaN" << fallback;
        QTest::newRow("infinity") << "Infinity" << fallback;
        // The largest double is about 1.8e308, so this must give the fallback and not infinity.
        QTest::newRow("out of range") << "1e400" << fallback;
        // Decimals take no 0x prefix, unlike whole numbers.
        QTest::newRow("hexadecimal") << "0x10" << fallback;
        QTest::newRow("currency") << "Rs 12" << fallback;
    }

    void decimals() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(CsvImportService::parseDouble(text, -1.5), value);
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: the current date and time
        QTest::addColumn<bool>("beyondReach"); // whole numbers past the calendar's reach
        QTest::newRow("day month year") << "5/6/2024" << QDate(2024, 6, 5) << false;
        // February 2024 has 29 days, so day 31 lies two days past its end: 2 March.
        QTest::newRow("day past the month rolls over") << "31/02/2024" << QDate(2024, 3, 2) << false;
        QTest::newRow("day 0 is the day before") << "0/3/2024" << QDate(2024, 2, 29) << false;
        QTest::newRow("month 13 is next January") << "1/13/2024" << QDate(2025, 1, 1) << false;
        QTest::newRow("month 0 is last December") << "1/0/2024" << QDate(2023, 12, 1) << false;
        QTest::newRow("two-digit year is that year") << "5/6/24" << QDate(24, 6, 5) << false;
        QTest::newRow("parts after the third are ignored") << "5/6/2024/9" << QDate(2024, 6, 5) << false;
        QTest::newRow("leading zeros") << "05/06/2024" << QDate(2024, 6, 5) << false;
        // Without slashes this is not three parts, so it gives the current moment, yet readDmy
        // does not count it as beyond reach.
        QTest::newRow("ISO text") << "2024-06-05" << QDate() << false;
        QTest::newRow("two parts") << "5/6" << QDate() << false;
        QTest::newRow("empty") << "" << QDate() << false;
        QTest::newRow("letters") << "a/6/2024" << QDate() << false;
        // A valid qint64, but taking 1 from it would overflow, so such a part cannot simply go
        // through day arithmetic.
        QTest::newRow("the lowest day number") << "-9223372036854775808/6/2024" << QDate() << true;
        QTest::newRow("the lowest month number") << "1/-9223372036854775808/2024" << QDate() << true;
        QTest::newRow("a year past the calendar") << "1/1/100001" << QDate() << true;
    }

    void dates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(bool, beyondReach);
        // Starts the window a second early; its other end is read from the clock after the call.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QDateTime read = CsvImportService::parseDmy(text);
        // Whole numbers past the calendar's reach are told apart (the purchase import refuses them).
        QCOMPARE(!CsvImportService::readDmy(text).has_value(), beyondReach);
        // The current moment has no exact value to compare with, so it is bracketed between two
        // readings of the clock.
        if (date.isValid()) {
            QCOMPARE(read, QDateTime(date, QTime(0, 0)));
        } else {
            QVERIFY(read >= before && read <= QDateTime::currentDateTime());
        }
    }
};

QTEST_GUILESS_MAIN(CsvCellReadersTest)
#include "csv_cell_readers_test.moc"
