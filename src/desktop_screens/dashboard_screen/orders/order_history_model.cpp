/*
 * Presents the orders kept by the history holder to a list view and stores none itself: counts and
 * order numbers are read from the holder on demand, while its reset and append signals become
 * model notifications. When the view wants more rows it asks canFetchMore, and fetchMore passes
 * the request on.
 */
#include "desktop_screens/dashboard_screen/orders/order_history_model.h"

OrderHistoryModel::OrderHistoryModel(OrderHistoryProvider* history, QObject* parent)
    : QAbstractListModel(parent)
    , _history(history) {
    connect(_history, &OrderHistoryProvider::ordersReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(_history, &OrderHistoryProvider::ordersAppended, this, [this](int first, int count) {
        // The last row is inclusive: 20 orders from row 40 fill rows 40 to 59.
        beginInsertRows({}, first, first + count - 1);
        endInsertRows();
    });
}

int OrderHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_history->orders().size());
}

QVariant OrderHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _history->orders().size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return _history->orders().at(index.row()).orderNumber;
    }
    return {};
}

bool OrderHistoryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !_history->atEnd();
}

void OrderHistoryModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) {
        _history->fetchMore();
    }
}
