#pragma once

#include "core/values/money.h"
#include "models/cart_item.h"
#include "models/cash_transaction.h"
#include "models/order.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>

// The sales dashboard's figures: today's takings, the numbers of orders and products and the five
// newest orders, read on the database reader's thread. On an empty orders table it first asks the
// server for the shop's orders (with the signed-in token; none: no request) and stores them, all or
// none, as synced. When loads overlap the newest one decides, and loading ends with it.
class SalesDashboardProvider : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The cash drawer's entries added up: "cash_in" ones as cash in, every other as cash out.
    struct CashTotals {
        Money cashIn;
        Money cashOut;
    };

    explicit SalesDashboardProvider(QObject* parent = nullptr);

    // The current time of the loads (tests fix it).
    void setClock(Clock clock);

    // Opens the stores the dashboard reads; raises when the database cannot be opened.
    void init();
    // Reads every figure again; never raises (a failure is logged and the figures stay).
    QCoro::Task<void> loadDashboardData();

    bool isLoading() const { return _loading; }
    qint64 totalOrders() const { return _totalOrders; }
    qint64 totalProducts() const { return _totalProducts; }
    // The orders of the local day, from its 00:00 up to the next.
    Money todaySales() const { return _todaySales; }
    const QList<Order>& recentOrders() const { return _recentOrders; }

    static CashTotals cashTotals(const QList<CashTransaction>& entries);
    // The amount in whole rupees with the saved currency, halves away from zero: "Rs 151" for 150.5.
    static QString cashText(Money amount);
    // A stored order's lines as the receipt's cart lines: the product named, at the unit price
    // charged, the quantity sold and the line's own discount (0 when it has none).
    static QList<CartItem> cartItemsOf(const QList<OrderLine>& items, const QDateTime& now);

signals:
    void changed();

private:
    Clock _clock;
    bool _loading = false;
    quint64 _loadNumber = 0;
    qint64 _totalOrders = 0;
    qint64 _totalProducts = 0;
    Money _todaySales;
    QList<Order> _recentOrders;
};
