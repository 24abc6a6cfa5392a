#pragma once

#include <QWidget>

class QGridLayout;

// A heading row with chips: the chips stand at the right of the heading while both fit on one line,
// else on a line of their own under it, still at the right (longer translations). The choice is made
// again whenever the row's width or what its parts need changes (a chip's count grows, say).
class ChipHeaderRow : public QWidget {
public:
    ChipHeaderRow(QWidget* heading, QWidget* chips, QWidget* parent = nullptr);

    bool isWrapped() const { return _wrapped; }
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _arrange(int width);

    QGridLayout* _grid;
    QWidget* _heading;
    QWidget* _chips;
    bool _wrapped = false;
};
