/*
 * Collects a range from clicks on one calendar. Its state is _first and _last: both unset, the
 * first alone, or both set. pickDay moves between these states, and showPicked then redraws the
 * shading and the summary from pickedRange. OK and the callback read pickedRange as well, so the
 * display and the result come from the same days.
 */
#include "core/widgets/date_range_picker_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/design_scale.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

DateRangePickerDialog::DateRangePickerDialog(QWidget* parent, const std::optional<DateRange>& initial)
    : QDialog(parent)
    , _calendar(new QCalendarWidget(this))
    , _summary(new QLabel(this)) {
    setObjectName(QStringLiteral("dateRangePicker"));
    setWindowTitle(Lang::translate(QStringLiteral("Custom Range")));
    setModal(true);
    auto* help = new QLabel(Lang::translate(QStringLiteral("Select report date range")), this);
    help->setProperty("role", "fieldLabel");
    _summary->setObjectName(QStringLiteral("dateRangePickerSummary"));
    _summary->setProperty("role", "muted");
    _summary->setTextFormat(Qt::PlainText);
    DatePickerDialog::styleCalendar(_calendar, firstDay, lastDay);
    // Without a valid initial range both days stay unset and the summary shows the prompt.
    // Clamping moves outlying days to the nearest limit: a range wholly in 2019 becomes the single
    // day 1 January 2020.
    if (initial && initial->isValid()) {
        _first = std::clamp(initial->first, firstDay, lastDay);
        _last = std::clamp(initial->last, firstDay, lastDay);
        // Selecting the last day also turns the calendar to its month, so the end of the range is
        // in view.
        _calendar->setSelectedDate(_last);
    }
    connect(_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::pickDay);

    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("dateRangePickerCancel"));
    auto* confirm = new QPushButton(Lang::translate(QStringLiteral("OK")), this);
    confirm->setObjectName(QStringLiteral("dateRangePickerOk"));
    confirm->setProperty("variant", "primary");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // While no day is picked OK does nothing and the dialog stays open.
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (pickedRange()) {
            accept();
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto* column = new QVBoxLayout(this);
    column->addWidget(help);
    column->addWidget(_summary);
    column->addWidget(_calendar);
    column->addLayout(buttons);
    const DesignScale& scale = DesignScale::instance();
    column->setContentsMargins(scale.w(16), scale.h(16), scale.w(16), scale.h(16));
    setMinimumSize(scale.w(400), scale.h(400));
    showPicked();
}

std::optional<DateRange> DateRangePickerDialog::pickedRange() const {
    if (!_first.isValid()) {
        return std::nullopt;
    }
    // A first day alone serves as both ends, so one click on 5 March followed by OK gives 5 March
    // to 5 March.
    return DateRange::ofDays(_first, _last.isValid() ? _last : _first);
}

// Clicks on the 10th and the 15th give 10 to 15; a third on the 12th starts again from the 12th,
// and one on the 8th then moves the start to the 8th. A second click on the first day completes a
// range of one day.
void DateRangePickerDialog::pickDay(QDate day) {
    if (!day.isValid()) {
        return;
    }
    // A new range starts with a click when one is complete, or on a day before the first.
    if (!_first.isValid() || _last.isValid() || day < _first) {
        _first = day;
        _last = QDate();
    } else {
        _last = day;
    }
    showPicked();
}

void DateRangePickerDialog::showPicked() {
    // A null date clears the formats of all days; without this the shading of the former range
    // would stay beside the new one.
    _calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const std::optional<DateRange> range = pickedRange();
    if (!range) {
        _summary->setText(Lang::translate(QStringLiteral("Select date range")));
        return;
    }
    QTextCharFormat shaded;
    shaded.setBackground(AppTheme::primarySoft());
    shaded.setForeground(AppTheme::text());
    // Formats are set day by day, so 10 to 15 March takes six calls and a range of years takes
    // many more.
    for (QDate day = range->first; day <= range->last && day <= lastDay; day = day.addDays(1)) {
        _calendar->setDateTextFormat(day, shaded);
    }
    _summary->setText(range->text());
}

DateRangePickerDialog* DateRangePickerDialog::pick(QWidget* parent, const std::optional<DateRange>& initial,
                                                   std::function<void(DateRange)> picked) {
    auto* dialog = new DateRangePickerDialog(parent, initial);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, dialog, [dialog, picked = std::move(picked)] {
        // The range is tested again because accept can also be called without the OK button's
        // check, and an empty range must not be dereferenced.
        if (picked && dialog->pickedRange()) {
            picked(*dialog->pickedRange());
        }
    });
    dialog->open();
    return dialog;
}
