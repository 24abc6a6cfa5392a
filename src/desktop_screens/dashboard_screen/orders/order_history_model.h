#pragma once

#include "models/order.h"
#include "services/order_service.h"

#include <QAbstractListModel>
#include <optional>

// The sales history's rows: stored orders newest first, read a page at a time as the list scrolls
// (keyset paging, so a page deep in a large history costs what the first one does), with the count
// and the sum of every order the search keeps. A row holds what the list shows of an order.
class OrderHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int pageSize = 50;

    explicit OrderHistoryModel(QObject* parent = nullptr);

    // Reads the first page and the summary for the search; raises what the store raises (the rows
    // shown stay as they were then).
    void reload(const QString& search);
    const QString& search() const { return _search; }
    const OrderService::Summary& summary() const { return _summary; }
    const OrderService::HistoryRow& orderAt(int row) const { return _orders.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // A failure to read further is logged; the rows shown stay.
    void fetchMore(const QModelIndex& parent) override;

private:
    QList<OrderService::HistoryRow> _orders;
    QString _search;
    OrderService::Summary _summary;
    bool _atEnd = true;
};
