/*
 * Lays out cards of equal size in a grid without a Qt layout. Adding a card or resizing runs
 * place, which takes the column count and card width from columnsFor and then sets the minimum
 * height to what heightForWidth gives, so that all rows fit.
 */
#include "desktop_screens/dashboard_screen/reports/report_card_grid.h"

#include "core/widgets/design_scale.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr double hubCardGap = 20;
constexpr double hubCardReach = 300;
constexpr double hubCardHeight = 150;

} // namespace

ReportCardGrid::Columns ReportCardGrid::columnsFor(double availableWidth, double gap) {
    // For a width of 1000 and a gap of 20, floor(1020 / 300) gives 3 columns of (1000 - 40) / 3 =
    // 320. At 250 the quotient is 0, and the clamp makes it one column.
    const int count =
        std::clamp(static_cast<int>(std::floor((availableWidth + hubCardGap) / hubCardReach)), 1, 4);
    const double width = count == 1 ? availableWidth : (availableWidth - gap * (count - 1)) / count;
    return {count, width};
}

ReportCardGrid::ReportCardGrid(QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReportCardGrid::addCard(QWidget* card) {
    if (card->parentWidget() != this) {
        card->setParent(this);
    }
    _cards.append(card);
    place();
}

int ReportCardGrid::heightForWidth(int width) const {
    if (_cards.isEmpty()) {
        return 0;
    }
    const DesignScale& scale = DesignScale::instance();
    const Columns columns = columnsFor(width, scale.w(hubCardGap));
    // Rounds up, so a partly filled last row counts: 5 cards in 3 columns give (5 + 2) / 3 = 2
    // rows.
    const int rows = static_cast<int>((_cards.size() + columns.count - 1) / columns.count);
    return rows * scale.h(hubCardHeight) + (rows - 1) * scale.h(hubCardGap);
}

QSize ReportCardGrid::sizeHint() const {
    return {width(), heightForWidth(width())};
}

void ReportCardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ReportCardGrid::place() {
    const DesignScale& scale = DesignScale::instance();
    const double gapX = scale.w(hubCardGap);
    const Columns columns = columnsFor(width(), gapX);
    const int height = scale.h(hubCardHeight);
    const int gapY = scale.h(hubCardGap);
    for (qsizetype i = 0; i < _cards.size(); ++i) {
        const int column = static_cast<int>(i % columns.count);
        const int row = static_cast<int>(i / columns.count);
        const double left = column * (columns.cardWidth + gapX);
        _cards.at(i)->setGeometry(static_cast<int>(std::floor(left)), row * (height + gapY),
                                  static_cast<int>(std::floor(columns.cardWidth)), height);
        // A child added to a parent that is already visible stays hidden until it is shown.
        _cards.at(i)->show();
    }
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) {
        setMinimumHeight(needed);
    }
}
