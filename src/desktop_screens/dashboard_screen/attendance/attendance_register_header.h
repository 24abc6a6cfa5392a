#pragma once

#include <QHeaderView>

// The heading row of the staff register on a light tint: "STAFF", each day as its weekday over its
// day of the month (with "TODAY" in the accent colour under today's), and "MTD".
class AttendanceRegisterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit AttendanceRegisterHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
