#pragma once

#include <QList>
#include <QTableView>
#include <functional>
#include <utility>

// The table of a management list: rows without selection, editing, grid or row numbers, a row's
// text on one line, and columns kept at relative widths: the fixed columns take their width, the
// weighted ones share what is left in proportion to their weights whenever the table is resized.
class ListTableView : public QTableView {
    Q_OBJECT
public:
    using Fixed = std::pair<int, std::function<int()>>;

    explicit ListTableView(QWidget* parent = nullptr);

    void setColumnWidths(QList<std::pair<int, double>> weights, QList<Fixed> fixed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidths();

    QList<std::pair<int, double>> _weights;
    QList<Fixed> _fixed;
};
