/*
 * Checks the reading and writing of ISO date texts. Parsing accepts several shapes, with or
 * without a fraction, a time or a zone, and gives no value for words and impossible dates.
 * Formatting yields one canonical local text, and normalize turns other accepted shapes into it.
 */
#include "core/iso_date_time.h"

#include <QTimeZone>
#include <QtTest>

class IsoDateTimeTest : public QObject {
    Q_OBJECT

private slots:
    void parsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: not a date
        const QDateTime local(QDate(2026, 12, 14), QTime(13, 5, 9, 42), Qt::LocalTime);
        QTest::newRow("canonical") << QStringLiteral("2026-12-14T13:05:09.042") << local;
        // Digits past the milliseconds are cut off, not rounded: .042731 stays at 42 ms, where
        // rounding would give 43.
        QTest::newRow("microseconds") << QStringLiteral("2026-12-14T13:05:09.042731") << local;
        QTest::newRow("no fraction") << QStringLiteral("2026-12-14T13:05:09")
                                     << QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9), Qt::LocalTime);
        QTest::newRow("space separator") << QStringLiteral("2026-12-14 13:05:09.042") << local;
        // A missing time means midnight at the start of that local day.
        QTest::newRow("date only") << QStringLiteral("2026-12-14")
                                   << QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("utc") << QStringLiteral("2026-12-14T13:05:09.042Z")
                             << QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9, 42), QTimeZone::utc()).toLocalTime();
        // 18:05:09 at +05:00 is 13:05:09 UTC, the same instant as the row above.
        QTest::newRow("offset") << QStringLiteral("2026-12-14T18:05:09.042+05:00")
                                << QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9, 42), QTimeZone::utc()).toLocalTime();
        QTest::newRow("a word") << QStringLiteral("yesterday") << QDateTime();
        QTest::newRow("no such day") << QStringLiteral("2026-02-30T10:00:00") << QDateTime();
        QTest::newRow("no such hour") << QStringLiteral("2026-02-10T25:00:00") << QDateTime();
        // The impossible values are tried again with milliseconds, so the canonical shape gets no
        // laxer treatment than the others.
        QTest::newRow("canonical shape, no such day")
            << QStringLiteral("2026-02-30T10:00:00.000") << QDateTime();
        QTest::newRow("canonical shape, no such minute")
            << QStringLiteral("2026-02-10T10:61:00.000") << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
    }

    void parsing() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = IsoDateTime::parse(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            // Instants are compared, so a difference in how the two values name their zone does
            // not matter.
            QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    // Each field has a fixed width with leading zeros and runs from year to millisecond, so
    // comparing the texts as strings compares the times.
    void canonicalTextSortsInTimeOrder() {
        const QDateTime morning(QDate(2026, 3, 9), QTime(9, 0), Qt::LocalTime);
        const QDateTime evening = morning.addSecs(10 * 3600).addMSecs(7);
        QCOMPARE(IsoDateTime::format(morning), QStringLiteral("2026-03-09T09:00:00.000"));
        QCOMPARE(IsoDateTime::format(evening), QStringLiteral("2026-03-09T19:00:00.007"));
        QVERIFY(IsoDateTime::format(morning) < IsoDateTime::format(evening));
        QCOMPARE(IsoDateTime::normalize(QStringLiteral("2026-03-09T09:00:00")), QStringLiteral("2026-03-09T09:00:00.000"));
        // Text that is no date comes back unchanged, so normalize alone does not tell a caller
        // whether it was one.
        QCOMPARE(IsoDateTime::normalize(QStringLiteral("soon")), QStringLiteral("soon"));
    }
};

QTEST_GUILESS_MAIN(IsoDateTimeTest)
#include "iso_date_time_test.moc"
