// The sales history (its first page, a search page and the summary cards) beside floors running the
// same SQL on the C API, and the rendering of a 5-line receipt on the roll and on A4.
#include "bench_support.h"
#include "core/values/money.h"
#include "services/database/database_reader.h"
#include "services/order_service.h"
#include "services/receipt_service.h"

namespace {

constexpr int historyPage = 50;
const QString historySearch = QStringLiteral("walk");

// One row as the floor reads it: the list's columns into plain types.
struct PlainHistoryOrder {
    int64_t id = 0;
    std::string orderNumber;
    std::optional<std::string> customerName;
    int64_t itemCount = 0;
    double totalAmount = 0;
    std::string paymentMethod;
    std::string status;
    std::string createdOn;
};

std::vector<PlainHistoryOrder> readHistoryRows(bench::RawStatement& query) {
    std::vector<PlainHistoryOrder> rows;
    rows.reserve(historyPage);
    while (query.step()) {
        PlainHistoryOrder row;
        row.id = query.integer(0);
        row.orderNumber = query.text(1);
        row.customerName = query.optionalText(2);
        row.itemCount = query.integer(3);
        row.totalAmount = query.real(4);
        row.paymentMethod = query.text(5);
        row.status = query.text(6);
        row.createdOn = query.text(7);
        rows.push_back(std::move(row));
    }
    query.reset();
    return rows;
}

const char* historyColumns = "SELECT id, orderNumber, customerName, "
                             "CASE WHEN json_valid(items) THEN json_array_length(items) ELSE 0 END, totalAmount, "
                             "paymentMethod, status, createdOn FROM orders INDEXED BY idx_orders_created ";

void historyFirstPageStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrderService::instance().getOrdersPage(QString(), std::nullopt, historyPage));
    }
}

void historyFirstPageRaw(benchmark::State& state) {
    bench::RawStatement query(std::string(historyColumns) + "ORDER BY createdOn DESC, id DESC LIMIT ?");
    for (auto _ : state) {
        query.bind(1, int64_t{historyPage});
        benchmark::DoNotOptimize(readHistoryRows(query));
    }
}

void historySearchPageStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrderService::instance().getOrdersPage(historySearch, std::nullopt, historyPage));
    }
}

void historySearchPageRaw(benchmark::State& state) {
    bench::RawStatement query(std::string(historyColumns) +
                              "WHERE instr(lower(orderNumber), ?1) > 0 OR instr(lower(COALESCE(customerName, '')), ?1) > 0 "
                              "ORDER BY createdOn DESC, id DESC LIMIT ?2");
    const std::string needle = historySearch.toStdString();
    for (auto _ : state) {
        query.bind(1, needle);
        query.bind(2, int64_t{historyPage});
        benchmark::DoNotOptimize(readHistoryRows(query));
    }
}

// As the history screen reads it: on the database reader's thread, timed by the clock on the wall.
void historySummaryStore(benchmark::State& state) {
    for (auto _ : state) {
        std::function<OrderService::Summary(SQLite::Database&)> read = [](SQLite::Database& db) {
            return OrderService::instance().getOrdersSummary(db, QString());
        };
        benchmark::DoNotOptimize(QCoro::waitFor(DatabaseReader::read(std::move(read))));
    }
}

// The same exact sum as the store's: each stored total read as a double and turned into whole minor
// units by the program's one rule, the units added as integers. (SQLite's TOTAL of the doubles would
// be less work, but it carries the binary error of every addition: not a total the screen may show.)
// The query reads the index of the orders' figures, as the planner picks it for the one column.
void historySummaryRaw(benchmark::State& state) {
    bench::RawStatement query("SELECT totalAmount FROM orders");
    for (auto _ : state) {
        int64_t count = 0;
        int64_t minorUnits = 0;
        while (query.step()) {
            ++count;
            minorUnits += Money::fromDouble(query.real(0)).minorUnits();
        }
        query.reset();
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(minorUnits);
    }
}

OrderData fiveLineSale() {
    OrderData data;
    data.orderNumber = QStringLiteral("ORD1750000000000");
    data.date = QDateTime::currentDateTime();
    data.customerName = QStringLiteral("Sana Mir");
    for (int n = 1; n <= 5; ++n) {
        const Money price = *Money::parse(u"120.50");
        data.figures.items.append({QStringLiteral("Product %1").arg(n), n, price, price.times(qint64(n))});
    }
    data.figures.subtotal = *Money::parse(u"1807.50");
    data.figures.totalAmount = data.figures.subtotal;
    data.figures.cashReceived = Money::fromWhole(2000);
    data.figures.change = *Money::parse(u"192.50");
    return data;
}

void renderReceipt(benchmark::State& state, const char* printerType) {
    Settings settings;
    settings.printerType = QString::fromLatin1(printerType);
    settings.companyName = QStringLiteral("Corner Shop");
    settings.address = QStringLiteral("12 Mall Road");
    settings.phone = QStringLiteral("0300 1234567");
    const OrderData sale = fiveLineSale();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReceiptService::renderPdf(sale, settings, std::nullopt));
    }
}

} // namespace

BENCHMARK(historyFirstPageStore)->Name("HistoryFirstPage/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(historyFirstPageRaw)->Name("HistoryFirstPage/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(historySearchPageStore)->Name("HistorySearchPage/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(historySearchPageRaw)->Name("HistorySearchPage/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(historySummaryStore)->Name("HistorySummary/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(historySummaryRaw)->Name("HistorySummary/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(renderReceipt, thermal, "80mm Thermal")->Name("ReceiptRender/thermal")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderReceipt, a4, "A4")->Name("ReceiptRender/a4")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv, true);
}
