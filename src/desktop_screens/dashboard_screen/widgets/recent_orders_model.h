#pragma once

#include "models/order.h"

#include <QAbstractTableModel>
#include <QList>

// The newest orders of a dashboard as a table: "#", the customer (with "Order: " and the number
// under the name), the payment (with "#" and the local id under it), the sale's state ("Success"
// when completed, else "Pending"), the sync state, the amount (MoneyText) and, on the
// sales dashboard, the reprint action. Its fixed texts are translated when it is made so.
class RecentOrdersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        numberColumn,
        customerColumn,
        paymentColumn,
        statusColumn,
        syncColumn,
        amountColumn,
        actionColumn
    };
    // The line under a cell's text (customer and payment).
    static constexpr int detailRole = Qt::UserRole + 1;

    RecentOrdersModel(bool translated, bool withAction, QObject* parent = nullptr);

    void setOrders(const QList<Order>& orders);
    const Order& orderAt(int row) const { return _orders.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString shown(const char* text) const;

    bool _translated;
    bool _withAction;
    QList<Order> _orders;
};
