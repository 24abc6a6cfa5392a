/*
 * Loads the dashboard's figures and this month's best sellers, and keeps both results for reuse
 * while the database stays unchanged. A load fixes its time windows once, then reads the two parts
 * side by side, or together in one read when they might not show the same state of the file. The
 * read functions work only on the connection, windows and earlier results handed to them, never on
 * the provider's members. Back in loadDashboardData, only the newest load may store its result,
 * and a failed one leaves the earlier figures in place.
 */
#include "providers/dashboard_provider.h"

#include "core/shell/app_error.h"
#include "services/database/commit_watch.h"
#include "services/database/database_reader.h"
#include "services/local_customer_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_report_service.h"
#include "services/order_service.h"

#include <QDebug>
#include <QPointer>
#include <exception>

// Version, month start and day start together tell whether the figures can be reused; the rest of
// the time windows does not count.
struct DashboardProvider::Snapshot {
    LocalReportService::DataVersion version;
    QDateTime monthStart;
    QDateTime todayStart;
    bool oneState = false; // read in one read transaction
    Figures figures;
};

// This month's best sellers, with the version of the file of the connection that read them.
struct DashboardProvider::BestSellers {
    // Compared only with the version of an earlier best-sellers read, never with the one in
    // Snapshot, which may come from another connection.
    LocalReportService::DataVersion version;
    QDateTime monthStart;
    bool oneState = false; // read in one read transaction
    QList<LocalDashboardService::ProductEntry> entries;
};

// At 14:30 on 15 December the windows are 1 December to 1 January, 15 to 16 December, and an hour
// ago at 13:30. Adding a month to the first of the month rolls over the year and never meets a
// missing day. The values are set by position, so their order must match the struct's fields.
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

std::shared_ptr<const DashboardProvider::Snapshot>
DashboardProvider::readFigures(SQLite::Database& db, const std::shared_ptr<const Snapshot>& previous,
                               const Windows& windows) {
    auto snapshot = std::make_shared<Snapshot>();
    // Taken before the figures. Should a commit fall in between, the figures carry the older
    // version and the next load reads them again; taken afterwards, old figures could pass as
    // current.
    snapshot->version = LocalReportService::dataVersion(db);
    snapshot->monthStart = windows.monthStart;
    snapshot->todayStart = windows.todayStart;
    snapshot->oneState = DatabaseReader::readsOneSnapshot();
    Figures& figures = snapshot->figures;
    // The dates matter even when nothing was written: a load at 23:59 and another at 00:01 have
    // the same version but a different today, so the sums are read again.
    if (previous && previous->version == snapshot->version && previous->monthStart == windows.monthStart &&
        previous->todayStart == windows.todayStart) {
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
    // Read on every load, since orders drop out of the last hour merely by time passing. With the
    // hour starting at 13:30:00.000, the start given is 13:30:00.001.
    figures.lastHour = LocalDashboardService::orderSum(db, windows.hourAgo.addMSecs(1), std::nullopt);
    return snapshot;
}

std::shared_ptr<const DashboardProvider::BestSellers>
DashboardProvider::readBestSellers(SQLite::Database& db, const std::shared_ptr<const BestSellers>& previous,
                                   const Windows& windows) {
    const LocalReportService::DataVersion version = LocalReportService::dataVersion(db);
    const bool oneState = DatabaseReader::readsOneSnapshot();
    // Only the month matters here, so a new day alone keeps the list. The earlier object itself is
    // returned, without a query for the best sellers.
    if (previous && previous->version == version && previous->monthStart == windows.monthStart) {
        return previous;
    }
    return std::make_shared<const BestSellers>(
        BestSellers{version, windows.monthStart, oneState,
                    LocalDashboardService::bestSellers(db, windows.monthStart, windows.nextMonthStart, 3)});
}

QCoro::Task<DashboardProvider::Read> DashboardProvider::readBeside(Windows windows,
                                                                   std::shared_ptr<const Snapshot> previous,
                                                                   std::shared_ptr<const BestSellers> previousBest) {
    // The month's lines are the longest read: the second reader reads them meanwhile. Each read is a
    // read transaction of its own: they are of the same state of the file when no commit was under
    // way before both began and none began until both ended; else both are read again in one read.
    const std::optional<quint64> settled = CommitWatch::settled();
    // Without a settled point there is nothing to compare commits against later, so the
    // side-by-side read is skipped for the joint one.
    if (settled) {
        // The functions hold their own copies of the windows and shared pointers, so the earlier
        // results stay alive while they run, even if the provider goes away.
        std::function<std::shared_ptr<const Snapshot>(SQLite::Database&)> read =
            [previous, windows](SQLite::Database& db) { return readFigures(db, previous, windows); };
        std::function<std::shared_ptr<const BestSellers>(SQLite::Database&)> readBest =
            [previousBest, windows](SQLite::Database& db) { return readBestSellers(db, previousBest, windows); };
        // Both start now; each is awaited, whatever the other's outcome.
        QCoro::Task<std::shared_ptr<const Snapshot>> figuresRead = DatabaseReader::read(std::move(read));
        QCoro::Task<std::shared_ptr<const BestSellers>> bestRead = DatabaseReader::readBeside(std::move(readBest));
        Read both;
        // The first failure is kept until the second read has ended too. If both fail, the
        // figures' failure is the one reported; a failure is passed on and does not lead to the
        // joint read.
        std::exception_ptr failure;
        try {
            both.figures = co_await std::move(figuresRead);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            both.bestSellers = co_await std::move(bestRead);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        // Checked only after both reads have ended, so that a commit during either one is noticed.
        // If any condition fails, both results are dropped.
        if (both.figures->oneState && both.bestSellers->oneState && CommitWatch::noCommitSince(*settled)) {
            co_return both;
        }
    }
    std::function<Read(SQLite::Database&)> readTogether = [previous, previousBest, windows](SQLite::Database& db) {
        return Read{readFigures(db, previous, windows), readBestSellers(db, previousBest, windows)};
    };
    co_return co_await DatabaseReader::read(std::move(readTogether));
}

QCoro::Task<void> DashboardProvider::loadDashboardData() {
    // The provider may be destroyed while the read is awaited, so this pointer is tested before
    // any member is touched again.
    QPointer<DashboardProvider> self(this);
    const quint64 load = ++_loadNumber;
    _loading = true;
    emit changed();
    const Windows windows = Windows::at(_clock());
    Read read;
    QString failure;
    try {
        read = co_await readBeside(windows, _snapshot, _bestSellers);
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    // If load 2 starts while load 1 is reading, load 1 finds 1 against 2 and leaves everything
    // alone, the loading flag included; load 2 clears it when it ends.
    if (!self || load != _loadNumber) {
        // A newer load started meanwhile: it decides.
        co_return;
    }
    if (read.figures && read.bestSellers) {
        _snapshot = read.figures;
        _bestSellers = read.bestSellers;
        // The figures come without best sellers, so these are added to the provider's copy only;
        // the shared snapshot stays as it was read.
        _figures = read.figures->figures;
        _figures.topProducts = read.bestSellers->entries;
        _loadFailure.reset();
    } else {
        // The earlier figures and both kept results stay, so the next load can still reuse them if
        // the database has not changed.
        qWarning().noquote() << "Dashboard Error: " + failure;
        _loadFailure = failure;
    }
    _loading = false;
    emit changed();
}
