#pragma once

#include "models/product.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class ProductProvider;

// The products screen's table over the catalogue's view: check mark, SKU, name (with its
// thumbnail), category, brand, sale price, quantity, sync badge and the row's actions, told to
// ListCellDelegate through the ListCell roles. It holds no copy of the products: it reads the view
// of the holder and follows it row by row (an edit changes one row, a delete removes one) or as a
// whole (a load, a filter).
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
    // The names of the row's actions (their icons), as ListCellDelegate reports a click.
    static const QString restockAction;
    static const QString editAction;
    static const QString deleteAction;

    explicit ProductTableModel(ProductProvider* products, QObject* parent = nullptr);

    // Restock always; edit and delete as allowed; a dash after restock when neither is.
    void setPermissions(bool canEdit, bool canDelete);
    const QStringList& actions() const { return _actions; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The product of a row; the caller checks the row.
    const Product& productAt(int row) const;

private:
    QPointer<ProductProvider> _products;
    QStringList _actions;
};
