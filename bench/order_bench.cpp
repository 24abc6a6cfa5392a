// Placing an order: the order store's insert beside raw SQL writing the same row. Each insert is its
// own statement, committed on its own, as at the till.
#include "bench_support.h"
#include "core/iso_date_time.h"
#include "models/order.h"
#include "services/order_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
int nextOrder = 0;

Order sale() {
    Order order;
    order.userId = 1;
    order.orderNumber = QStringLiteral("BENCH-%1").arg(++nextOrder, 8, 10, QLatin1Char('0'));
    order.customerName = QStringLiteral("Walk-in Customer");
    for (int line = 1; line <= 3; ++line) {
        order.items.append(
            QVariantMap{{QStringLiteral("productId"), line},
                        {QStringLiteral("productName"), QStringLiteral("Product %1").arg(line)},
                        {QStringLiteral("price"), 120.5 * line},
                        {QStringLiteral("quantity"), line},
                        {QStringLiteral("lineDiscount"), 0},
                        {QStringLiteral("total"), 120.5 * line * line},
                        {QStringLiteral("type"), QStringLiteral("product")}});
    }
    order.subtotal = 1687;
    order.totalAmount = 1687;
    order.cashReceived = 2000;
    order.changeAmount = 313;
    order.paymentMethod = QStringLiteral("Cash");
    order.status = QStringLiteral("completed");
    order.createdOn = QDateTime::currentDateTime();
    return order;
}

void orderInsertStore(benchmark::State& state) {
    for (auto _ : state) {
        const Order order = sale();
        benchmark::DoNotOptimize(OrderService::instance().addOrder(order));
    }
}

void orderInsertRaw(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    for (auto _ : state) {
        const Order order = sale();
        QJsonArray items;
        for (const QVariantMap& line : order.items) {
            items.append(QJsonObject::fromVariantMap(line));
        }
        SQLite::Statement insert(
            db,
            "INSERT INTO orders (id, serverId, userId, orderNumber, customerId, customerName, items, "
            "subtotal, "
            "shipping, tax, discount, roundoff, totalAmount, cashReceived, changeAmount, paymentMethod, "
            "status, "
            "createdOn, isSynced) VALUES (NULL, NULL, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
        insert.bind(1, static_cast<int64_t>(*order.userId));
        insert.bind(2, order.orderNumber.toStdString());
        insert.bind(3, order.customerName->toStdString());
        insert.bind(4, QJsonDocument(items).toJson(QJsonDocument::Compact).toStdString());
        insert.bind(5, order.subtotal);
        insert.bind(6, order.shipping);
        insert.bind(7, order.tax);
        insert.bind(8, order.discount);
        insert.bind(9, order.roundoff);
        insert.bind(10, order.totalAmount);
        insert.bind(11, order.cashReceived);
        insert.bind(12, order.changeAmount);
        insert.bind(13, order.paymentMethod.toStdString());
        insert.bind(14, order.status.toStdString());
        insert.bind(15, IsoDateTime::format(order.createdOn).toStdString());
        insert.exec();
        benchmark::DoNotOptimize(db.getLastInsertRowid());
    }
}
} // namespace

BENCHMARK(orderInsertStore)->Name("OrderInsert/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(orderInsertRaw)->Name("OrderInsert/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
