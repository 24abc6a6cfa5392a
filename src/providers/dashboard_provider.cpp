#include "providers/dashboard_provider.h"

#include "core/shell/app_error.h"
#include "services/database/database_reader.h"
#include "services/local_customer_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_report_service.h"
#include "services/order_service.h"

#include <QDebug>
#include <QPointer>

struct DashboardProvider::Snapshot {
    LocalReportService::DataVersion version;
    QDateTime monthStart;
    QDateTime todayStart;
    Figures figures;
};

// This month's best sellers as the second reader read them, with its connection's version of the file.
struct DashboardProvider::BestSellers {
    LocalReportService::DataVersion version;
    QDateTime monthStart;
    QList<LocalDashboardService::ProductEntry> entries;
};

DashboardProvider::Windows DashboardProvider::Windows::at(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    return Windows{firstOfMonth.startOfDay(), firstOfMonth.addMonths(1).startOfDay(), today.startOfDay(),
                   today.addDays(1).startOfDay(), local.addSecs(-3600)};
}

DashboardProvider::DashboardProvider(QObject* parent)
    : QObject(parent)
    , _clock([] { return QDateTime::currentDateTime(); }) {}

DashboardProvider::~DashboardProvider() = default;

void DashboardProvider::setClock(Clock clock) {
    _clock = std::move(clock);
}

void DashboardProvider::init() {
    OrderService::instance().init();
    LocalProductService::instance().init();
    LocalCustomerService::instance().init();
    LocalPurchaseService::instance().init();
}

QCoro::Task<void> DashboardProvider::loadDashboardData() {
    QPointer<DashboardProvider> self(this);
    const quint64 load = ++_loadNumber;
    _loading = true;
    emit changed();
    const Windows windows = Windows::at(_clock());
    std::shared_ptr<const Snapshot> previous = _snapshot;
    std::function<std::shared_ptr<const Snapshot>(SQLite::Database&)> read =
        [previous, windows](SQLite::Database& db) -> std::shared_ptr<const Snapshot> {
        auto snapshot = std::make_shared<Snapshot>();
        snapshot->version = LocalReportService::dataVersion(db);
        snapshot->monthStart = windows.monthStart;
        snapshot->todayStart = windows.todayStart;
        Figures& figures = snapshot->figures;
        if (previous && previous->version == snapshot->version &&
            previous->monthStart == windows.monthStart && previous->todayStart == windows.todayStart) {
            // Nothing was written since: only the last hour has moved on.
            figures = previous->figures;
        } else {
            figures.monthly = LocalDashboardService::orderSum(db, windows.monthStart, windows.nextMonthStart);
            figures.today = LocalDashboardService::orderSum(db, windows.todayStart, windows.tomorrowStart);
            figures.totalOrders = LocalDashboardService::orderCount(db);
            figures.totalProducts = LocalDashboardService::productCount(db);
            figures.totalCustomers = LocalDashboardService::customerCount(db);
            figures.lowStockCount = LocalDashboardService::lowStockCount(db);
            figures.lowStockProducts = LocalDashboardService::lowStock(db, 3);
            figures.recentCustomers = LocalDashboardService::newestCustomers(db, 3);
            figures.recentOrders = LocalDashboardService::newestOrders(db, 5);
        }
        figures.lastHour = LocalDashboardService::orderSum(db, windows.hourAgo.addMSecs(1), std::nullopt);
        return snapshot;
    };
    // The month's lines are the longest read: the second reader reads them meanwhile.
    std::shared_ptr<const BestSellers> previousBest = _bestSellers;
    std::function<std::shared_ptr<const BestSellers>(SQLite::Database&)> readBest =
        [previousBest, windows](SQLite::Database& db) -> std::shared_ptr<const BestSellers> {
        const LocalReportService::DataVersion version = LocalReportService::dataVersion(db);
        if (previousBest && previousBest->version == version && previousBest->monthStart == windows.monthStart) {
            return previousBest;
        }
        return std::make_shared<const BestSellers>(BestSellers{
            version, windows.monthStart,
            LocalDashboardService::bestSellers(db, windows.monthStart, windows.nextMonthStart, 3)});
    };
    // Both start now; each is awaited, whatever the other's outcome.
    QCoro::Task<std::shared_ptr<const Snapshot>> figuresRead = DatabaseReader::read(std::move(read));
    QCoro::Task<std::shared_ptr<const BestSellers>> bestRead = DatabaseReader::readBeside(std::move(readBest));
    std::shared_ptr<const Snapshot> snapshot;
    std::shared_ptr<const BestSellers> best;
    QString failure;
    try {
        snapshot = co_await std::move(figuresRead);
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    try {
        best = co_await std::move(bestRead);
    } catch (const std::exception& error) {
        if (failure.isEmpty()) {
            failure = AppError::messageOf(error);
        }
    }
    if (!self || load != _loadNumber) {
        // A newer load started meanwhile: it decides.
        co_return;
    }
    if (snapshot && best) {
        _snapshot = snapshot;
        _bestSellers = best;
        _figures = snapshot->figures;
        _figures.topProducts = best->entries;
        _loadFailure.reset();
    } else {
        qWarning().noquote() << "Dashboard Error: " + failure;
        _loadFailure = failure;
    }
    _loading = false;
    emit changed();
}
