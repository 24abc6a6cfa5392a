#pragma once

#include <QAbstractTableModel>

class PosProvider;

// The lines of the till's cart: item, quantity (editable), price and line total.
class PosCartModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { itemColumn, quantityColumn, priceColumn, totalColumn, columnCount_ };

    explicit PosCartModel(PosProvider& pos, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    PosProvider& _pos;
};
