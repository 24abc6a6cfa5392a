#pragma once

#include <QList>
#include <QTableView>

class ListCellDelegate;

// The table of the program's lists: rows of one fixed height painted by ListCellDelegate (no widget
// per row, so a list of 100,000 rows scrolls as one of ten), no grid, no selection. Columns share the
// width by weight; a column of weight 0 keeps a fixed width (its minimum when that is more). A
// weighted column with a minimum width never gets less (while the table is wide enough for every
// minimum): the others share the rest.
class ListTableView : public QTableView {
    Q_OBJECT
public:
    struct Column {
        double weight = 1;
        int fixedWidth = 0;   // design units, for a column of weight 0
        int minimumWidth = 0; // pixels
    };

    explicit ListTableView(QWidget* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    ListCellDelegate* cellDelegate() const { return _delegate; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void spreadColumns();

    ListCellDelegate* _delegate;
    QList<Column> _columns;
};
