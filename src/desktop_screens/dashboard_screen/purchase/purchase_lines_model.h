#pragma once

#include "models/purchase_item.h"

#include <QAbstractTableModel>
#include <QList>

// The lines of the purchase being entered: product, quantity, purchase price, tax and total (amounts
// with two decimals), and a last column for the delete icon. The quantity cell can be edited: what is
// typed there is handed on as quantityEdited, and the line changes only when its owner sets it.
class PurchaseLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { product, quantity, price, tax, total, remove, columnTotal };

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<PurchaseItem>& lines);
    // One line changed: its row is redrawn.
    void setLine(int row, const PurchaseItem& line);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void quantityEdited(int row, const QString& typed);

private:
    QList<PurchaseItem> _lines;
};
