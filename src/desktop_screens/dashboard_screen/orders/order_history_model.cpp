#include "desktop_screens/dashboard_screen/orders/order_history_model.h"

#include "core/app_error.h"

#include <QDebug>

OrderHistoryModel::OrderHistoryModel(QObject* parent)
    : QAbstractListModel(parent) {}

void OrderHistoryModel::reload(const QString& search) {
    OrderService& store = OrderService::instance();
    store.init();
    QList<OrderService::HistoryRow> first = store.getOrdersPage(search, std::nullopt, pageSize);
    const OrderService::Summary summary = store.getOrdersSummary(search);
    beginResetModel();
    _search = search;
    _atEnd = first.size() < pageSize;
    _orders = std::move(first);
    _summary = summary;
    endResetModel();
}

int OrderHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_orders.size());
}

QVariant OrderHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _orders.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return _orders.at(index.row()).orderNumber;
    }
    return {};
}

bool OrderHistoryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !_atEnd;
}

void OrderHistoryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || _orders.isEmpty()) {
        return;
    }
    QList<OrderService::HistoryRow> next;
    try {
        next = OrderService::instance().getOrdersPage(_search, OrderService::pageKeyOf(_orders.last()), pageSize);
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Orders not read: " + AppError::messageOf(error);
        _atEnd = true;
        return;
    }
    _atEnd = next.size() < pageSize;
    if (next.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(_orders.size());
    beginInsertRows({}, first, first + static_cast<int>(next.size()) - 1);
    _orders.append(next);
    endInsertRows();
}
