#pragma once

#include "models/purchase_item.h"

#include <QAbstractTableModel>
#include <QList>

// The lines of the purchase being entered: product, quantity, purchase price, tax and total (amounts
// with two decimals), and a last column for the delete icon.
class PurchaseLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { product, quantity, price, tax, total, remove, columnTotal };

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<PurchaseItem>& lines);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<PurchaseItem> _lines;
};
