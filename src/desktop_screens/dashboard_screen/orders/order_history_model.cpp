#include "desktop_screens/dashboard_screen/orders/order_history_model.h"

#include "core/app_error.h"
#include "core/detached_task.h"
#include "services/database/database_reader.h"

#include <QDebug>
#include <QPointer>
#include <functional>

OrderHistoryModel::OrderHistoryModel(QObject* parent)
    : QAbstractListModel(parent) {}

void OrderHistoryModel::reload(const QString& search) {
    OrderService& store = OrderService::instance();
    store.init();
    QList<OrderService::HistoryRow> first = store.getOrdersPage(search, std::nullopt, pageSize);
    beginResetModel();
    _search = search;
    _atEnd = first.size() < pageSize;
    _orders = std::move(first);
    _summary.reset();
    endResetModel();
    DetachedTask::start(readSummary(++_lastSummary, search), QStringLiteral("Sales summary"));
}

QCoro::Task<void> OrderHistoryModel::readSummary(quint64 number, QString search) {
    QPointer<OrderHistoryModel> self(this);
    std::function<OrderService::Summary(SQLite::Database&)> read = [search](SQLite::Database& db) {
        return OrderService::instance().getOrdersSummary(db, search);
    };
    QString failure;
    try {
        const OrderService::Summary summary = co_await DatabaseReader::read(std::move(read));
        if (!self || number != _lastSummary) {
            co_return;
        }
        _summary = summary;
    } catch (const std::exception& error) {
        if (!self || number != _lastSummary) {
            co_return;
        }
        failure = AppError::messageOf(error);
    }
    if (failure.isNull()) {
        emit summaryChanged();
    } else {
        emit summaryFailed(failure);
    }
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
