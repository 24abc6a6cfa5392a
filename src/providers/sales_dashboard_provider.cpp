/*
 * Loads the dashboard's figures in one pass and turns stored entries and order lines into what the
 * screen and the receipt show. A load reads the figures into a value of its own, fills an empty
 * orders table from the server and reads again, and only then sets the members. The load number
 * and the guarded pointer decide after the waits whether the result may still be used. The
 * conversions at the end are static and work on their arguments alone.
 */
#include "providers/sales_dashboard_provider.h"

#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/values/money_text.h"
#include "core/values/value_reader.h"
#include "providers/cash_transaction_provider.h"
#include "services/database/database_reader.h"
#include "services/local_dashboard_service.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_order_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

namespace {

// The result of one read, kept apart from the provider so that the work on the reader's thread
// touches none of its members.
struct SalesFigures {
    qint64 totalOrders = 0;
    qint64 totalProducts = 0;
    Money todaySales;
    QList<Order> recentOrders;
};

// The lambda holds its own copies of the two times, because it runs on another thread while this
// coroutine is suspended.
QCoro::Task<SalesFigures> readSalesFigures(QDateTime todayStart, QDateTime tomorrowStart) {
    std::function<SalesFigures(SQLite::Database&)> read = [todayStart, tomorrowStart](SQLite::Database& db) {
        SalesFigures figures;
        figures.totalOrders = LocalDashboardService::orderCount(db);
        figures.totalProducts = LocalDashboardService::productCount(db);
        figures.todaySales = LocalDashboardService::orderSum(db, todayStart, tomorrowStart).total;
        figures.recentOrders = LocalDashboardService::newestOrders(db, 5);
        return figures;
    };
    co_return co_await DatabaseReader::read(std::move(read));
}

} // namespace

SalesDashboardProvider::SalesDashboardProvider(QObject* parent)
    : QObject(parent)
    , _clock([] { return QDateTime::currentDateTime(); }) {}

void SalesDashboardProvider::setClock(Clock clock) {
    _clock = std::move(clock);
}

void SalesDashboardProvider::init() {
    OrderService::instance().init();
    LocalProductService::instance().init();
}

QCoro::Task<void> SalesDashboardProvider::loadDashboardData() {
    // Becomes null if the provider is deleted during a wait; it must be checked before a member is
    // used after a co_await.
    QPointer<SalesDashboardProvider> self(this);
    // Marks this load as the newest: if load 1 is still waiting when load 2 starts, load 1 resumes
    // to find 2 in the member and gives up.
    const quint64 load = ++_loadNumber;
    _loading = true;
    emit changed();
    const QDate today = _clock().toLocalTime().date();
    const QDateTime todayStart = today.startOfDay();
    // Taken from the next date rather than by adding 24 hours, so a day of 23 or 25 hours at a
    // clock change is still covered whole.
    const QDateTime tomorrowStart = today.addDays(1).startOfDay();
    QString failure;
    std::optional<SalesFigures> figures;
    try {
        SalesFigures read = co_await readSalesFigures(todayStart, tomorrowStart);
        qInfo().noquote() << QStringLiteral("Local orders: %1").arg(read.totalOrders);
        // The server's orders are taken when none is here, but not while a restore runs: it brings
        // them, and would refuse the write.
        if (read.totalOrders == 0 && !RestoreGate::restoring()) {
            const std::optional<QString> token = co_await TokenStore::getToken();
            if (token) {
                const QJsonArray pulled = co_await RemoteOrderService::getOrders(*token);
                if (!self) {
                    co_return;
                }
                // A restore begun meanwhile: they are not stored either.
                if (!pulled.isEmpty() && !RestoreGate::restoring()) {
                    // All of them or none: one order that cannot be read stores nothing.
                    OrderService::instance().insertFullOrders(pulled);
                }
                // The first figures were taken before the orders were stored, so they are read
                // again to count them.
                read = co_await readSalesFigures(todayStart, tomorrowStart);
            }
        }
        // Reached only when every step succeeded: an exception from the server request leaves this
        // empty, and the local figures already read are not shown either.
        figures = std::move(read);
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    // The loading flag is left alone here, since it now belongs to the newer load.
    if (!self || load != _loadNumber) {
        // A newer load started meanwhile: it decides.
        co_return;
    }
    if (figures) {
        _totalOrders = figures->totalOrders;
        _totalProducts = figures->totalProducts;
        _todaySales = figures->todaySales;
        _recentOrders = figures->recentOrders;
    } else {
        qWarning().noquote() << "Dashboard error: " + failure;
    }
    _loading = false;
    emit changed();
}

SalesDashboardProvider::CashTotals SalesDashboardProvider::cashTotals(const QList<CashTransaction>& entries) {
    CashTotals totals;
    for (const CashTransaction& entry : entries) {
        if (entry.type == QLatin1String(CashTransactionProvider::cashIn)) {
            totals.cashIn += entry.amount;
        } else {
            totals.cashOut += entry.amount;
        }
    }
    return totals;
}

QString SalesDashboardProvider::cashText(Money amount) {
    return MoneyText::shown(amount, 0);
}

// The product is built from the order line alone and not looked up, so the receipt shows the name
// and price as sold even if the product has changed since.
QList<CartItem> SalesDashboardProvider::cartItemsOf(const QList<OrderLine>& items, const QDateTime& now) {
    QList<CartItem> lines;
    lines.reserve(items.size());
    const QString created = IsoDateTime::format(now);
    for (const OrderLine& item : items) {
        const OrderLine::Lenient stored = item.lenient();
        CartItem line;
        Product& product = line.product;
        product.id = stored.productId;
        product.name = stored.productName;
        product.salePrice = stored.price;
        product.quantity = stored.quantity;
        product.productType = stored.type.isEmpty() ? QStringLiteral("product") : stored.type;
        product.status = 1;
        product.isSynced = 1;
        product.createdOn = created;
        // Both quantities are the number sold, not the stock: a line of 3 gives 3 in the product
        // and 3 in the cart line.
        line.quantity = product.quantity;
        line.lineDiscount = stored.lineDiscount;
        lines.append(line);
    }
    return lines;
}
