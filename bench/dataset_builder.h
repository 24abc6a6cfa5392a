#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// Fills a database with a realistic synthetic shop. Rows are written with bound statements, each
// family in one transaction. The same seed gives the same shop.
class DatasetBuilder {
public:
    struct Size {
        int products = 1000;
        int orders = 10000;
    };

    explicit DatasetBuilder(SQLite::Database& db, unsigned seed = 20261214);

    void build(const Size& size);

    void addCategories();
    void addProducts(int count);
    void addOrders(int count);

    // SKU of the n-th product (1-based), as addProducts writes it.
    static QString skuOf(int n);

private:
    SQLite::Database& _db;
    unsigned _seed;
    int _productCount = 0;
};
