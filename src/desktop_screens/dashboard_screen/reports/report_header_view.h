#pragma once

#include <QHeaderView>

// The header row of a report's table: each column's label (bold, dark teal, cut with an ellipsis)
// followed by a small arrow, up or down in teal on the sorted column, two-way in grey on the others.
// A click on a column asks for its sort.
class ReportHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit ReportHeaderView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
