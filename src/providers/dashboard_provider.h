#pragma once

#include "core/values/money.h"
#include "models/order.h"
#include "services/local_dashboard_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

namespace SQLite {
class Database;
}

// The home dashboard's figures: this month's, today's and the last hour's sales, today's orders, the
// counts of orders, products, customers and low-stock products, three short lists and the five newest
// orders. A load reads them on the database reader's thread (sums on the orders' time index, counts,
// a few rows), never the whole orders table, and this month's best sellers at the same time on the
// second reader (both again in one read when a commit came between them); the figures are shown
// together when both are in. When loads overlap the newest one
// decides, and loading ends with it. A load that finds the file unchanged since the last one reads
// only the last hour.
class DashboardProvider : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The spans the sums cover, in local time, at a moment: the calendar month and the day it falls
    // in (each from its first 00:00 up to the next, whatever the clocks do), and the hour before it.
    struct Windows {
        QDateTime monthStart;
        QDateTime nextMonthStart;
        QDateTime todayStart;
        QDateTime tomorrowStart;
        QDateTime hourAgo; // left out: only what comes after it counts, however far ahead
        static Windows at(const QDateTime& now);
    };

    explicit DashboardProvider(QObject* parent = nullptr);
    ~DashboardProvider() override;

    // The current time of the loads (tests fix it).
    void setClock(Clock clock);

    // Opens the stores the dashboard reads; raises when the database cannot be opened.
    void init();
    // Reads every figure again; never raises (a failure is logged, kept in loadFailure(), and the
    // figures stay).
    QCoro::Task<void> loadDashboardData();

    bool isLoading() const { return _loading; }
    // Why the last load that decided read nothing: the figures are then not the stored ones. Nothing
    // after a load that worked.
    const std::optional<QString>& loadFailure() const { return _loadFailure; }
    Money monthlySales() const { return _figures.monthly.total; }
    Money todaySales() const { return _figures.today.total; }
    Money lastHourSales() const { return _figures.lastHour.total; }
    qint64 todayOrders() const { return _figures.today.count; }
    qint64 totalOrders() const { return _figures.totalOrders; }
    qint64 totalCustomers() const { return _figures.totalCustomers; }
    qint64 totalProducts() const { return _figures.totalProducts; }
    qint64 lowStockCount() const { return _figures.lowStockCount; }
    const QList<LocalDashboardService::ProductEntry>& topProducts() const { return _figures.topProducts; }
    const QList<LocalDashboardService::ProductEntry>& lowStockProducts() const {
        return _figures.lowStockProducts;
    }
    const QList<LocalDashboardService::CustomerEntry>& recentCustomers() const {
        return _figures.recentCustomers;
    }
    const QList<Order>& recentOrders() const { return _figures.recentOrders; }

signals:
    void changed();

private:
    struct Figures {
        LocalDashboardService::OrderSum monthly;
        LocalDashboardService::OrderSum today;
        LocalDashboardService::OrderSum lastHour;
        qint64 totalOrders = 0;
        qint64 totalCustomers = 0;
        qint64 totalProducts = 0;
        qint64 lowStockCount = 0;
        QList<LocalDashboardService::ProductEntry> topProducts;
        QList<LocalDashboardService::ProductEntry> lowStockProducts;
        QList<LocalDashboardService::CustomerEntry> recentCustomers;
        QList<Order> recentOrders;
    };
    struct Snapshot;
    struct BestSellers;
    struct Read {
        std::shared_ptr<const Snapshot> figures;
        std::shared_ptr<const BestSellers> bestSellers;
    };
    static std::shared_ptr<const Snapshot> readFigures(SQLite::Database& db,
                                                       const std::shared_ptr<const Snapshot>& previous,
                                                       const Windows& windows);
    static std::shared_ptr<const BestSellers> readBestSellers(SQLite::Database& db,
                                                              const std::shared_ptr<const BestSellers>& previous,
                                                              const Windows& windows);
    // The figures on the first reader and the best sellers on the second at once, of one state of
    // the file.
    static QCoro::Task<Read> readBeside(Windows windows, std::shared_ptr<const Snapshot> previous,
                                        std::shared_ptr<const BestSellers> previousBest);

    Clock _clock;
    bool _loading = false;
    quint64 _loadNumber = 0;
    Figures _figures;
    std::optional<QString> _loadFailure;
    // What the last load read, with the file's version and the month and day it was read for.
    std::shared_ptr<const Snapshot> _snapshot;
    std::shared_ptr<const BestSellers> _bestSellers;
};
