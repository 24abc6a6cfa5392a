#pragma once

#include "core/values/date_range.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;

// The custom range of the reports: "Select report date range" above a calendar of the days from
// 1 January 2020 to 1 January 2100 in the program's colours. The first click picks the first day,
// the second the last (a day before the first starts again from it); the chosen days are shaded.
// "Cancel" or closing changes nothing; "OK" hands the whole days on.
class DateRangePickerDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QDate firstDay = QDate(2020, 1, 1);
    static inline const QDate lastDay = QDate(2100, 1, 1);

    DateRangePickerDialog(QWidget* parent, const std::optional<DateRange>& initial);

    QCalendarWidget* calendar() const { return _calendar; }
    // The days picked so far; a first day alone is a range of that day.
    std::optional<DateRange> pickedRange() const;
    // A click on a day, as the calendar gives it.
    void pickDay(QDate day);

    // Opens the picker over the parent without blocking; picked runs with the chosen range, and not at
    // all when the picker is closed without one. The dialog deletes itself when it closes.
    static DateRangePickerDialog* pick(QWidget* parent, const std::optional<DateRange>& initial,
                                       std::function<void(DateRange)> picked);

private:
    void showPicked();

    QCalendarWidget* _calendar;
    QLabel* _summary;
    QDate _first;
    QDate _last;
};
