/*
 * Draws one register cell at a time from the roles of the register model, with the column number
 * choosing between the name over its designation, the month figure and a day's status square.
 * Static helpers turn a status word into a letter and a colour, and a colour into a pale tint. The
 * heading row and the legend badges of the attendance screen draw with the same helpers, so a
 * change here shows there too. Sizes are read from DesignScale at each call and nothing is stored
 * between cells.
 */
#include "desktop_screens/dashboard_screen/attendance/attendance_cell_delegate.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_register_model.h"

#include <QPainter>

// An empty optional compares unequal to every word, so it needs no test of its own and falls
// through to the dot. The match is exact: "present" in lower case ends at the dot as well.
QString AttendanceCellDelegate::letterOf(const std::optional<QString>& status) {
    if (status == QLatin1String("Present")) {
        return QStringLiteral("P");
    }
    if (status == QLatin1String("Absent")) {
        return QStringLiteral("A");
    }
    if (status == QLatin1String("Leave")) {
        return QStringLiteral("L");
    }
    if (status == QLatin1String("Half")) {
        return QStringLiteral("H");
    }
    return QStringLiteral("·");
}

QColor AttendanceCellDelegate::colourOf(const std::optional<QString>& status) {
    if (status == QLatin1String("Present")) {
        return QColor(0x16, 0xA3, 0x4A);
    }
    if (status == QLatin1String("Absent")) {
        return QColor(0xDC, 0x26, 0x26);
    }
    if (status == QLatin1String("Leave")) {
        return QColor(0xCA, 0x8A, 0x04);
    }
    if (status == QLatin1String("Half")) {
        return QColor(0x25, 0x63, 0xEB);
    }
    return QColor(0x45, 0x5A, 0x64);
}

// Mixes with white into an opaque colour, so the result does not depend on what lies beneath. For
// the channel 22 at strength 0.14 it gives 255 - 32.62 + 0.5 = 222.88, cut to 222; the added half
// makes the cut round to the nearest value. Strength 1 leaves the colour as it is and 0 gives
// white.
QColor AttendanceCellDelegate::tint(const QColor& colour, double strength) {
    const auto mix = [strength](int channel) {
        return static_cast<int>(255 + (channel - 255) * strength + 0.5);
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

QSize AttendanceCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const DesignScale& scale = DesignScale::instance();
    return {scale.w(60), scale.h(60)};
}

void AttendanceCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    // The view paints its cells with one shared painter, so the pen, brush, font and hint set
    // below must not leak into the next cell. No branch returns before the restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    const int column = index.column();
    // Filled first, so that the line, the square and the letter are drawn over the tint.
    if (column >= AttendanceRegisterModel::firstDayColumn && column < AttendanceRegisterModel::mtdColumn &&
        index.data(AttendanceRegisterModel::IsTodayRole).toBool()) {
        painter->fillRect(cell, tint(accent(), 0.06));
    }
    painter->setPen(QPen(AppTheme::border(), 1));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    QFont font = option.font;
    if (column == AttendanceRegisterModel::staffColumn) {
        const QRect area = cell.adjusted(scale.w(16), scale.h(8), -scale.w(8), -scale.h(8));
        font.setWeight(QFont::Bold);
        font.setPixelSize(scale.font(14));
        painter->setFont(font);
        painter->setPen(AppTheme::text());
        // The text must be measured with the very font it is drawn in, or the ellipsis would come
        // too early or too late; the second line therefore makes new metrics after the font
        // changes.
        const QFontMetrics bold(font);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop,
                          bold.elidedText(index.data().toString(), Qt::ElideRight, area.width()));
        font.setWeight(QFont::Normal);
        font.setPixelSize(scale.font(12));
        painter->setFont(font);
        painter->setPen(AppTheme::textMuted());
        painter->drawText(
            area, Qt::AlignLeft | Qt::AlignBottom,
            QFontMetrics(font).elidedText(index.data(AttendanceRegisterModel::DesignationRole).toString(),
                                          Qt::ElideRight, area.width()));
    } else if (column == AttendanceRegisterModel::mtdColumn) {
        font.setWeight(QFont::Bold);
        font.setPixelSize(scale.font(15));
        painter->setFont(font);
        painter->setPen(AppTheme::text());
        painter->drawText(cell, Qt::AlignCenter, index.data().toString());
    } else {
        // An invalid value means an unmarked day, which gets no fill. A valid but unknown word
        // still gets the filled square, in grey, with the dot at letter size.
        const QVariant value = index.data(AttendanceRegisterModel::StatusRole);
        const std::optional<QString> status =
            value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        const QColor colour = colourOf(status);
        const int side = scale.r(38);
        // With a side of 38 the square starts 18.5 pixels from the centre and is 37 wide, so its
        // edges run through the middle of pixels and the thin outline stays sharp.
        const QRectF square(cell.center().x() - side / 2.0 + 0.5, cell.center().y() - side / 2.0 + 0.5,
                            side - 1, side - 1);
        const qreal radius = scale.r(9);
        if (status) {
            QColor outline = colour;
            outline.setAlphaF(0.5);
            painter->setPen(QPen(outline, 1.2));
            painter->setBrush(tint(colour, 0.14));
        } else {
            painter->setPen(QPen(AppTheme::primarySoft(), 1.2));
            painter->setBrush(Qt::NoBrush);
        }
        painter->drawRoundedRect(square, radius, radius);
        font.setWeight(QFont::Bold);
        // An unmarked day's dot is drawn larger than a letter.
        font.setPixelSize(status ? scale.font(16) : scale.font(26));
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(square, Qt::AlignCenter, letterOf(status));
    }
    painter->restore();
}
