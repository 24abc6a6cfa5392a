/*
 * Paints each heading section itself from what the register model's headerData answers, instead of
 * letting QHeaderView draw it. The day text arrives as two lines in one string and is split here,
 * while the today role decides the tint, the accent colour and the extra third line. The tint and
 * accent come from the cell delegate, so today's heading and the cells under it form one band.
 */
#include "desktop_screens/dashboard_screen/attendance/attendance_register_header.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_cell_delegate.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_register_model.h"

#include <QPainter>

AttendanceRegisterHeader::AttendanceRegisterHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

// Keeps the width of the base class and replaces the height, which has to hold the three lines of
// today's section.
QSize AttendanceRegisterHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(DesignScale::instance().h(70));
    return size;
}

void AttendanceRegisterHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (model() == nullptr) {
        return;
    }
    const DesignScale& scale = DesignScale::instance();
    painter->save();
    painter->fillRect(rect, AppTheme::background());
    const bool today =
        model()->headerData(logicalIndex, Qt::Horizontal, AttendanceRegisterModel::IsTodayRole).toBool();
    if (today) {
        painter->fillRect(rect, AttendanceCellDelegate::tint(AttendanceCellDelegate::accent(), 0.06));
    }
    painter->setPen(AppTheme::border());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    QFont font = painter->font();
    font.setPixelSize(scale.font(11));
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    painter->setFont(font);
    const QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    if (logicalIndex == AttendanceRegisterModel::staffColumn) {
        painter->setPen(AppTheme::textMuted());
        painter->drawText(rect.adjusted(scale.w(16), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    } else if (logicalIndex == AttendanceRegisterModel::mtdColumn) {
        painter->setPen(AppTheme::textMuted());
        painter->drawText(rect, Qt::AlignCenter, text);
    } else {
        // The model joins weekday and day number with a line break, as in "MON\n5". Reading the
        // parts with value gives an empty string for a missing line, where at would need it to
        // exist.
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QFontMetrics metrics(font);
        const int lineHeight = metrics.height();
        // The whole block is centred, not its first line. With a line height of 14 and a gap of 2
        // an ordinary day takes 30 and starts 15 above the centre; today takes 44 and starts 22
        // above it.
        const int total = lineHeight * (today ? 3 : 2) + scale.h(2);
        int top = rect.center().y() - total / 2;
        painter->setPen(AppTheme::textMuted());
        painter->drawText(QRect(rect.left(), top, rect.width(), lineHeight), Qt::AlignCenter, lines.value(0));
        top += lineHeight;
        QFont number = font;
        number.setPixelSize(scale.font(14));
        painter->setFont(number);
        painter->setPen(today ? AttendanceCellDelegate::accent() : AppTheme::text());
        painter->drawText(QRect(rect.left(), top, rect.width(), lineHeight + scale.h(2)), Qt::AlignCenter,
                          lines.value(1));
        top += lineHeight + scale.h(2);
        if (today) {
            // Goes back to the small font, since the day number was drawn with the larger one.
            painter->setFont(font);
            painter->setPen(AttendanceCellDelegate::accent());
            painter->drawText(QRect(rect.left(), top, rect.width(), lineHeight), Qt::AlignCenter,
                              Lang::translate(QStringLiteral("TODAY")));
        }
    }
    painter->restore();
}
