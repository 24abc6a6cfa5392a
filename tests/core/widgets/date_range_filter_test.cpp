/*
 * Works the date-range control as a person would: a click on the field opens its menu, an entry is
 * triggered, and for the custom entry the calendar dialog is operated and closed. What the control
 * hands on arrives in a callback that fills handed and calls, which init clears before every test
 * and data row. The field's text is checked apart from these, because it follows setRange and not
 * the choice made. Cleanup closes the dialogs still open, so a test that stops halfway doesn't
 * disturb the next.
 */
#include "core/widgets/date_range_filter.h"
#include "core/widgets/date_range_picker_dialog.h"
#include "support/open_dialogs.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <optional>

// The date-range control: what its field shows, its menu of presets, and the custom range picked in
// the calendar or cancelled. The control hands ranges on and shows only what its caller gives it.
class DateRangeFilterTest : public QObject {
    Q_OBJECT

    std::optional<DateRange> handed;
    // Tells one hand-over from several, and none from one; handed alone would show just the latest
    // range.
    int calls = 0;

    // Gives the caller a control that is already shown, since the field has to be visible to take
    // a mouse click. The callback writes to this object's members, so the control must not outlive
    // it.
    std::unique_ptr<DateRangeFilter> makeFilter() {
        auto filter =
            std::make_unique<DateRangeFilter>(QStringLiteral("Date Range"), [this](DateRange range) {
                handed = range;
                ++calls;
            });
        filter->resize(320, 90);
        filter->show();
        return filter;
    }

    // Returns null if the field or the menu isn't found. The menu is looked up right after the
    // click, so the control has to create it during the click and must not block while it is open.
    QMenu* clickField(DateRangeFilter& filter) {
        auto* field = filter.findChild<QWidget*>(QStringLiteral("dateRangeField"));
        if (field == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(field, Qt::LeftButton);
        return filter.findChild<QMenu*>(QStringLiteral("dateRangeMenu"));
    }

private slots:
    void init() {
        handed.reset();
        calls = 0;
    }
    void cleanup() { closeOpenDialogs(); }

    void fieldShowsTheGivenRange() {
        auto filter = makeFilter();
        QCOMPARE(filter->text(), QStringLiteral("Select date range"));
        filter->setRange(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        // Day first, each part padded with zeros: 1 March 2025 becomes 01-03-2025.
        QCOMPARE(filter->text(), QStringLiteral("01-03-2025 - 31-03-2025"));
    }

    // The menu lists the six entries in order; a preset is handed on at once, and the field keeps
    // showing the caller's range until the caller sets another.
    void presetsAreHandedOn_data() {
        // The entry is the position in the menu, counted from 0, and the preset is the one
        // expected from it. Position 5, the custom range, has no row because it opens the picker
        // instead of handing a range on.
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("preset");
        QTest::newRow("today") << 0 << int(DateRangePreset::today);
        QTest::newRow("yesterday") << 1 << int(DateRangePreset::yesterday);
        QTest::newRow("this week") << 2 << int(DateRangePreset::thisWeek);
        QTest::newRow("this month") << 3 << int(DateRangePreset::thisMonth);
        QTest::newRow("last month") << 4 << int(DateRangePreset::lastMonth);
    }

    void presetsAreHandedOn() {
        QFETCH(int, entry);
        QFETCH(int, preset);
        auto filter = makeFilter();
        QMenu* menu = clickField(*filter);
        QVERIFY(menu != nullptr);
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            texts << action->text();
        }
        QCOMPARE(texts, (QStringList{"Today", "Yesterday", "This Week", "This Month", "Last Month",
                                     "Custom Range"}));
        menu->actions().at(entry)->trigger();
        QCOMPARE(calls, 1);
        // The expected range comes from forPreset itself, so this checks which preset is handed on
        // and not how its days are worked out.
        QCOMPARE(handed,
                 std::optional<DateRange>(DateRangePresets::forPreset(static_cast<DateRangePreset>(preset))));
        // Nobody called setRange, so the field still shows its prompt although a range was handed
        // on.
        QCOMPARE(filter->text(), QStringLiteral("Select date range"));
    }

    // A custom range of one day is that whole day; the picker opens on the range shown and keeps
    // to its first and last selectable days.
    void customRangeOfOneDay() {
        auto filter = makeFilter();
        filter->setRange(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9)));
        // Position 5 is "Custom Range", the last of the six entries. The picker is looked up right
        // after this, so the trigger has to return while the dialog is still open.
        clickField(*filter)->actions().at(5)->trigger();
        auto* picker = openDialog<DateRangePickerDialog>();
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->pickedRange(),
                 std::optional<DateRange>(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9))));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        // The first pick replaces the range the picker opened with: the result is 14 March alone,
        // not 1 to 14 March.
        picker->pickDay(QDate(2025, 3, 14));
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("dateRangePickerOk")),
                          Qt::LeftButton);
        QCOMPARE(calls, 1);
        QCOMPARE(handed, std::optional<DateRange>(DateRange::ofDays(QDate(2025, 3, 14), QDate(2025, 3, 14))));
        QCOMPARE(handed->start(), QDateTime(QDate(2025, 3, 14), QTime(0, 0)));
        // The end as shown is the last second of the last day, so a range of one day runs from
        // 00:00:00 to 23:59:59 on the same date.
        QCOMPARE(handed->shownEnd(), QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59)));
    }

    // Two days picked make the range between them; a day before the first starts again from it.
    void customRangeOfTwoDays_data() {
        QTest::addColumn<QList<QDate>>("clicks");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("forward") << QList<QDate>{QDate(2025, 3, 3), QDate(2025, 3, 12)} << QDate(2025, 3, 3)
                                 << QDate(2025, 3, 12);
        // 3 March lies before 12 March, so it doesn't close the range backwards but becomes a new
        // first day: the result is 3 to 3 March, not 3 to 12.
        QTest::newRow("back before the first")
            << QList<QDate>{QDate(2025, 3, 12), QDate(2025, 3, 3)} << QDate(2025, 3, 3) << QDate(2025, 3, 3);
        // The second click completes 3 to 12 March, so the third, on 1 April, finds nothing left
        // to extend and begins a range of its own.
        QTest::newRow("a third click starts anew")
            << QList<QDate>{QDate(2025, 3, 3), QDate(2025, 3, 12), QDate(2025, 4, 1)} << QDate(2025, 4, 1)
            << QDate(2025, 4, 1);
    }

    void customRangeOfTwoDays() {
        QFETCH(QList<QDate>, clicks);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        auto filter = makeFilter();
        clickField(*filter)->actions().at(5)->trigger();
        auto* picker = openDialog<DateRangePickerDialog>();
        QVERIFY(picker != nullptr);
        for (const QDate& day : clicks) {
            // Emitting the calendar's signal takes the same path as a click on a day, without
            // having to find the day's cell or turn the calendar to its month.
            emit picker->calendar()->clicked(day);
        }
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("dateRangePickerOk")),
                          Qt::LeftButton);
        QCOMPARE(handed, std::optional<DateRange>(DateRange::ofDays(first, last)));
    }

    // Cancelling the picker hands nothing on.
    void cancelLeavesTheRange() {
        auto filter = makeFilter();
        const DateRange shown = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9));
        filter->setRange(shown);
        clickField(*filter)->actions().at(5)->trigger();
        auto* picker = openDialog<DateRangePickerDialog>();
        QVERIFY(picker != nullptr);
        // A day is picked first, so that Cancel has something to discard; without it the test
        // would pass even if picks were handed on.
        picker->pickDay(QDate(2025, 5, 1));
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("dateRangePickerCancel")),
                          Qt::LeftButton);
        QCOMPARE(calls, 0);
        QCOMPARE(filter->text(), shown.text());
    }
};

QTEST_MAIN(DateRangeFilterTest)
#include "date_range_filter_test.moc"
