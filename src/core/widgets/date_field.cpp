/*
 * Makes a line edit act as a button: typing is off, and a left press or the icon's action opens
 * the picker, whose chosen day returns through setDate as text. No QDate is stored, so the text is
 * the sole record of the day.
 */
#include "core/widgets/date_field.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/date_picker_dialog.h"

#include <QAction>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>

DateField::DateField(const QString& hint, const QString& pattern, QDate first, std::function<QDate()> last,
                     QWidget* parent)
    : QLineEdit(parent)
    , _pattern(pattern)
    , _first(first)
    , _last(std::move(last)) {
    setReadOnly(true);
    setPlaceholderText(hint);
    setCursor(Qt::PointingHandCursor);
    QAction* icon = addAction(AppIcons::icon(QStringLiteral("calendar"), AppTheme::textMuted()),
                              QLineEdit::TrailingPosition);
    connect(icon, &QAction::triggered, this, &DateField::openPicker);
}

void DateField::setDate(QDate day) {
    setText(day.isValid() ? QLocale::c().toString(day, _pattern) : QString());
}

void DateField::openPicker() {
    // Asked again at each opening; an empty function falls back to today.
    const QDate last = _last ? _last() : QDate::currentDate();
    DatePickerDialog::pick(window(), QDate::currentDate(), _first, last,
                           [self = QPointer<DateField>(this)](QDate day) {
                               // The picker belongs to the window, so the field may be destroyed
                               // while it is open; the pointer is then null.
                               if (self) {
                                   self->setDate(day);
                               }
                           });
}

void DateField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        openPicker();
    }
}
