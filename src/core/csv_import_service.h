#pragma once

#include "models/product.h"
#include "models/supplier.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class FilePicker;

// What an import did. Products and suppliers count "success" and "failed"; purchases count
// "success" (purchases stored whole) and "lines" (their lines). "total" is what was read from the
// file; "errors" the texts of the refused rows or groups, in file order.
struct CsvImportResult {
    int success = 0;
    int failed = 0;
    int lines = 0;
    int total = 0;
    QStringList errors;
};

// One line of a purchase file, its product found.
struct PurchaseCsvLine {
    QString supplier;
    QString date;
    QString reference;
    qint64 productId = 0;
    QString productName; // the stored name
    qint64 quantity = 1;
    double price = 0;
};

// The lines of one purchase: those sharing a reference, or one line without a reference. The key is
// the reference, or "__auto_" and a running number.
struct PurchaseCsvGroup {
    QString key;
    QList<PurchaseCsvLine> lines;
};

// Brings products, suppliers and purchases in from a CSV file the user picks. Everything goes to
// the local store only, unsynced; the synchronisation sends it later. Rows are written in batches of
// about batchSize, each batch one transaction: a refused product or supplier (one statement) or
// purchase (a savepoint around its rows) undoes only itself; between batches the interface gets its
// turn. Failures that end an import
// are raised as AppError; refused rows are listed in the result.
class CsvImportService {
public:
    static constexpr int batchSize = 500;

    static CsvImportService& instance();

    // The picker that asks for the file (the system's dialog in the program).
    void setFilePicker(std::shared_ptr<FilePicker> picker) { _picker = std::move(picker); }

    // The chosen CSV file, or nothing when the user cancels. Raises "Error picking file: " and the
    // cause.
    std::optional<QString> pickCsvFile();

    // Products: pick, read, store. Every failure is raised as "Import failed: " and its cause.
    QCoro::Task<CsvImportResult> importFromCsv();
    // The products of the file; failures raised as "CSV parsing error: " and the cause.
    QList<Product> parseCsvFile(const QString& path);
    // A product whose SKU is stored is refused. A failure outside the rows raises "Database import
    // error: " and the cause; the batches stored before it stay.
    QCoro::Task<CsvImportResult> importProductsToDB(QList<Product> products);

    // Suppliers: pick, read, store. Failures reach the caller as they are.
    QCoro::Task<CsvImportResult> importSuppliersFromCsv();
    QList<Supplier> parseSupplierCsv(const QString& path);
    // A supplier whose e-mail is stored is refused; suppliers without e-mail never are.
    QCoro::Task<CsvImportResult> importSuppliersToDB(QList<Supplier> suppliers);

    // Purchases: pick, read, store. Failures outside a group's storing reach the caller as they are.
    QCoro::Task<CsvImportResult> importPurchasesFromCsv();
    // The file's lines whose product is found, grouped (groups in the order their keys first
    // appear). A line matches the first product, in the store's order, whose SKU or name equals the
    // line's ignoring case; lines without a product are dropped.
    QList<PurchaseCsvGroup> parsePurchaseCsv(const QString& path);
    // Each group is one purchase with its lines, the stock they raise and, when its supplier is not
    // found by name, a new supplier; a group is stored whole or not at all.
    QCoro::Task<CsvImportResult> importPurchasesToDB(QList<PurchaseCsvGroup> groups);

    // A whole number: "," removed, then decimal digits with an optional sign, or hexadecimal after
    // "0x" (never octal: 007 is 7). Anything else, a fraction included, gives the fallback.
    static qint64 parseInt(const QString& text, qint64 fallback);
    // A decimal number: "," removed, then digits with an optional point and exponent. Anything else,
    // and values that are not finite, give the fallback.
    static double parseDouble(const QString& text, double fallback);
    // Day/month/year at local midnight; values outside the calendar roll over (month 13 is January of
    // the next year). Fewer than three parts, or a part that is not a whole number, give now.
    static QDateTime parseDmy(const QString& text);

private:
    CsvImportService() = default;

    std::shared_ptr<FilePicker> _picker;
};
