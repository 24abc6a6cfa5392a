/*
 * Checks how loosely typed values, as they come from JSON, a row or a key/value map, are turned
 * into numbers, flags, texts and dates. Most tests are pairs: a _data slot fills a table and Qt
 * Test runs the slot of the same name once per row, fetching the columns by name. Lenient readers
 * are expected to fall back to 0 or the current time, strict ones to throw AppError, and readers
 * given a map and a key to agree with those given the value itself. The tests share no state, so
 * their order does not matter.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"
#include "support/reader_outcomes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>
#include <limits>

namespace {
// A value as it arrives from the server's JSON.
QVariant fromJson(const char* json) {
    // The literal is wrapped in an object so that any JSON value can be parsed and then taken out
    // by its key: 12 becomes {"v":12} and comes back as a number. A literal that does not parse
    // gives an empty object and so an invalid QVariant, the same as the "missing" rows, so a text
    // has to carry its own escaped quotes.
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}").object().toVariantMap().value(QStringLiteral("v"));
}
} // namespace

// Qt Test finds the tests through the meta-object, so they have to stay private slots. The halves
// of a pair are joined by name alone: renaming numbers without numbers_data would leave its QFETCH
// without a table.
class ValueReaderTest : public QObject {
    Q_OBJECT

private slots:
    // The lenient column serves several readers: lenientDouble must return it, lenientInt its
    // whole part, and strictDouble too where strictAccepts is true. A 0.0 can mean nothing given
    // or nothing readable; strictAccepts tells these apart, being true for missing and null, false
    // for a word.
    void numbers_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("lenient");
        QTest::addColumn<bool>("strictAccepts");
        QTest::newRow("missing") << QVariant() << 0.0 << true;
        QTest::newRow("json null") << fromJson("null") << 0.0 << true;
        QTest::newRow("integer") << fromJson("12") << 12.0 << true;
        QTest::newRow("real") << fromJson("12.5") << 12.5 << true;
        QTest::newRow("row integer") << QVariant::fromValue<qlonglong>(7) << 7.0 << true;
        QTest::newRow("number as text") << fromJson("\"12.5\"") << 12.5 << false;
        QTest::newRow("padded text") << QVariant(QStringLiteral(" 40 ")) << 40.0 << false;
        QTest::newRow("word") << fromJson("\"twelve\"") << 0.0 << false;
        // QVariant itself would convert true to 1. The readers must not: the lenient ones give 0
        // and the strict ones throw.
        QTest::newRow("truth value") << fromJson("true") << 0.0 << false;
    }

    void numbers() {
        QFETCH(QVariant, value);
        QFETCH(double, lenient);
        QFETCH(bool, strictAccepts);
        QCOMPARE(ValueReader::lenientDouble(value), lenient);
        // The cast cuts towards zero, so the rows holding 12.5 expect 12 from lenientInt.
        QCOMPARE(ValueReader::lenientInt(value), static_cast<qint64>(lenient));
        if (strictAccepts) {
            // A missing or null value is accepted but has no number, and value_or turns that into
            // the 0.0 of the table.
            QCOMPARE(ValueReader::strictDouble(value, QStringLiteral("v")).value_or(0.0), lenient);
        } else {
            QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::strictDouble(value, QStringLiteral("v")));
            QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::strictInt(value, QStringLiteral("v")));
        }
    }

    // Only the number 1 and true set a flag. This is narrower than C++ truth, where 2 would count,
    // and narrower than truthValue below, which also takes the text "1".
    void flags_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << fromJson("1") << true;
        QTest::newRow("0") << fromJson("0") << false;
        QTest::newRow("true") << fromJson("true") << true;
        QTest::newRow("false") << fromJson("false") << false;
        QTest::newRow("2") << fromJson("2") << false;
        QTest::newRow("text 1") << fromJson("\"1\"") << false;
        QTest::newRow("missing") << QVariant() << false;
    }

    void flags() {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(ValueReader::flag(value), expected);
    }

    // What a server's value stands for where a truth value or a whole number is meant: anything
    // else reads as nothing (and the restore refuses its row).
    void truthValuesAndWholeNumbers_data() {
        // One table drives two readers, and their columns are independent: 1 is both a truth value
        // and a whole number, "true" only the former and 2 only the latter. Where whole is false,
        // number is 0.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("truth"); // -1: no truth value
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qint64>("number");
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        constexpr qint64 bottom = std::numeric_limits<qint64>::min();
        QTest::newRow("true") << fromJson("true") << 1 << false << qint64(0);
        QTest::newRow("false") << fromJson("false") << 0 << false << qint64(0);
        QTest::newRow("text true") << fromJson("\"true\"") << 1 << false << qint64(0);
        QTest::newRow("text FALSE, padded") << fromJson("\" FALSE \"") << 0 << false << qint64(0);
        QTest::newRow("1") << fromJson("1") << 1 << true << qint64(1);
        QTest::newRow("0") << fromJson("0") << 0 << true << qint64(0);
        // A real without a fractional part counts as whole, so 1.0 reads as 1 and "4.0" as 4,
        // while 2.5 is refused rather than cut to 2.
        QTest::newRow("1.0") << fromJson("1.0") << 1 << true << qint64(1);
        QTest::newRow("text 1") << fromJson("\"1\"") << 1 << true << qint64(1);
        QTest::newRow("text 0") << fromJson("\"0\"") << 0 << true << qint64(0);
        QTest::newRow("2") << fromJson("2") << -1 << true << qint64(2);
        QTest::newRow("text 4.0") << fromJson("\"4.0\"") << -1 << true << qint64(4);
        QTest::newRow("-12") << fromJson("-12") << -1 << true << qint64(-12);
        QTest::newRow("2.5") << fromJson("2.5") << -1 << false << qint64(0);
        QTest::newRow("text 2.5") << fromJson("\"2.5\"") << -1 << false << qint64(0);
        // 1e300 has no fractional part, yet it lies far outside the 64-bit range of about 9.2e18.
        // Casting such a double to qint64 is undefined behaviour, so the range has to be checked
        // before the conversion.
        QTest::newRow("1e300") << fromJson("1e300") << -1 << false << qint64(0);
        QTest::newRow("-1e300") << fromJson("-1e300") << -1 << false << qint64(0);
        // Texts that name a double without a finite value must read as nothing, since no whole
        // number corresponds to them.
        QTest::newRow("text NaN") << fromJson("\"NaN\"") << -1 << false << qint64(0);
        QTest::newRow("text inf") << fromJson("\"inf\"") << -1 << false << qint64(0);
        QTest::newRow("a word") << fromJson("\"lots\"") << -1 << false << qint64(0);
        QTest::newRow("empty text") << fromJson("\"\"") << -1 << false << qint64(0);
        QTest::newRow("nothing") << fromJson("null") << -1 << false << qint64(0);
        // The ends of the range must come through exactly. A double holds 53 significant bits, so
        // 9223372036854775807 taken through one would round up to 9223372036854775808, which no
        // longer fits.
        QTest::newRow("largest 64-bit integer") << fromJson("9223372036854775807") << -1 << true << top;
        QTest::newRow("smallest 64-bit integer") << fromJson("-9223372036854775808") << -1 << true << bottom;
        // This is 2 to the power 63. The largest qint64 also rounds to that value as a double, so
        // a check in doubles for "not above the largest" would let it through; it must read as
        // nothing.
        QTest::newRow("one past the largest") << fromJson("9223372036854775808") << -1 << false << qint64(0);
        QTest::newRow("text of the largest") << fromJson("\"9223372036854775807\"") << -1 << true << top;
        QTest::newRow("text one past the largest")
            << fromJson("\"9223372036854775808\"") << -1 << false << qint64(0);
        // The sum is done in the unsigned type because adding 1 to the largest signed value would
        // overflow. The result is a valid qulonglong, but an unchecked conversion to qint64 would
        // wrap it round to the smallest integer.
        QTest::newRow("row integer past the range")
            << QVariant::fromValue<qulonglong>(static_cast<qulonglong>(top) + 1) << -1 << false << qint64(0);
    }

    void truthValuesAndWholeNumbers() {
        QFETCH(QVariant, value);
        QFETCH(int, truth);
        QFETCH(bool, whole);
        QFETCH(qint64, number);
        const std::optional<bool> read = ValueReader::truthValue(value);
        QCOMPARE(read.has_value() ? int(*read) : -1, truth);
        // Presence is compared apart from the number, because value_or(0) alone cannot tell a real
        // 0 from nothing: the rows "0" and "2.5" both have 0 in the number column but differ in
        // whole.
        QCOMPARE(ValueReader::wholeNumber(value).has_value(), whole);
        QCOMPARE(ValueReader::wholeNumber(value).value_or(0), number);
    }

    // An expected -1.0 stands for accepted but without a number. No accepted row holds a real -1,
    // so the two cannot be confused. The 0.0 of the refused rows is a filler that parsedNumbers
    // does not compare.
    void parsedNumbers_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("expected");
        QTest::newRow("missing") << QVariant() << true << -1.0;
        QTest::newRow("json null") << fromJson("null") << true << -1.0;
        QTest::newRow("real") << fromJson("17.5") << true << 17.5;
        QTest::newRow("integer") << fromJson("16") << true << 16.0;
        QTest::newRow("decimal text") << fromJson("\"12.5\"") << true << 12.5;
        QTest::newRow("padded text") << fromJson("\" 8 \"") << true << 8.0;
        QTest::newRow("word") << fromJson("\"twelve\"") << false << 0.0;
        // Empty text is an error although null is not: a text that is present has to parse.
        QTest::newRow("empty text") << fromJson("\"\"") << false << 0.0;
        QTest::newRow("truth value") << fromJson("true") << false << 0.0;
    }

    // Numbers that may come as text (the server's settings): parsed, but a text that is no number
    // is an error rather than 0.
    void parsedNumbers() {
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(double, expected);
        if (!accepted) {
            QVERIFY_THROWS_EXCEPTION(AppError,
                                     ValueReader::parsedOptionalDouble(value, QStringLiteral("taxPercent")));
            return;
        }
        const std::optional<double> number =
            ValueReader::parsedOptionalDouble(value, QStringLiteral("taxPercent"));
        QCOMPARE(number.value_or(-1.0), expected);
    }

    void equalsOne_data() {
        // The strict column is the answer of the call with one argument, withText that of the call
        // with true as the second. They differ only for the text "1". The truth value true is
        // refused by both, unlike in flags, where it counts.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("withText");
        QTest::newRow("1") << fromJson("1") << true << true;
        QTest::newRow("1.0") << fromJson("1.0") << true << true;
        QTest::newRow("text 1") << fromJson("\"1\"") << false << true;
        QTest::newRow("true") << fromJson("true") << false << false;
        QTest::newRow("0") << fromJson("0") << false << false;
        QTest::newRow("missing") << QVariant() << false << false;
    }

    void equalsOne() {
        QFETCH(QVariant, value);
        QFETCH(bool, strict);
        QFETCH(bool, withText);
        QCOMPARE(ValueReader::equalsOne(value), strict);
        QCOMPARE(ValueReader::equalsOne(value, true), withText);
    }

    void lenientDates() {
        // The bound is taken before the calls and set a second back, so a fallback to the current
        // time passes however long the calls take.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(ValueReader::lenientDateTime(QVariant()) >= before);
        QVERIFY(ValueReader::lenientDateTime(fromJson("\"not a date\"")) >= before);
        // The expected value is built without a zone and so is local time: a text without an
        // offset must be read as local, with its milliseconds kept.
        QCOMPARE(ValueReader::lenientDateTime(fromJson("\"2026-02-03T04:05:06.007\"")),
                 QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 7)));
    }

    // Records that keep their time as text read it through lenientDateTimeText: a canonical text is
    // kept without being converted, every other value gives the text of the moment lenientDateTime
    // reads from it.
    void datesKeptAsText_data() {
        // Rows marked now have no text that could be written down beforehand. The others are
        // compared with what lenientDateTime reads, not with a fixed text, so the table holds in
        // whatever time zone the tests run.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("now"); // no readable moment: the current time
        QTest::newRow("canonical") << fromJson("\"2026-02-03T04:05:06.007\"") << false;
        // 2028 is a leap year, so this day exists and the text has to be kept, while 30 February
        // further down must not be.
        QTest::newRow("canonical leap day") << QVariant(QStringLiteral("2028-02-29T23:59:59.999")) << false;
        QTest::newRow("canonical midnight") << QVariant(QStringLiteral("2026-01-01T00:00:00.000")) << false;
        QTest::newRow("utc") << fromJson("\"2026-02-03T04:05:06.007Z\"") << false;
        // 09:05:06.007 at +05:00 is 04:05:06.007 UTC, the same moment as the row above. Dropping
        // the offset would keep a wrong clock time, so the value has to be converted.
        QTest::newRow("offset") << fromJson("\"2026-02-03T09:05:06.007+05:00\"") << false;
        // Here the conversion also changes the day: 23:05:06 on 2 February at -05:00 is 04:05:06
        // on 3 February in UTC.
        QTest::newRow("negative offset") << fromJson("\"2026-02-02T23:05:06-05:00\"") << false;
        QTest::newRow("no fraction") << fromJson("\"2026-02-03T04:05:06\"") << false;
        QTest::newRow("microseconds") << fromJson("\"2026-02-03T04:05:06.007123\"") << false;
        QTest::newRow("space separator") << fromJson("\"2026-02-03 04:05:06.007\"") << false;
        QTest::newRow("date only") << fromJson("\"2026-02-03\"") << false;
        QTest::newRow("padded canonical") << QVariant(QStringLiteral(" 2026-02-03T04:05:06.007 ")) << false;
        QTest::newRow("date-time value")
            << QVariant(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 7), QTimeZone::utc())) << false;
        // This row and the next two have the canonical length and separators but a day, hour or
        // minute that does not exist. A check of the shape alone would keep them as they are; they
        // must give the current time instead.
        QTest::newRow("canonical shape, no such day") << fromJson("\"2026-02-30T10:00:00.000\"") << true;
        QTest::newRow("canonical shape, no such hour") << fromJson("\"2026-02-10T24:30:00.000\"") << true;
        QTest::newRow("canonical shape, no such minute") << fromJson("\"2026-02-10T10:61:00.000\"") << true;
        // The day ends in the letter O, not a zero, so looking at length and separators is not
        // enough: the digits have to be checked too.
        QTest::newRow("canonical shape, letter") << fromJson("\"2026-02-1OT10:00:00.000\"") << true;
        QTest::newRow("short month") << fromJson("\"2026-2-03T04:05:06.007\"") << true;
        QTest::newRow("word") << fromJson("\"yesterday\"") << true;
        QTest::newRow("empty text") << QVariant(QString()) << true;
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("json null") << fromJson("null") << true;
        // The digits look like a date, but the value is a number and must not be read as 3
        // February 2026.
        QTest::newRow("number") << fromJson("20260203") << true;
    }

    void datesKeptAsText() {
        QFETCH(QVariant, value);
        QFETCH(bool, now);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QString text = ValueReader::lenientDateTimeText(value);
        // Canonical text is promised even for unreadable input. On failure the macro prints the
        // text that broke the rule.
        QVERIFY2(IsoDateTime::isCanonical(text), qPrintable(text));
        const QVariantMap map{{QStringLiteral("createdOn"), value}};
        const QString bySource =
            ValueReader::lenientDateTimeText(MapValueSource(map), QStringLiteral("createdOn"));
        // When both calls fall back to the current time, they may run some milliseconds apart and
        // give different texts. Those rows are therefore held against the lower bound, and only
        // the others compared as text.
        if (!now) {
            QCOMPARE(bySource, text);
        } else {
            QVERIFY(IsoDateTime::parseOrThrow(bySource) >= before);
        }
        const QDateTime moment = IsoDateTime::parseOrThrow(text);
        if (now) {
            QVERIFY(moment >= before);
            QVERIFY(moment <= QDateTime::currentDateTime());
            return;
        }
        const QDateTime read = ValueReader::lenientDateTime(value);
        QCOMPARE(moment, read);
        // For the canonical rows this shows that keeping the text unconverted gives the same as
        // reading and formatting it would.
        QCOMPARE(text, IsoDateTime::format(read));
        // The text names no zone, so its date and clock time must be the local ones. On a machine
        // two hours ahead of UTC, the "utc" row has to give 06:05:06.007.
        QCOMPARE(moment.date(), read.toLocalTime().date());
        QCOMPARE(moment.time(), read.toLocalTime().time());
    }

    // Records that are read strictly keep their time as text too: a canonical text as it is, another
    // date in the canonical form, nothing the current time; a value that is not a date refuses the
    // read. A row and a map give the same.
    void strictDatesKeptAsText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // "now", "raises", or the text read
        QTest::newRow("canonical") << fromJson("\"2026-02-03T04:05:06.007\"") << "2026-02-03T04:05:06.007";
        // Parts left out are filled with zeros: a text without a fraction ends in .000, and a date
        // alone becomes midnight.
        QTest::newRow("no fraction") << fromJson("\"2026-02-03T04:05:06\"") << "2026-02-03T04:05:06.000";
        QTest::newRow("date only") << fromJson("\"2026-02-03\"") << "2026-02-03T00:00:00.000";
        QTest::newRow("missing") << QVariant() << "now";
        QTest::newRow("json null") << fromJson("null") << "now";
        QTest::newRow("word") << fromJson("\"yesterday\"") << "raises";
        // The lenient reader gives the current time for this same text. Here only a missing or
        // null value may become now; one that is present but unreadable must throw.
        QTest::newRow("canonical shape, no such day") << fromJson("\"2026-02-30T10:00:00.000\"") << "raises";
        QTest::newRow("number") << fromJson("20260203") << "raises";
    }

    void strictDatesKeptAsText() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const QVariantMap map{{QStringLiteral("createdOn"), value}};
        const MapValueSource source(map);
        // These rows are dealt with before the plain calls below, where the AppError would leave
        // the slot instead of being checked.
        if (expected == QLatin1String("raises")) {
            QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::dateTimeTextOrNow(value, QStringLiteral("createdOn")));
            QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::dateTimeTextOrNow(source, QStringLiteral("createdOn")));
            return;
        }
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QString byValue = ValueReader::dateTimeTextOrNow(value, QStringLiteral("createdOn"));
        const QString bySource = ValueReader::dateTimeTextOrNow(source, QStringLiteral("createdOn"));
        if (expected == QLatin1String("now")) {
            QVERIFY(IsoDateTime::parseOrThrow(byValue) >= before);
            QVERIFY(IsoDateTime::parseOrThrow(bySource) >= before);
            return;
        }
        QCOMPARE(byValue, expected);
        QCOMPARE(bySource, expected);
    }

    // Records read a map through the same readers as a row: by key, each value of a plain kind taken
    // without a QVariant. Whatever the value, the outcome is the one of the reader given the value.
    void readersOfASource_data() {
        // There is no column for the expected result, because the reader given the value is the
        // reference. The numeric rows differ in the type the QVariant holds (qlonglong, int,
        // unsigned, double, float), so a type that the map path treats differently shows up as a
        // mismatch.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("json null") << fromJson("null");
        QTest::newRow("integer") << fromJson("12");
        QTest::newRow("row integer") << QVariant::fromValue<qlonglong>(-7);
        QTest::newRow("int") << QVariant(5);
        QTest::newRow("unsigned") << QVariant(5u);
        QTest::newRow("real") << fromJson("12.75");
        QTest::newRow("negative real") << QVariant(-2.5);
        QTest::newRow("float") << QVariant(1.5f);
        // Neither infinity nor the 1e300 below fits a 64-bit integer, so both paths have to treat
        // a failing conversion alike.
        QTest::newRow("infinite real") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("huge real") << QVariant(1e300);
        QTest::newRow("number as text") << fromJson("\"12.5\"");
        QTest::newRow("whole number as text") << QVariant(QStringLiteral(" 40 "));
        QTest::newRow("word") << fromJson("\"twelve\"");
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("truth value") << fromJson("true");
        QTest::newRow("list") << fromJson("[1]");
        // QVariant itself can convert these bytes to the number 12. Whether that counts must be
        // decided the same way on both paths.
        QTest::newRow("bytes") << QVariant(QByteArray("12"));
    }

    void readersOfASource() {
        QFETCH(QVariant, value);
        // The key is in the map for each row. For "missing" it holds an invalid QVariant, so that
        // row covers an empty value, not an absent key.
        const QVariantMap map{{QStringLiteral("v"), value}};
        QCOMPARE(test_support::outcomesOfSource(MapValueSource(map), QStringLiteral("v")),
                 test_support::outcomesOfValue(value, QStringLiteral("v")));
    }

    void textsAndDates() {
        // The fallback "x" is for a missing value only. In the next check the number 5 is of the
        // wrong kind and throws instead of becoming the text "5".
        QCOMPARE(ValueReader::text(QVariant(), QStringLiteral("name"), QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::text(fromJson("5"), QStringLiteral("name")));
        QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::requiredText(QVariant(), QStringLiteral("name")));
        // Optional means that nothing is allowed, not that anything is: null gives an empty
        // result, while a text that is no date still throws. The required readers also throw on a
        // missing value.
        QVERIFY(!ValueReader::optionalDateTime(fromJson("null"), QStringLiteral("createdOn")).has_value());
        QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::optionalDateTime(fromJson("\"later\""), QStringLiteral("createdOn")));
        QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::requiredDateTime(QVariant(), QStringLiteral("createdOn")));
        // Writing the date out again shows a loss of milliseconds. Qt adds no suffix for local
        // time, so the match also shows that the text was not read as UTC.
        QCOMPARE(ValueReader::requiredDateTime(fromJson("\"2026-01-02T03:04:05.006\""), QStringLiteral("createdOn"))
                     .toString(Qt::ISODateWithMs),
                 QStringLiteral("2026-01-02T03:04:05.006"));
        QVERIFY_THROWS_EXCEPTION(AppError, ValueReader::requiredInt(QVariant(), QStringLiteral("ownerId")));
    }
};

// The guiless main creates no GUI application, so these tests need no display. The moc include
// below is required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ValueReaderTest)
#include "value_reader_test.moc"
