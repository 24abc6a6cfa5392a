/*
 * Shows a date range and reports the user's choice of another without adopting it. A press on the
 * field opens the menu, its entry calls choose, and choose either works out the preset's days or
 * asks the range picker; both ways end in _onChanged. The field changes when the caller answers
 * with setRange, which stores the range and redraws through showText. The complete text stays in
 * _fullText, because the label may hold a shortened copy.
 */
#include "core/widgets/date_range_filter.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/date_range_picker_dialog.h"
#include "core/widgets/design_scale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

DateRangeFilter::DateRangeFilter(const QString& caption, std::function<void(DateRange)> onChanged,
                                 QWidget* parent)
    : QWidget(parent)
    , _onChanged(std::move(onChanged))
    , _field(new QFrame(this))
    , _text(new QLabel) {
    setObjectName(QStringLiteral("dateRangeFilter"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(Lang::translate(caption), this);
    title->setObjectName(QStringLiteral("dateRangeCaption"));
    title->setProperty("role", "fieldLabel");
    column->addWidget(title);

    _field->setObjectName(QStringLiteral("dateRangeField"));
    _field->setCursor(Qt::PointingHandCursor);
    // A control: a click on it takes the focus as a button's does.
    _field->setFocusPolicy(Qt::ClickFocus);
    _field->setToolTip(Lang::translate(QStringLiteral("Choose date range")));
    _field->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(_field);
    auto* calendar = new QLabel(_field);
    auto* arrow = new QLabel(_field);
    _text->setParent(_field);
    _text->setObjectName(QStringLiteral("dateRangeText"));
    _text->setTextFormat(Qt::PlainText);
    // With this minimum and the Ignored policy the label can become narrower than its text;
    // otherwise the text's own width would keep the control wide and there would be no shortening.
    _text->setMinimumWidth(1);
    _text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(calendar);
    row->addWidget(_text, 1);
    row->addWidget(arrow);
    column->addWidget(_field);

    // The sizes are applied at once, before the first show, and again at each scale change. The
    // style sheet is rebuilt whole, since its corner radius depends on the scale.
    DesignScale::bind(this, [this, column, row, calendar, arrow](const DesignScale& scale) {
        column->setSpacing(scale.h(6));
        row->setContentsMargins(scale.w(12), 0, scale.w(10), 0);
        row->setSpacing(scale.w(8));
        _field->setFixedHeight(scale.h(48));
        _field->setStyleSheet(QStringLiteral("QFrame#dateRangeField { background: %1; border: 1px solid %2;"
                                             " border-radius: %3px; }")
                                  .arg(AppTheme::surface().name(), AppTheme::primarySoft().name())
                                  .arg(scale.r(10)));
        calendar->setPixmap(AppIcons::pixmap(QStringLiteral("calendar"), AppTheme::primary(), scale.r(18)));
        arrow->setPixmap(
            AppIcons::pixmap(QStringLiteral("chevron_down"), AppTheme::textMuted(), scale.r(16)));
    });
    showText();
}

void DateRangeFilter::setRange(const std::optional<DateRange>& range) {
    _range = range;
    showText();
}

QString DateRangeFilter::text() const {
    return _fullText;
}

void DateRangeFilter::showText() {
    _fullText = _range ? _range->text() : Lang::translate(QStringLiteral("Select date range"));
    // The width is taken as at least 1, so a label with no room yet still gives a valid limit.
    _text->setText(_text->fontMetrics().elidedText(_fullText, Qt::ElideRight, std::max(1, _text->width())));
}

void DateRangeFilter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A shortened text fits one width, so it is cut anew from _fullText; widening the control
    // brings the dropped characters back.
    showText();
}

QMenu* DateRangeFilter::openMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dateRangeMenu"));
    // The menu deletes itself on closing, so the pointer returned must not be kept beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DateRangePreset preset : DateRangePresets::all()) {
        QAction* action =
            menu->addAction(AppIcons::icon(DateRangePresets::iconName(preset), AppTheme::primary()),
                            Lang::translate(DateRangePresets::menuText(preset)));
        connect(action, &QAction::triggered, this, [this, preset] { choose(preset); });
    }
    // The field's bottom left corner in screen coordinates, as popup expects. The call does not
    // wait for a choice.
    menu->popup(_field->mapToGlobal(QPoint(0, _field->height())));
    return menu;
}

void DateRangeFilter::choose(DateRangePreset preset) {
    // A preset is reported at once; custom has no days of its own and has to wait for the picker.
    if (preset != DateRangePreset::custom) {
        if (_onChanged) {
            _onChanged(DateRangePresets::forPreset(preset));
        }
        return;
    }
    // The picker's parent is the window, so it can outlive this control; the guarded pointer then
    // drops the pick.
    QPointer<DateRangeFilter> self(this);
    DateRangePickerDialog::pick(window(), _range, [self](DateRange picked) {
        if (self && self->_onChanged) {
            self->_onChanged(picked);
        }
    });
}

void DateRangeFilter::mousePressEvent(QMouseEvent* event) {
    // The labels and the frame let presses through to this widget, so the position is tested
    // against the field; a press on the caption goes to the base class.
    if (event->button() == Qt::LeftButton && _field->geometry().contains(event->position().toPoint())) {
        openMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}
