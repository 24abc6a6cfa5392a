#pragma once

#include <QList>
#include <QWidget>

// The cards of one section of the reports hub, flowing left to right and onto further lines: as many
// columns as fit cards of about 300 wide with gaps of 20 (one to four), the cards sharing the width.
class ReportCardGrid : public QWidget {
    Q_OBJECT
public:
    struct Columns {
        int count = 1;
        double cardWidth = 0;
    };
    // n = floor((w + 20) / 300) within 1 to 4; each card (w - gap (n - 1)) / n wide, the whole width
    // when n is 1. The gap is 20 design units, so the cards fill the width whatever the scale.
    static Columns columnsFor(double availableWidth, double gap = 20);

    explicit ReportCardGrid(QWidget* parent = nullptr);
    void addCard(QWidget* card);
    const QList<QWidget*>& cards() const { return _cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QList<QWidget*> _cards;
};
