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
            figures.topProducts =
                LocalDashboardService::bestSellers(db, windows.monthStart, windows.nextMonthStart, 3);
            figures.lowStockProducts = LocalDashboardService::lowStock(db, 3);
            figures.recentCustomers = LocalDashboardService::newestCustomers(db, 3);
            figures.recentOrders = LocalDashboardService::newestOrders(db, 5);
        }
        figures.lastHour = LocalDashboardService::orderSum(db, windows.hourAgo.addMSecs(1), std::nullopt);
        return snapshot;
    };
    std::shared_ptr<const Snapshot> snapshot;
    QString failure;
    try {
        snapshot = co_await DatabaseReader::read(std::move(read));
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (!self || load != _loadNumber) {
        // A newer load started meanwhile: it decides.
        co_return;
    }
    if (snapshot) {
        _snapshot = snapshot;
        _figures = snapshot->figures;
        _loadFailure.reset();
    } else {
        qWarning().noquote() << "Dashboard Error: " + failure;
        _loadFailure = failure;
    }
    _loading = false;
    emit changed();
}
