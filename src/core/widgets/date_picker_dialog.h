#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class QCalendarWidget;

// The date picker of the forms: a calendar in the program's colours that offers only the days from
// first to last, starting on the initial day, with "Cancel" and "OK". A double click on a day picks
// it too. Closing it without a pick changes nothing.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QWidget* parent, QDate initial, QDate first, QDate last);

    QCalendarWidget* calendar() const { return _calendar; }
    QDate selectedDate() const;

    // The program's calendar: English names, weeks from Monday, the days from first to last, its colours.
    static void styleCalendar(QCalendarWidget* calendar, QDate first, QDate last);

    // Opens the picker over the parent without blocking; picked runs with the chosen day, and not
    // at all when the picker is closed without one. The dialog deletes itself when it closes.
    static DatePickerDialog* pick(QWidget* parent, QDate initial, QDate first, QDate last,
                                  std::function<void(QDate)> picked);

private:
    QCalendarWidget* _calendar;
};
