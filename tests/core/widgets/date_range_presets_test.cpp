/*
 * Checks the day arithmetic of DateRangePresets::forPreset with rows that each give a moment, a
 * preset, and the first and last day expected. The moment is passed in and the time zone is fixed,
 * so the result depends neither on the day of the run nor on the machine. QtTest calls
 * initTestCase before it asks for the rows, which matters because their QDateTime values are local
 * times.
 */
#include "core/widgets/date_range_presets.h"

#include "support/local_zone_override.h"

#include <QtTest>
#include <ctime>
#include <optional>

// The presets at a fixed local time: weeks from Monday, months by the calendar, and the days around
// a change of the clocks counted as whole days.
class DateRangePresetsTest : public QObject {
    Q_OBJECT

    std::optional<LocalZoneOverride> _zone;

private slots:
    // The rows count on this zone's clock changes, on 30 March and 26 October 2025. The optional
    // lets the override begin here and not when the test object is built.
    void initTestCase() { _zone.emplace("Europe/Berlin"); }

    void cleanupTestCase() { _zone.reset(); }

    void presets_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");

        const auto row = [](const char* name, QDateTime now, DateRangePreset preset, QDate first,
                            QDate last) {
            QTest::newRow(name) << now << static_cast<int>(preset) << first << last;
        };
        const QDateTime monday(QDate(2025, 3, 3), QTime(10, 0));
        const QDateTime sunday(QDate(2025, 3, 9), QTime(10, 0));
        // The week runs from Monday to the current day and not to the coming Sunday, so on a
        // Monday it is a single day.
        row("Monday, this week", monday, DateRangePreset::thisWeek, QDate(2025, 3, 3), QDate(2025, 3, 3));
        row("Sunday, this week", sunday, DateRangePreset::thisWeek, QDate(2025, 3, 3), QDate(2025, 3, 9));
        row("Monday, yesterday", monday, DateRangePreset::yesterday, QDate(2025, 3, 2), QDate(2025, 3, 2));
        row("Sunday, today", sunday, DateRangePreset::today, QDate(2025, 3, 9), QDate(2025, 3, 9));
        // The month before January lies in the previous year.
        row("January, last month", QDateTime(QDate(2025, 1, 15), QTime(9, 0)), DateRangePreset::lastMonth,
            QDate(2024, 12, 1), QDate(2024, 12, 31));
        row("leap year, last month", QDateTime(QDate(2024, 3, 10), QTime(9, 0)), DateRangePreset::lastMonth,
            QDate(2024, 2, 1), QDate(2024, 2, 29));
        // Midnight on the 1st already belongs to the new month, so the range is that one day.
        row("the 1st, this month", QDateTime(QDate(2025, 4, 1), QTime(0, 0)), DateRangePreset::thisMonth,
            QDate(2025, 4, 1), QDate(2025, 4, 1));
        row("the 1st, yesterday", QDateTime(QDate(2025, 4, 1), QTime(0, 30)), DateRangePreset::yesterday,
            QDate(2025, 3, 31), QDate(2025, 3, 31));
        row("the 1st after the clocks went forward, last month", QDateTime(QDate(2025, 4, 1), QTime(0, 30)),
            DateRangePreset::lastMonth, QDate(2025, 3, 1), QDate(2025, 3, 31));
        // The week of the change of the clocks: 24 March to 30 March 2025.
        row("the week the clocks go forward", QDateTime(QDate(2025, 3, 30), QTime(23, 30)),
            DateRangePreset::thisWeek, QDate(2025, 3, 24), QDate(2025, 3, 30));
        // 30 March has 23 hours. Going back 24 hours from 00:30 on the 31st would land at 23:30 on
        // the 29th, a day too early.
        row("the day after the clocks go forward, yesterday", QDateTime(QDate(2025, 3, 31), QTime(0, 30)),
            DateRangePreset::yesterday, QDate(2025, 3, 30), QDate(2025, 3, 30));
        // 26 October has 25 hours. An end set 24 hours after its start would fall at 23:00 on the
        // same day, not at midnight of the 27th.
        row("the day after the clocks go back, yesterday", QDateTime(QDate(2025, 10, 27), QTime(0, 30)),
            DateRangePreset::yesterday, QDate(2025, 10, 26), QDate(2025, 10, 26));
        row("custom gives today", sunday, DateRangePreset::custom, QDate(2025, 3, 9), QDate(2025, 3, 9));
    }

    void presets() {
        QFETCH(QDateTime, now);
        QFETCH(int, preset);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const DateRange range = DateRangePresets::forPreset(static_cast<DateRangePreset>(preset), now);
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
        QCOMPARE(range.start(), first.startOfDay());
        // The end is the first moment after the last day, so a range for 9 March ends at the start
        // of 10 March.
        QCOMPARE(range.end(), last.addDays(1).startOfDay());
    }

    void menuInItsOrder() {
        QStringList texts;
        // The order comes from all() and the words from menuText, so this fails if either of them
        // changes.
        for (const DateRangePreset preset : DateRangePresets::all()) {
            texts << DateRangePresets::menuText(preset);
        }
        QCOMPARE(texts, (QStringList{"Today", "Yesterday", "This Week", "This Month", "Last Month",
                                     "Custom Range"}));
    }
};

// Dates need no widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(DateRangePresetsTest)
#include "date_range_presets_test.moc"
