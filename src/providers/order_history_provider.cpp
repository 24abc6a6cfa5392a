/*
 * Pages through the stored orders of one search and has their totals added up separately. Pages
 * are read within the call, while the summary runs as a detached coroutine and reports by signal.
 * Each summary takes the next number, so a result that was overtaken is dropped without a signal.
 * Paging does nothing before the first reload(), because the end flag starts set.
 */
#include "providers/order_history_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "services/database/database_reader.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <functional>

OrderHistoryProvider::OrderHistoryProvider(QObject* parent)
    : QObject(parent) {}

void OrderHistoryProvider::reload(const QString& search) {
    OrderService& store = OrderService::instance();
    store.init();
    QList<Row> first = store.getOrdersPage(search, std::nullopt, pageSize);
    // Set only once the first page is read, so a failed reload cannot make fetchMore() add pages
    // of the new search to rows of the old one.
    _search = search;
    _atEnd = first.size() < pageSize;
    _orders = std::move(first);
    _summary.reset();
    emit ordersReset();
    DetachedTask::start(readSummary(++_lastSummary, search), QStringLiteral("Sales summary"));
}

// The search is taken by value, as the coroutine may run on after the caller's text is gone.
QCoro::Task<void> OrderHistoryProvider::readSummary(quint64 number, QString search) {
    QPointer<OrderHistoryProvider> self(this);
    std::function<Summary(SQLite::Database&)> read = [search](SQLite::Database& db) {
        return OrderService::instance().getOrdersSummary(db, search);
    };
    QString failure;
    try {
        const Summary summary = co_await DatabaseReader::read(std::move(read));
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
    // Signalled outside the try block, so an exception from a listener is not taken for a failed
    // read.
    if (failure.isNull()) {
        emit summaryChanged();
    } else {
        emit summaryFailed(failure);
    }
}

void OrderHistoryProvider::leaveOut(const QList<qint64>& ids) {
    if (ids.isEmpty()) {
        return;
    }
    const QSet<qint64> gone(ids.cbegin(), ids.cend());
    const qsizetype before = _orders.size();
    _orders.removeIf([&gone](const Row& row) { return gone.contains(row.id); });
    if (_orders.size() != before) {
        emit ordersReset();
        if (_orders.isEmpty()) {
            fetchMore(); // the next page, when the search keeps more
        }
    }
    // Also when no held row left: the deleted orders may lie on pages not yet read, and the totals
    // cover those too.
    DetachedTask::start(readSummary(++_lastSummary, _search), QStringLiteral("Sales summary"));
}

void OrderHistoryProvider::fetchMore() {
    if (_atEnd) {
        return;
    }
    // After the last row held; from the newest when every row held left.
    std::optional<OrderService::PageKey> after;
    if (!_orders.isEmpty()) {
        after = OrderService::pageKeyOf(_orders.last());
    }
    QList<Row> next;
    try {
        next = OrderService::instance().getOrdersPage(_search, after, pageSize);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Orders not read: " + AppError::messageOf(error);
        // Stops a scrolling list from repeating the failing read; the next successful reload()
        // sets the flag anew.
        _atEnd = true;
        return;
    }
    // A short page is the last one. With exactly 100 orders the second page is full, so a third
    // read comes back empty and sets the end without a signal.
    _atEnd = next.size() < pageSize;
    if (next.isEmpty()) {
        return;
    }
    // Taken before the append: 50 rows held and 20 read give ordersAppended(50, 20).
    const int first = static_cast<int>(_orders.size());
    _orders.append(next);
    emit ordersAppended(first, static_cast<int>(next.size()));
}

std::optional<Order> OrderHistoryProvider::orderById(qint64 id) const {
    try {
        return OrderService::instance().getOrderById(id);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Order not read: " + AppError::messageOf(error);
        return std::nullopt;
    }
}
