#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <utility>

class QTableView;

// Keeps a table's columns at relative widths: the fixed columns take their width, the weighted ones
// share what is left in proportion to their weights, every time the table is resized.
class WeightedColumns : public QObject {
    Q_OBJECT
public:
    using Fixed = std::pair<int, std::function<int()>>;

    WeightedColumns(QTableView* table, QList<std::pair<int, double>> weights, QList<Fixed> fixed);

    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* _table;
    QList<std::pair<int, double>> _weights;
    QList<Fixed> _fixed;
};
