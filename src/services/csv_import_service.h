#pragma once

#include "models/csv_import_result.h"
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

// One named data row of a product file: the product it makes, or why it is refused.
struct ProductCsvRow {
    int row = 0; // its row in the file, the header being row 1
    std::optional<Product> product;
    QString refusal; // when there is no product: "Row 4: Sale price "abc" is not a number"
};

// One line of a purchase file, its product found.
struct PurchaseCsvLine {
    int row = 0; // its row in the file, the header being row 1
    QString supplier;
    QString date;
    QString reference;
    qint64 productId = 0;
    QString productName; // the stored name
    qint64 quantity = 1;
    double price = 0;
    // Why the row cannot be stored ("Row 4: Quantity 3000000000 is out of range"); empty when it can.
    QString refusal;
};

// The lines of one purchase: those sharing a reference, or one line without a reference. The key is
// the reference, or "__auto_" and a running number. A group with a refused line is not stored.
struct PurchaseCsvGroup {
    QString key;
    QList<PurchaseCsvLine> lines;
};

// Brings products, suppliers and purchases in from a CSV file the user picks. Everything goes to
// the local store only, unsynced; the synchronisation sends it later. The file is read and split
// into rows on a worker thread; the rows are written on the calling thread in batches of about
// batchSize, each batch one transaction: a refused product or supplier (one statement) or purchase
// (a savepoint around its rows) undoes only itself; between batches the interface gets its turn.
// Failures that end an import are raised as AppError; refused rows are listed in the result. A
// failure that ends a batch (its commit, or a write after which the database had ended the whole
// transaction: a full disk, an I/O error) ends the import: nothing of that batch stays, the batches
// before it do, and the failure's text ends with what they went through and stored ("Before the
// failure, the file's rows up to row 501 were done: 500 products stored. ...", or "Nothing from the
// file was stored."). It is raised as CsvImportStopped, which carries what those batches did.
class CsvImportService {
public:
    static constexpr int batchSize = 500;

    static CsvImportService& instance();

    // The picker that asks for the file (the system's dialog in the program).
    void setFilePicker(std::shared_ptr<FilePicker> picker) { _picker = std::move(picker); }

    // The chosen CSV file, or nothing when the user cancels. Raises "Error picking file: " and the
    // cause.
    std::optional<QString> pickCsvFile();

    // Products: pick, then importProductFile. Every failure is raised as "Import failed: " and its
    // cause.
    QCoro::Task<CsvImportResult> importFromCsv();
    // Reads the file and stores its products. The file is read and split on a worker thread, which
    // then makes the products of each batch of rows while the batch before is stored here. Columns
    // are found by their names ("name", "saleprice"...) or by the headers the product export writes
    // ("Product Name", "Sale Price"...). A column the file lacks takes its default ("General",
    // "Generic", "Pc"...); an empty cell of category, brand or unit stays empty, as the export writes
    // a product without them; a row without a name is left out. A row whose price is no amount or
    // below 0, or whose quantity is no whole number or below 0, is refused with its row number and
    // the reason, listed and counted as failed; so is a product whose SKU is stored. A file that
    // cannot be read or split raises "CSV parsing error: " and the cause before anything is stored;
    // a failure outside the rows, or one that ended the transaction, raises "Database import error: "
    // and the cause (so does a failure while making a later batch, as "CSV parsing error: "), and the
    // batches stored before it stay.
    QCoro::Task<CsvImportResult> importProductFile(QString path);

    // Suppliers: pick, read (on a worker thread), store. Failures reach the caller as they are.
    QCoro::Task<CsvImportResult> importSuppliersFromCsv();
    // The suppliers of the file. Touches no database.
    static QList<Supplier> parseSupplierCsv(const QString& path);
    // A supplier whose e-mail is stored is refused; suppliers without e-mail never are.
    QCoro::Task<CsvImportResult> importSuppliersToDB(QList<Supplier> suppliers);

    // Purchases: pick, then importPurchaseFile. Failures outside a group's storing reach the caller
    // as they are.
    QCoro::Task<CsvImportResult> importPurchasesFromCsv();
    // Reads the file's rows on a worker thread, finds their products (parsePurchaseRows) and stores
    // the groups (importPurchasesToDB).
    QCoro::Task<CsvImportResult> importPurchaseFile(QString path);
    // The rows' lines whose product is found, grouped (groups in the order their keys first
    // appear). A line matches the first product, in the store's order, whose SKU or name equals the
    // line's ignoring case; lines without a product are dropped.
    QList<PurchaseCsvGroup> parsePurchaseRows(const QList<QStringList>& rows);
    // Each group is one purchase with its lines, the stock they raise and, when its supplier is not
    // found by name, a new supplier; a group is stored whole or not at all. A group without a
    // reference gets the one a new purchase gets (PurchaseReferences): the server takes no purchase
    // without one.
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
    // As parseDmy, but nothing for whole numbers beyond the calendar's reach (a year past 100,000, a
    // day past 36,500,000 either way), which parseDmy reads as now.
    static std::optional<QDateTime> readDmy(const QString& text);

private:
    CsvImportService() = default;

    // Why a purchase line cannot be stored ("Row 4: " and the reason): a quantity a line cannot hold
    // (beyond 2,147,483,647 either way), a quantity times price beyond what an amount may be, a date
    // beyond the calendar's reach. Empty when it can.
    static QString purchaseCsvRefusal(const PurchaseCsvLine& line);
    // The refusals of the group's lines, in file order; the last one names the purchase when other
    // lines of it were fine (a purchase is stored whole or not at all).
    static QStringList purchaseCsvRefusals(const PurchaseCsvGroup& group);

    std::shared_ptr<FilePicker> _picker;
};
