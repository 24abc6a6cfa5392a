/*
 * Runs a modal calendar and reports the chosen day by callback. pick creates the dialog on the
 * heap and returns while it is still open; the result comes later through the accepted signal. OK
 * and the calendar's own activation both end in accept and so reach the callback, while Cancel
 * ends in reject and does not. styleCalendar touches no dialog state, so it can dress another
 * calendar too.
 */
#include "core/widgets/date_picker_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

DatePickerDialog::DatePickerDialog(QWidget* parent, QDate initial, QDate first, QDate last)
    : QDialog(parent)
    , _calendar(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("datePicker"));
    setWindowTitle(Lang::translate(QStringLiteral("Select date")));
    setModal(true);
    styleCalendar(_calendar, first, last);
    // The start day is brought into the range: with 1 to 31 March offered, 5 April becomes 31
    // March.
    _calendar->setSelectedDate(initial < first ? first : (initial > last ? last : initial));
    QTextCharFormat weekend;
    // The calendar paints weekends red by default; this gives them the ordinary text colour.
    weekend.setForeground(AppTheme::text());
    _calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    _calendar->setWeekdayTextFormat(Qt::Sunday, weekend);

    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    auto* confirm = new QPushButton(Lang::translate(QStringLiteral("OK")), this);
    confirm->setObjectName(QStringLiteral("datePickerOk"));
    confirm->setProperty("variant", "primary");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Activated comes from a double click or Enter on a day; a single click just moves the
    // selection.
    connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto* column = new QVBoxLayout(this);
    column->addWidget(_calendar);
    column->addLayout(buttons);
    // The scale is read once here, not bound, so a dialog already open keeps its sizes when the
    // main window is resized.
    const DesignScale& scale = DesignScale::instance();
    column->setContentsMargins(scale.w(16), scale.h(16), scale.w(16), scale.h(16));
    setMinimumSize(scale.w(380), scale.h(340));
}

QDate DatePickerDialog::selectedDate() const {
    return _calendar->selectedDate();
}

DatePickerDialog* DatePickerDialog::pick(QWidget* parent, QDate initial, QDate first, QDate last,
                                         std::function<void(QDate)> picked) {
    auto* dialog = new DatePickerDialog(parent, initial, first, last);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The day is read from the calendar when accepted fires, while the dialog still exists. An
    // empty callback is allowed.
    connect(dialog, &QDialog::accepted, dialog, [dialog, picked = std::move(picked)] {
        if (picked) {
            picked(dialog->selectedDate());
        }
    });
    dialog->open();
    // The pointer is good until the dialog closes, as it then deletes itself.
    return dialog;
}

void DatePickerDialog::styleCalendar(QCalendarWidget* calendar, QDate first, QDate last) {
    // Day and month names in English in both languages, as the dates themselves are written.
    calendar->setLocale(QLocale::c());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    // The first colour fills both places marked %1, so the navigation bar and the selected day
    // match.
    calendar->setStyleSheet(
        QStringLiteral(
            "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
            "QCalendarWidget QToolButton { color: #FFFFFF; background: transparent; font-weight: 700; }"
            "QCalendarWidget QAbstractItemView { background: %2; selection-background-color: %1;"
            " selection-color: #FFFFFF; }")
            .arg(AppTheme::primary().name(), AppTheme::surface().name()));
}
