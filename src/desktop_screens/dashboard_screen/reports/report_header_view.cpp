/*
 * Paints the report table's header sections itself, with a bold label and a sort arrow right after
 * it. The label and the sort state both come from the model's headerData, so the view keeps no
 * sort state of its own. Sections are clickable but have a fixed size, so the user cannot drag
 * their widths.
 */
#include "desktop_screens/dashboard_screen/reports/report_header_view.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/reports/report_table_model.h"

#include <QPainter>

namespace {
const QColor reportHeaderGround(0xE0, 0xF7, 0xFA);
const QColor reportHeaderInk(0x00, 0x60, 0x64);
const QColor reportSortedArrow(0x00, 0xAC, 0xC1);
const QColor reportUnsortedArrow(0x45, 0x5A, 0x64);
} // namespace

ReportHeaderView::ReportHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("reportHeader"));
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ReportHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // A header can be painted before a model is set, and the calls below need one.
    if (!rect.isValid() || model() == nullptr) {
        return;
    }
    painter->save();
    painter->fillRect(rect, reportHeaderGround);
    const DesignScale& scale = DesignScale::instance();
    const int padding = scale.w(12);
    const int arrow = scale.r(14);
    QFont font = this->font();
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(reportHeaderInk);
    const QString label = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const QFontMetrics metrics(font);
    // Measured for the bold font set above. With unscaled sizes, a section 200 wide leaves 200 -
    // 24 - 14 - 6 = 156 for the label; a very narrow one leaves 0 instead of a negative width.
    const int room = std::max(0, rect.width() - 2 * padding - arrow - scale.w(6));
    const QString shown = metrics.elidedText(label, Qt::ElideRight, room);
    // Only as wide as the text shown, because the arrow is placed from this rectangle's right
    // edge.
    const QRect textRect(rect.left() + padding, rect.top(), metrics.horizontalAdvance(shown), rect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    const int sort = model()->headerData(logicalIndex, Qt::Horizontal, ReportTableModel::SortRole).toInt();
    const QString icon = sort == ReportTableModel::SortUp     ? QStringLiteral("arrow_up")
                         : sort == ReportTableModel::SortDown ? QStringLiteral("arrow_down")
                                                              : QStringLiteral("unfold");
    const QColor colour = sort == ReportTableModel::SortNone ? reportUnsortedArrow : reportSortedArrow;
    painter->drawPixmap(textRect.right() + scale.w(6), rect.center().y() - arrow / 2,
                        AppIcons::pixmap(icon, colour, arrow));
    painter->restore();
}
