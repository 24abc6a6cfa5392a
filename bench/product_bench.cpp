// Product lookups of the till and the catalogue, each beside raw SQL doing the same work.
#include "bench_support.h"
#include "models/product.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
SQLite::Database& db() {
    return DatabaseService::instance().database();
}

// What a hand-written store would do: read the columns of the products row by position.
Product readRaw(SQLite::Statement& query) {
    auto text = [&query](int column) {
        return QString::fromUtf8(query.getColumn(column).getText());
    };
    auto optionalText = [&query, &text](int column) {
        return query.getColumn(column).isNull() ? std::optional<QString>()
                                                : std::optional<QString>(text(column));
    };
    auto optionalReal = [&query](int column) {
        return query.getColumn(column).isNull() ? std::optional<double>()
                                                : query.getColumn(column).getDouble();
    };
    Product product;
    product.id = query.getColumn(0).getInt64();
    if (!query.getColumn(1).isNull()) {
        product.serverId = query.getColumn(1).getInt64();
    }
    product.name = text(2);
    product.sku = text(3);
    product.category = text(4);
    product.brand = text(5);
    product.purchasePrice = query.getColumn(6).getDouble();
    product.salePrice = query.getColumn(7).getDouble();
    product.margin = optionalReal(8);
    product.unit = text(9);
    product.quantity = query.getColumn(10).getInt64();
    product.createdBy = text(11);
    product.description = optionalText(12);
    product.discountValue = optionalReal(13);
    product.quantityAlert = query.getColumn(14).getInt64();
    product.productType = text(15);
    product.status = query.getColumn(16).getInt64();
    product.imagePath = optionalText(17);
    product.createdOn = QDateTime::fromString(text(18), Qt::ISODateWithMs);
    product.isSynced = query.getColumn(19).getInt64();
    return product;
}

int randomProduct() {
    return 1 + static_cast<int>(QRandomGenerator::global()->bounded(bench::shop().size.products));
}

void productBySkuStore(benchmark::State& state) {
    for (auto _ : state) {
        auto product =
            LocalProductService::instance().getProductBySku(DatasetBuilder::skuOf(randomProduct()));
        benchmark::DoNotOptimize(product);
    }
}

void productBySkuRaw(benchmark::State& state) {
    for (auto _ : state) {
        SQLite::Statement query(db(), "SELECT * FROM products WHERE sku = ? LIMIT 1");
        query.bind(1, DatasetBuilder::skuOf(randomProduct()).toStdString());
        std::optional<Product> product;
        if (query.executeStep()) {
            product = readRaw(query);
        }
        benchmark::DoNotOptimize(product);
    }
}

void productByBarcodeStore(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<Product> product;
        const QString value = DatasetBuilder::barcodeValueOf(randomProduct());
        if (const auto id = LocalBarcodeService::instance().productIdForBarcodeValue(value)) {
            product = LocalProductService::instance().getProductById(*id);
        }
        benchmark::DoNotOptimize(product);
    }
}

void productByBarcodeRaw(benchmark::State& state) {
    for (auto _ : state) {
        SQLite::Statement query(db(),
                                "SELECT p.* FROM generated_barcodes b JOIN products p ON p.id = b.productId "
                                "WHERE b.barcodeValue = ? ORDER BY b.id LIMIT 1");
        query.bind(1, DatasetBuilder::barcodeValueOf(randomProduct()).toStdString());
        std::optional<Product> product;
        if (query.executeStep()) {
            product = readRaw(query);
        }
        benchmark::DoNotOptimize(product);
    }
}

void activeProductsStore(benchmark::State& state) {
    for (auto _ : state) {
        QList<Product> products = LocalProductService::instance().getActiveProducts();
        benchmark::DoNotOptimize(products);
        state.counters["rows"] = static_cast<double>(products.size());
    }
}

void activeProductsRaw(benchmark::State& state) {
    for (auto _ : state) {
        SQLite::Statement query(db(), "SELECT * FROM products WHERE status = ?");
        query.bind(1, 1);
        QList<Product> products;
        while (query.executeStep()) {
            products.append(readRaw(query));
        }
        benchmark::DoNotOptimize(products);
        state.counters["rows"] = static_cast<double>(products.size());
    }
}
} // namespace

BENCHMARK(productBySkuStore)->Name("ProductBySku/store");
BENCHMARK(productBySkuRaw)->Name("ProductBySku/raw");
BENCHMARK(productByBarcodeStore)->Name("ProductByBarcodeValue/store");
BENCHMARK(productByBarcodeRaw)->Name("ProductByBarcodeValue/raw");
BENCHMARK(activeProductsStore)->Name("ActiveProducts/store")->Unit(benchmark::kMillisecond);
BENCHMARK(activeProductsRaw)->Name("ActiveProducts/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
