#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

// The base of the program's list models shown in a ListTableView: a first column of (empty) check
// boxes, a last column of the row's action icons, and the headings from one list of English titles
// (translated when asked). The cells that many lists share are built here once.
class ListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // titles: one English heading a column, the check-box column's empty.
    explicit ListTableModel(QList<const char*> titles, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    // The check-box icon over the first column, the last column's heading at the right.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cells many lists share, for models of their own too.
    // The empty check box of the first column.
    static QVariant checkCell(int role);
    // "Synced" with a tick or "Pending" with a warning sign; solid fills the badge with its colour.
    static QVariant syncCell(bool synced, int role, bool solid = false);
    // "Active" or "Inactive" in the colour given for each.
    static QVariant statusCell(bool active, int role, const QColor& activeColour, const QColor& inactiveColour,
                               bool solid = false);
    // The row's action icons and, when given, their tooltips.
    static QVariant actionsCell(int role, const QStringList& actions, const QStringList& tips = {});
    // The tooltip of each action icon, in its order: "View", "Ledger", "Edit", "Delete" (translated);
    // none for any other icon (a dash).
    static QStringList actionTips(const QStringList& actions);

protected:
    // Every cell of a row changed.
    void rowChanged(int row);
    // The action column of every row changed.
    void actionsChanged();

    // Takes new rows: when sameLayout holds and the rows keep their ids in the same order, only the
    // rows that differ (by sameRow) are changed; otherwise every row is replaced and takeExtras
    // (the model's own state beside the rows) runs inside the reset.
    template <typename Row, typename SameRow, typename TakeExtras>
    void takeRows(QList<Row>& rows, const QList<Row>& next, bool sameLayout, SameRow sameRow,
                  TakeExtras takeExtras) {
        bool sameRows = sameLayout && next.size() == rows.size();
        for (qsizetype i = 0; sameRows && i < next.size(); ++i) {
            sameRows = next.at(i).id == rows.at(i).id;
        }
        if (!sameRows) {
            beginResetModel();
            rows = next;
            takeExtras();
            endResetModel();
            return;
        }
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (!sameRow(next.at(i), rows.at(i))) {
                rows[i] = next.at(i);
                rowChanged(int(i));
            }
        }
    }

private:
    QList<const char*> _titles;
};
