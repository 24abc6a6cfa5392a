// Placing an order: the order store's insert beside its floor writing the same row. Each insert is its
// own statement, committed on its own, as at the till.
#include "bench_support.h"
#include "models/order.h"
#include "services/order_service.h"

#include <QDateTime>
#include <charconv>
#include <ctime>

namespace {
// Shared by sale and plainSale, so order numbers go on rising when both cases run in one process
// and neither repeats a number of the other.
int nextOrder = 0;

Order sale() {
    Order order;
    order.userId = 1;
    // Padded with zeros to eight digits, so the seventh order is BENCH-00000007; plainSale builds
    // the same form.
    order.orderNumber = QStringLiteral("BENCH-%1").arg(++nextOrder, 8, 10, QLatin1Char('0'));
    order.customerName = QStringLiteral("Walk-in Customer");
    // Line n costs 120.5 * n and sells n pieces, so the line totals are 120.5, 482 and 1084.5,
    // together 1687. The sums below are constants: a change to this loop has to be carried over to
    // them and to plainSale.
    for (int line = 1; line <= 3; ++line) {
        order.items.append(OrderLine::fromJson(
            QJsonObject{{QStringLiteral("productId"), line},
                        {QStringLiteral("productName"), QStringLiteral("Product %1").arg(line)},
                        {QStringLiteral("price"), 120.5 * line},
                        {QStringLiteral("quantity"), line},
                        {QStringLiteral("lineDiscount"), 0},
                        {QStringLiteral("total"), 120.5 * line * line},
                        {QStringLiteral("type"), QStringLiteral("product")}}));
    }
    order.subtotal = Money::fromWhole(1687);
    order.totalAmount = Money::fromWhole(1687);
    order.cashReceived = Money::fromWhole(2000);
    // Cash received less the total: 2000 - 1687 = 313.
    order.changeAmount = Money::fromWhole(313);
    order.paymentMethod = QStringLiteral("Cash");
    order.status = QStringLiteral("completed");
    order.createdOn = QDateTime::currentDateTime();
    return order;
}

void appendNumber(std::string& text, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// The same sale as plain values, its lines written as JSON by hand.
struct PlainOrder {
    int64_t userId = 1;
    std::string orderNumber;
    std::string customerName;
    std::string items;
    double subtotal = 0;
    double totalAmount = 0;
    double cashReceived = 0;
    double changeAmount = 0;
    std::string paymentMethod;
    std::string status;
    std::string createdOn;
};

PlainOrder plainSale() {
    PlainOrder order;
    char number[32];
    std::snprintf(number, sizeof number, "BENCH-%08d", ++nextOrder);
    order.orderNumber = number;
    order.customerName = "Walk-in Customer";
    std::string items(1, '[');
    for (int line = 1; line <= 3; ++line) {
        // The comma goes before each line but the first, which keeps the array valid JSON.
        if (line > 1) {
            items += ',';
        }
        // The keys are in alphabetical order, the order in which QJsonObject keeps them. The texts
        // are fixed and hold no quotes or backslashes, so nothing needs escaping.
        items += "{\"lineDiscount\":0,\"price\":";
        appendNumber(items, 120.5 * line);
        items += ",\"productId\":" + std::to_string(line) + ",\"productName\":\"Product " +
                 std::to_string(line) + "\",\"quantity\":" + std::to_string(line) + ",\"total\":";
        appendNumber(items, 120.5 * line * line);
        items += ",\"type\":\"product\"}";
    }
    items += ']';
    order.items = std::move(items);
    order.subtotal = 1687;
    order.totalAmount = 1687;
    order.cashReceived = 2000;
    order.changeAmount = 313;
    order.paymentMethod = "Cash";
    order.status = "completed";
    order.createdOn = bench::plainNow();
    return order;
}

// The order is built inside the timed loop, as in the raw case, so both figures include making the
// sale as well as storing it.
void orderInsertStore(benchmark::State& state) {
    for (auto _ : state) {
        const Order order = sale();
        benchmark::DoNotOptimize(OrderService::instance().addOrder(order));
    }
}

void orderInsertRaw(benchmark::State& state) {
    // Prepared once, outside the timing. Of the 16 columns, 11 are bound; shipping, tax, discount,
    // roundoff and isSynced are literal zeros, so parameter 6 is totalAmount, not shipping.
    bench::RawStatement insert(
        "INSERT INTO orders (userId, orderNumber, customerName, items, subtotal, shipping, tax, discount, "
        "roundoff, totalAmount, cashReceived, changeAmount, paymentMethod, status, createdOn, isSynced) "
        "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?, ?, ?, 0)");
    // SQLite keeps the last row id per connection, so it is asked for on a connection handle.
    sqlite3* handle = DatabaseService::instance().database().getHandle();
    for (auto _ : state) {
        const PlainOrder order = plainSale();
        // Parameters count from 1 in the order of the question marks. The order lives until the
        // end of the iteration, so its texts outlast the step that writes them.
        insert.bind(1, order.userId);
        insert.bind(2, order.orderNumber);
        insert.bind(3, order.customerName);
        insert.bind(4, order.items);
        insert.bind(5, order.subtotal);
        insert.bind(6, order.totalAmount);
        insert.bind(7, order.cashReceived);
        insert.bind(8, order.changeAmount);
        insert.bind(9, order.paymentMethod);
        insert.bind(10, order.status);
        insert.bind(11, order.createdOn);
        insert.step();
        // SQLite refuses new values on a statement that has been stepped and not reset, so the
        // next iteration's binds depend on this.
        insert.reset();
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(handle));
    }
}
} // namespace

BENCHMARK(orderInsertStore)->Name("OrderInsert/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(orderInsertRaw)->Name("OrderInsert/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
