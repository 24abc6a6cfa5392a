#pragma once

#include "models/product.h"

#include <QAbstractTableModel>
#include <QPointer>

class ProductProvider;

// The products screen's table over the catalogue's view: check mark, SKU, name (with its
// thumbnail), category, brand, sale price, quantity, sync state and the row's actions. It holds no
// copy of the products: it reads the view of the holder and follows it row by row (an edit changes
// one row, a delete removes one) or as a whole (a load, a filter).
class ProductTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        checkColumn,
        skuColumn,
        nameColumn,
        categoryColumn,
        brandColumn,
        priceColumn,
        quantityColumn,
        syncColumn,
        actionColumn,
        columnCount_
    };
    // Whether the product is on the server (a bool), in every column.
    static constexpr int syncedRole = Qt::UserRole + 1;
    // The product's picture path (text, empty when none), in the name column.
    static constexpr int imagePathRole = Qt::UserRole + 2;

    explicit ProductTableModel(ProductProvider* products, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The product of a row; the caller checks the row.
    const Product& productAt(int row) const;

private:
    QPointer<ProductProvider> _products;
};
