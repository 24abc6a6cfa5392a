#pragma once

#include "models/order.h"
#include "services/order_service.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <optional>

// The sales history's rows: stored orders newest first, read a page at a time as the list scrolls
// (keyset paging, so a page deep in a large history costs what the first one does), with the count
// and the sum of every order the search keeps, added up on the database reader's thread (a million
// orders take a good part of a second). A row holds what the list shows of an order.
class OrderHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int pageSize = 50;

    explicit OrderHistoryModel(QObject* parent = nullptr);

    // Reads the first page for the search, raising what the store raises (the rows shown stay as
    // they were then), and starts the summary: summaryChanged() when it is in, summaryFailed() with
    // the cause when it cannot be read. The summary of an earlier search still being read is dropped.
    void reload(const QString& search);
    const QString& search() const { return _search; }
    // The summary of the search shown; nothing while it is being read.
    const std::optional<OrderService::Summary>& summary() const { return _summary; }
    const OrderService::HistoryRow& orderAt(int row) const { return _orders.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // A failure to read further is logged; the rows shown stay.
    void fetchMore(const QModelIndex& parent) override;

signals:
    void summaryChanged();
    void summaryFailed(const QString& cause);

private:
    QCoro::Task<void> readSummary(quint64 number, QString search);

    QList<OrderService::HistoryRow> _orders;
    QString _search;
    std::optional<OrderService::Summary> _summary;
    // The number of the last summary asked for; one that ends with another number is dropped.
    quint64 _lastSummary = 0;
    bool _atEnd = true;
};
