#pragma once

#include "models/order.h"
#include "services/order_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The sales history's state: the stored orders of a search, newest first, read a page at a time as
// the list is scrolled (keyset paging, so a page deep in a large history costs what the first one
// does), and the count and the sum of every order the search keeps, added up on the database
// reader's thread (a million orders take a good part of a second). The screen makes its own holder.
class OrderHistoryProvider : public QObject {
    Q_OBJECT
public:
    using Row = OrderService::HistoryRow;
    using Summary = OrderService::Summary;
    static constexpr int pageSize = 50;

    explicit OrderHistoryProvider(QObject* parent = nullptr);

    // Reads the first page for the search, raising what the store raises (the rows held stay as they
    // were then), and starts the summary: summaryChanged() when it is in, summaryFailed() with the
    // cause when it cannot be read. The summary of an earlier search still being read is dropped.
    void reload(const QString& search);
    // Reads the page after the rows held; ordersAppended() when it added any. A failure to read is
    // logged, the rows held stay and no page follows.
    void fetchMore();
    bool atEnd() const { return _atEnd; }
    // These orders were deleted here (refused changes given up): those among the rows held leave them
    // (ordersReset(); the next page is read at once when none is left), the next page still follows
    // the last row held, and the summary is added up again on the reader (the one held shows until
    // it is in).
    void leaveOut(const QList<qint64>& ids);

    const QList<Row>& orders() const { return _orders; }
    const QString& search() const { return _search; }
    // The summary of the search held; nothing while it is being read.
    const std::optional<Summary>& summary() const { return _summary; }
    // The whole stored order, for its receipt; nothing when it is gone or cannot be read (logged).
    std::optional<Order> orderById(qint64 id) const;

signals:
    // The rows were replaced by those of a new search.
    void ordersReset();
    // count rows were added after the first ones.
    void ordersAppended(int first, int count);
    void summaryChanged();
    void summaryFailed(const QString& cause);

private:
    QCoro::Task<void> readSummary(quint64 number, QString search);

    QList<Row> _orders;
    QString _search;
    std::optional<Summary> _summary;
    // The number of the last summary asked for; one that ends with another number is dropped.
    quint64 _lastSummary = 0;
    bool _atEnd = true;
};
