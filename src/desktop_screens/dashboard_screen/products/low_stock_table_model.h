#pragma once

#include "core/widgets/list_table_model.h"
#include "models/product.h"

#include <QList>

// The rows of the low-stock table: check box, picture and name, category, SKU, quantity, alert level,
// the Low or Out badge and the edit action. A new list with the same products in the same order
// changes only the rows that differ; any other list replaces the rows.
class LowStockTableModel : public ListTableModel {
    Q_OBJECT
public:
    enum Column {
        CheckColumn,
        NameColumn,
        CategoryColumn,
        SkuColumn,
        QuantityColumn,
        AlertColumn,
        StatusColumn,
        ActionColumn,
        ColumnCount
    };

    explicit LowStockTableModel(QObject* parent = nullptr);

    void setProducts(const QList<Product>& products, bool editable);
    const Product& productAt(int row) const { return _products.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Product> _products;
    bool _editable = false;
};
