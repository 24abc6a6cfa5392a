#pragma once

#include <QAbstractListModel>

class MarkedProducts;
class PosProvider;

// The till's product grid: one row per product the till's filter shows, read from the till state
// when painted. A new filter resets the rows; a product read again after a sale changes its row only.
// The cards are painted by PosProductCardDelegate, which reads a picture only when its card is shown.
class PosProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int productIdRole = Qt::UserRole + 1;
    static constexpr int stockRole = Qt::UserRole + 2;
    // The sale price as MoneyText writes it.
    static constexpr int priceTextRole = Qt::UserRole + 3;
    // The product's picture file, empty when it has none.
    static constexpr int imagePathRole = Qt::UserRole + 4;
    // Whether the product is in the marked set (added by a click since the cart was last empty).
    static constexpr int markedRole = Qt::UserRole + 5;

    explicit PosProductGridModel(PosProvider& pos, QObject* parent = nullptr);

    // The set whose products show as marked; none marks nothing.
    void setMarkedProducts(const MarkedProducts* marked);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    PosProvider& _pos;
    const MarkedProducts* _marked = nullptr;
};
