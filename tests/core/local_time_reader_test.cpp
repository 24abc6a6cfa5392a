/*
 * Holds LocalTimeReader against IsoDateTime::parse, which serves as the reference. The time zone
 * of the whole process is switched to Europe/Berlin before the first test and put back after the
 * last, so the rows meet real clock changes whatever the machine's own zone is. Each row is read
 * through the QString and the UTF-8 entry points, and texts that are no date must give no value.
 */
#include "core/iso_date_time.h"
#include "core/local_time_reader.h"

#include <QtTest>
#include <ctime>

// The list reader answers the same instants as the one-by-one reading, in a zone with a change of the
// clocks, and the same local day, time of day and text.
class LocalTimeReaderTest : public QObject {
    Q_OBJECT

    QByteArray _zone;

private slots:
    void initTestCase() {
        _zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library keeps its own copy of the zone settings; tzset makes it read TZ again.
        tzset();
        // The zone is in force: winter and summer differ by an hour.
        QCOMPARE(QDateTime(QDate(2024, 7, 15), QTime(12, 0)).offsetFromUtc() -
                     QDateTime(QDate(2024, 1, 15), QTime(12, 0)).offsetFromUtc(),
                 3600);
    }

    void cleanupTestCase() {
        // An empty value here means TZ was unset or empty, and both end as unset.
        if (_zone.isEmpty()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", _zone);
        }
        tzset();
    }

    void readsAsTheOneByOneReading_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("winter") << "2024-01-15T10:20:30.456";
        QTest::newRow("summer") << "2024-07-01T00:00:00.000";
        // This row and the next share a day but not an offset: the clocks jump from 02:00 to
        // 03:00, so the first is at +1 hour and the second at +2. One offset for the whole day
        // would misplace one of them by an hour.
        QTest::newRow("the clocks go forward, before") << "2024-03-31T01:59:59.999";
        QTest::newRow("the clocks go forward, after") << "2024-03-31T03:30:00.000";
        // Late on the day the clocks go back, the winter offset of +1 hour holds again, although
        // the day began at +2.
        QTest::newRow("the clocks go back, after") << "2024-10-27T23:00:00.000";
        QTest::newRow("day after the change") << "2024-04-01T08:00:00.000";
        QTest::newRow("without milliseconds") << "2024-01-15T10:20:30";
        // The Z makes this a UTC instant, 11:20:30 on the Berlin clock, so the local offset must
        // not be applied to the digits.
        QTest::newRow("with a zone") << "2024-01-15T10:20:30Z";
        QTest::newRow("a date alone") << "2024-01-15";
    }

    void readsAsTheOneByOneReading() {
        QFETCH(QString, text);
        // A new reader for each row, so the first pass starts without any remembered day.
        LocalTimeReader reader;
        // Twice: the second reading of a day takes its offset from the reader's memory.
        for (int pass = 0; pass < 2; ++pass) {
            const std::optional<QDateTime> read = reader.read(text);
            const std::optional<QDateTime> expected = IsoDateTime::parse(text);
            // Checked before the value is used; a failing QVERIFY leaves the function.
            QVERIFY(read.has_value());
            QCOMPARE(read->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch());
            QCOMPARE(read->date(), expected->date());
            QCOMPARE(read->time(), expected->time());
            QCOMPARE(IsoDateTime::format(*read), IsoDateTime::format(*expected));
            const QByteArray utf8 = text.toUtf8();
            // The UTF-8 calls take a pointer and a length and must reach the same instant as the
            // QString call.
            QCOMPARE(reader.readUtf8(utf8.constData(), utf8.size())->toMSecsSinceEpoch(),
                     expected->toMSecsSinceEpoch());
            QCOMPARE(reader.msecsOfUtf8(utf8.constData(), utf8.size()), expected->toMSecsSinceEpoch());
        }
    }

    void refusesWhatIsNoDate_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("no such day") << "2024-02-30T10:00:00.000";
        QTest::newRow("no such hour") << "2024-02-01T25:00:00.000";
    }

    void refusesWhatIsNoDate() {
        QFETCH(QString, text);
        LocalTimeReader reader;
        QVERIFY(!reader.read(text).has_value());
        const QByteArray utf8 = text.toUtf8();
        // The reading that returns bare milliseconds must report failure too, not hand back a
        // number such as 0.
        QVERIFY(!reader.msecsOfUtf8(utf8.constData(), utf8.size()).has_value());
    }
};

QTEST_GUILESS_MAIN(LocalTimeReaderTest)
#include "local_time_reader_test.moc"
