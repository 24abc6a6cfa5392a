/*
 * Checks that a DateRange built from two calendar days holds exactly the moments that fall on
 * those days in Berlin time, including the days of 23 and 25 hours. Each stored text is parsed and
 * tested against the range twice, as a moment and as formatted text, and both must agree. The
 * remaining tests cover the length of a day and the texts shown to the user.
 */
#include "core/values/date_range.h"
#include "core/values/iso_date_time.h"

#include "support/local_zone_override.h"

#include <QtTest>
#include <ctime>
#include <optional>

// Whole local days from the first day's midnight up to the midnight after the last, in a zone whose
// clocks change: a time stored in UTC counts on the local day it falls on.
class DateRangeTest : public QObject {
    Q_OBJECT

    std::optional<LocalZoneOverride> _zone;

private slots:
    // The zone has to be set before any range is made, since the bounds are local midnights. The
    // override lives until cleanupTestCase() resets it.
    void initTestCase() { _zone.emplace("Europe/Berlin"); }

    void cleanupTestCase() { _zone.reset(); }

    void edges_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("inside");

        const QDate march1(2025, 3, 1);
        const QDate march9(2025, 3, 9);
        QTest::newRow("first midnight") << march1 << march9 << "2025-03-01T00:00:00.000" << true;
        QTest::newRow("a moment before") << march1 << march9 << "2025-02-28T23:59:59.999" << false;
        QTest::newRow("last second") << march1 << march9 << "2025-03-09T23:59:59.000" << true;
        QTest::newRow("late in the last second") << march1 << march9 << "2025-03-09T23:59:59.600" << true;
        QTest::newRow("next midnight") << march1 << march9 << "2025-03-10T00:00:00.000" << false;
        // Berlin is one hour ahead of UTC in early March, so this is still 9 March there.
        QTest::newRow("UTC, 23:59:59.600 here") << march1 << march9 << "2025-03-09T22:59:59.600Z" << true;
        QTest::newRow("UTC, midnight after here") << march1 << march9 << "2025-03-09T23:00:00.000Z" << false;
        // The written date is 10 March, but 00:30 at +02:00 is 22:30 UTC, which is 23:30 on 9
        // March in Berlin.
        QTest::newRow("offset") << march1 << march9 << "2025-03-10T00:30:00.000+02:00" << true;
        const QDate spring(2025, 3, 30);
        QTest::newRow("23-hour day, last moment") << spring << spring << "2025-03-30T23:59:59.600" << true;
        // The clocks have gone forward by the evening, so Berlin is two hours ahead and the day
        // ends at 22:00 UTC, not 23:00.
        QTest::newRow("23-hour day, in UTC") << spring << spring << "2025-03-30T21:59:59.000Z" << true;
        QTest::newRow("23-hour day, next day in UTC")
            << spring << spring << "2025-03-30T22:00:00.000Z" << false;
        const QDate autumn(2025, 10, 26);
        QTest::newRow("25-hour day, last hour") << autumn << autumn << "2025-10-26T23:30:00.000" << true;
        // The clocks have gone back, so the day runs from 22:00 UTC on the 25th to 23:00 UTC on
        // the 26th.
        QTest::newRow("25-hour day, in UTC") << autumn << autumn << "2025-10-26T22:59:59.999Z" << true;
        QTest::newRow("25-hour day, next day in UTC")
            << autumn << autumn << "2025-10-26T23:00:00.000Z" << false;
    }

    void edges() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, stored);
        QFETCH(bool, inside);
        const DateRange range = DateRange::ofDays(first, last);
        const QDateTime moment = *IsoDateTime::parse(stored);
        QCOMPARE(range.contains(moment), inside);
        // The stores compare canonical texts with the bounds: the same answer.
        const QString text = IsoDateTime::format(moment);
        // Comparing texts works only while format() and the bounds share one form in which
        // alphabetical order is time order.
        QCOMPARE(text >= range.startText() && text < range.endText(), inside);
    }

    // The end is the next local midnight, not the start plus 24 hours, which on 30 March would
    // reach 01:00 of the following day.
    void lengthOfDaysIsTheCalendars() {
        QCOMPARE(DateRange::ofDays(QDate(2025, 3, 30), QDate(2025, 3, 30))
                     .start()
                     .secsTo(DateRange::ofDays(QDate(2025, 3, 30), QDate(2025, 3, 30)).end()),
                 23 * 3600);
        QCOMPARE(DateRange::ofDays(QDate(2025, 10, 26), QDate(2025, 10, 26))
                     .start()
                     .secsTo(DateRange::ofDays(QDate(2025, 10, 26), QDate(2025, 10, 26)).end()),
                 25 * 3600);
    }

    void texts() {
        // The days are given last first, and the range puts them in order.
        QCOMPARE(DateRange::ofDays(QDate(2025, 3, 31), QDate(2025, 3, 5)).text(),
                 QStringLiteral("05-03-2025 - 31-03-2025"));
        QCOMPARE(DateRange::dayText(QDate(999, 1, 2)), QStringLiteral("02-01-999"));
        // The end shown is the last whole second of the day, while the range itself runs up to the
        // next midnight.
        QCOMPARE(DateRange::ofDays(QDate(2025, 3, 9), QDate(2025, 3, 9)).shownEnd(),
                 QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59)));
    }
};

QTEST_GUILESS_MAIN(DateRangeTest)
#include "date_range_test.moc"
