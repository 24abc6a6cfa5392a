#pragma once

#include <QString>
#include <optional>
#include <vector>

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
        int customers = 500;
        int suppliers = 40;
        int employees = 20;
        int purchases = 1000;
        int shifts = 365; // one a day, the latest still open
        int cashEntries = 2000;
    };

    explicit DatasetBuilder(SQLite::Database& db, unsigned seed = 20261214);

    void build(const Size& size);

    void addCategories();
    void addProducts(int count);
    void addOrders(int count);
    // The owner, two staff users with their permissions, and the settings row.
    void addUsersAndSettings();
    void addCustomers(int count);
    void addSuppliers(int count);
    void addEmployees(int count);
    // Bills of the suppliers with their lines and the stock movements they caused.
    void addPurchases(int count);
    // Payments on the bills, credit notes, and a few returns with their lines.
    void addSupplierLedger();
    // SIMs, their packages and the load sold; digital accounts and their transfers.
    void addFinance();
    // Sales on hold, deletions still to reach the server and the keys of unanswered order creates.
    void addHeldCartsAndPendingDeletes();
    // One Code128 label row per product, its value barcodeValueOf(id).
    void addGeneratedBarcodes();
    // Daily shifts of user 1 (09:00 to 21:00), ending today; the latest is still active.
    void addShifts(int count);
    // Cash in and out spread over the last year.
    void addCashTransactions(int count);

    // SKU of the n-th product (1-based), as addProducts writes it.
    static QString skuOf(int n);
    // Server id of the n-th product, when it has one; ids past the products are those of products
    // sold and deleted since (order lines still carry them).
    static qint64 serverIdOf(int n);
    // Barcode value of the label of the product with this id, as addGeneratedBarcodes writes it.
    static QString barcodeValueOf(qint64 productId);

private:
    // What an order line takes from its product.
    struct CatalogueEntry {
        int localId = 0;
        std::optional<qint64> serverId;
        QString name;
        double price = 0;
    };

    SQLite::Database& _db;
    unsigned _seed;
    int _productCount = 0;
    int _supplierCount = 0;
    int _purchaseCount = 0;
    std::vector<CatalogueEntry> _catalogue;
};
