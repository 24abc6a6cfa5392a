#pragma once

#include "providers/order_history_provider.h"

#include <QAbstractListModel>

// The sales history's rows as the list shows them: the orders the history holder holds, the next
// page read from it as the list scrolls.
class OrderHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit OrderHistoryModel(OrderHistoryProvider* history, QObject* parent = nullptr);

    const OrderHistoryProvider::Row& orderAt(int row) const { return _history->orders().at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    OrderHistoryProvider* _history;
};
