// Product lookups of the till and the catalogue, each beside its floor doing the same work.
#include "bench_support.h"
#include "models/product.h"
#include "services/local_product_service.h"

#include <cstdio>

namespace {
// A products row as plain values: what the floor reads.
struct PlainProduct {
    // The optional fields keep a NULL column apart from 0 or an empty text; the others are read as
    // plain values.
    int64_t id = 0;
    std::optional<int64_t> serverId;
    std::string name;
    std::string sku;
    std::string category;
    std::string brand;
    double purchasePrice = 0;
    double salePrice = 0;
    std::optional<double> margin;
    std::string unit;
    int64_t quantity = 0;
    std::string createdBy;
    std::optional<std::string> description;
    std::optional<double> discountValue;
    int64_t quantityAlert = 0;
    std::string productType;
    int64_t status = 0;
    std::optional<std::string> imagePath;
    std::string createdOn;
    int64_t isSynced = 0;
};

// The columns of the products table in the order plainProduct reads them, behind the table's alias p.
const std::string productColumns =
    "p.id, p.serverId, p.name, p.sku, p.category, p.brand, p.purchasePrice, p.salePrice, p.margin, p.unit, "
    "p.quantity, p.createdBy, p.description, p.discountValue, p.quantityAlert, p.productType, p.status, "
    "p.imagePath, p.createdOn, p.isSynced";

// Reads by position: indexes 0 to 19 have to match the order of productColumns, so a column added
// in the middle shifts each index after it. Call it only after step has returned true and before
// reset, while the statement stands on a row.
PlainProduct plainProduct(const bench::RawStatement& row) {
    PlainProduct product;
    product.id = row.integer(0);
    product.serverId = row.optionalInteger(1);
    product.name = row.text(2);
    product.sku = row.text(3);
    product.category = row.text(4);
    product.brand = row.text(5);
    product.purchasePrice = row.real(6);
    product.salePrice = row.real(7);
    product.margin = row.optionalReal(8);
    product.unit = row.text(9);
    product.quantity = row.integer(10);
    product.createdBy = row.text(11);
    product.description = row.optionalText(12);
    product.discountValue = row.optionalReal(13);
    product.quantityAlert = row.integer(14);
    product.productType = row.text(15);
    product.status = row.integer(16);
    product.imagePath = row.optionalText(17);
    product.createdOn = row.text(18);
    product.isSynced = row.integer(19);
    return product;
}

// As DatasetBuilder::skuOf.
std::string plainSku(int n) {
    char text[32];
    // Pads to six digits, so 42 gives SKU-000042; a longer number is written in full, and the
    // buffer has room for any int.
    std::snprintf(text, sizeof text, "SKU-%06d", n);
    return text;
}

// As DatasetBuilder::barcodeValueOf.
std::string plainBarcodeValue(int productId) {
    // The LL makes the sum 64 bits wide, as the base doesn't fit in 32: product 42 gives
    // 200000000042.
    return std::to_string(200000000000LL + productId);
}

// Makes the lookup keys before the timed loop, so their formatting isn't measured. Key is named by
// the caller because it can't be deduced from make: QString for the store cases, std::string for
// the raw ones. Both kinds take their product numbers from bench::randomProductNumbers.
template <typename Key, typename Make> std::vector<Key> lookupKeys(Make make) {
    std::vector<Key> keys;
    for (const int n : bench::randomProductNumbers()) {
        keys.push_back(make(n));
    }
    return keys;
}

void productBySkuStore(benchmark::State& state) {
    const auto skus = lookupKeys<QString>(&DatasetBuilder::skuOf);
    size_t next = 0;
    for (auto _ : state) {
        // Walks through the keys and starts over at the end, so the iterations don't all ask for
        // the same product. The list must not be empty, since the remainder by its size would be
        // undefined.
        auto product = LocalProductService::instance().getProductBySku(skus[next++ % skus.size()]);
        benchmark::DoNotOptimize(product);
    }
}

void productBySkuRaw(benchmark::State& state) {
    const auto skus = lookupKeys<std::string>(&plainSku);
    // Prepared once; each iteration only binds a new SKU. LIMIT 1 lets SQLite stop at the first
    // match.
    bench::RawStatement query("SELECT " + productColumns + " FROM products p WHERE p.sku = ? LIMIT 1");
    size_t next = 0;
    for (auto _ : state) {
        query.bind(1, skus[next++ % skus.size()]);
        // Stays empty when no row matches, so a miss is a valid result.
        std::optional<PlainProduct> product;
        if (query.step()) {
            product = plainProduct(query);
        }
        // Has to follow the reading of the row, which it ends, and come before the next bind,
        // which SQLite refuses on a stepped statement.
        query.reset();
        benchmark::DoNotOptimize(product);
    }
}

void productByBarcodeStore(benchmark::State& state) {
    const auto values = lookupKeys<QString>([](int n) { return DatasetBuilder::barcodeValueOf(n); });
    size_t next = 0;
    for (auto _ : state) {
        auto product =
            LocalProductService::instance().getProductByBarcodeValue(values[next++ % values.size()]);
        benchmark::DoNotOptimize(product);
    }
}

void productByBarcodeRaw(benchmark::State& state) {
    const auto values = lookupKeys<std::string>(&plainBarcodeValue);
    // The inner query picks the product of the matching barcode row with the lowest id, so a value
    // stored twice still leads to one product. Without a match it yields NULL, which equals no id,
    // and the outer query returns no row.
    bench::RawStatement query("SELECT " + productColumns +
                              " FROM products p WHERE p.id = (SELECT productId FROM generated_barcodes "
                              "WHERE barcodeValue = ? ORDER BY id LIMIT 1)");
    size_t next = 0;
    for (auto _ : state) {
        query.bind(1, values[next++ % values.size()]);
        std::optional<PlainProduct> product;
        if (query.step()) {
            product = plainProduct(query);
        }
        query.reset();
        benchmark::DoNotOptimize(product);
    }
}

void activeProductsStore(benchmark::State& state) {
    for (auto _ : state) {
        // The list is made and released within each iteration, so both are part of the measured
        // time.
        QList<Product> products = LocalProductService::instance().getActiveProducts();
        benchmark::DoNotOptimize(products);
        state.counters["rows"] = static_cast<double>(products.size());
    }
}

// Reads every matching row into a fresh vector on each iteration. The vector grows as rows arrive,
// with no size reserved, and that growth is timed too.
void activeProductsRaw(benchmark::State& state) {
    bench::RawStatement query("SELECT " + productColumns + " FROM products p WHERE p.status = ?");
    for (auto _ : state) {
        // Bound as a 64-bit integer, the type in which plainProduct reads the status back.
        query.bind(1, int64_t{1});
        std::vector<PlainProduct> products;
        while (query.step()) {
            products.push_back(plainProduct(query));
        }
        query.reset();
        benchmark::DoNotOptimize(products);
        // Overwritten on each iteration, so the last count is reported; differing counts for store
        // and raw would mean the two cases aren't doing the same work.
        state.counters["rows"] = static_cast<double>(products.size());
    }
}
} // namespace

// The part before the slash pairs a store case with its raw floor. Single lookups are reported in
// microseconds, the whole list in milliseconds.
BENCHMARK(productBySkuStore)->Name("ProductBySku/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(productBySkuRaw)->Name("ProductBySku/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(productByBarcodeStore)->Name("ProductByBarcodeValue/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(productByBarcodeRaw)->Name("ProductByBarcodeValue/raw")->Unit(benchmark::kMicrosecond);
// A warm-up first, then several runs each: the first run of a long case also pays for the growth of
// the allocator, whichever side comes first.
BENCHMARK(activeProductsStore)
    ->Name("ActiveProducts/store")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1)
    ->MinTime(3);
// Warm-up of one second and at least three seconds of measuring, the same as for the store case;
// change both together or the figures no longer compare.
BENCHMARK(activeProductsRaw)
    ->Name("ActiveProducts/raw")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1)
    ->MinTime(3);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
