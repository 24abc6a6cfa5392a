#pragma once

#include "core/values/date_range.h"
#include "core/widgets/date_range_presets.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;

// The date-range control of the reports: a caption above a field showing the range ("01-03-2025 -
// 31-03-2025", or "Select date range"), with a calendar icon and a down arrow. A click opens the
// menu of presets; "Custom Range" opens the range picker. Every range chosen goes to the callback;
// the control keeps none of its own: the caller shows the range it decides with setRange.
class DateRangeFilter : public QWidget {
    Q_OBJECT
public:
    // The caption is given in English and shown translated.
    DateRangeFilter(const QString& caption, std::function<void(DateRange)> onChanged,
                    QWidget* parent = nullptr);

    void setRange(const std::optional<DateRange>& range);
    const std::optional<DateRange>& range() const { return _range; }
    // The field's text as shown.
    QString text() const;

    // Opens the menu under the field, as a click does; answers it (for the tests).
    QMenu* openMenu();
    // What choosing a menu entry does.
    void choose(DateRangePreset preset);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText();

    std::function<void(DateRange)> _onChanged;
    std::optional<DateRange> _range;
    QWidget* _field;
    QLabel* _text;
    QString _fullText;
};
