#include "services/csv_import_service.h"
#include "services/csv_import_columns.h"
#include "models/csv_import_stopped.h"
#include "core/values/iso_date_time.h"

#include "core/shell/app_error.h"
#include "core/localization/app_language.h"
#include "core/values/csv_text.h"
#include "core/documents/file_picker.h"
#include "core/values/money.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/purchase_references.h"
#include "services/local_supplier_service.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The rows of a CSV file: at least a header and one data row.
QList<QStringList> csvImportRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    QList<QStringList> rows = CsvText::readUtf8(bytes);
    if (rows.size() < 2) {
        throw AppError(QStringLiteral("CSV must contain header + data"));
    }
    return rows;
}

// An amount as the store keeps it, in the currency's minor units: a plain decimal is read as written
// (further decimals rounded), any other number the decimal reader takes is rounded from its value.
// Nothing when the text is no amount (or too large to be one).
std::optional<Money> csvImportMoney(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char(','));
    if (const std::optional<Money> exact = Money::parse(plain)) {
        return exact;
    }
    const double value = CsvImportService::parseDouble(plain, std::nan(""));
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        return std::nullopt;
    }
    return Money::fromDouble(value);
}

double csvImportAmount(const QString& text, double fallback) {
    const std::optional<Money> amount = csvImportMoney(text);
    return amount ? amount->toDouble() : fallback;
}

// Reads a whole number the way parseInt does, without removing any ",".
std::optional<qint64> csvImportWholeNumber(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.size() > 2 && text.front() == QLatin1Char('0') &&
        (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The magnitude may reach 2^63 for the most negative value.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (const QChar c : text) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = c.unicode() - '0';
        } else if (base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f')) {
            digit = c.unicode() - 'a' + 10;
        } else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F')) {
            digit = c.unicode() - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        if (magnitude > (limit - quint64(digit)) / quint64(base)) {
            return std::nullopt;
        }
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    if (negative) {
        return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1
                   ? std::numeric_limits<qint64>::min()
                   : -qint64(magnitude);
    }
    return qint64(magnitude);
}

// The outcome of reading a file on a worker thread: what it gave, or the failure's text.
template <typename T> struct CsvWorkerRead {
    T value;
    std::optional<QString> failure;
};

template <typename T> CsvWorkerRead<T> csvReadOnWorker(T (*read)(const QString&), QString path) {
    CsvWorkerRead<T> outcome;
    try {
        outcome.value = read(path);
    } catch (const std::exception& error) {
        outcome.failure = AppError::messageOf(error);
    }
    return outcome;
}

// Runs read(path) on a worker thread; its failure is raised here, on the calling thread.
template <typename T> QCoro::Task<T> csvReadOffThread(T (*read)(const QString&), QString path) {
    CsvWorkerRead<T> outcome = co_await QtConcurrent::run(&csvReadOnWorker<T>, read, path);
    if (outcome.failure) {
        throw AppError(*outcome.failure);
    }
    co_return std::move(outcome.value);
}

// The interface gets its turn between two batches.
QCoro::Task<void> csvImportBreather() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// What a committed batch did, added to the import's result.
void csvImportAdd(CsvImportResult& result, const CsvImportResult& batch) {
    result.success += batch.success;
    result.failed += batch.failed;
    result.lines += batch.lines;
    result.errors.append(batch.errors);
}

// The failure that stopped an import once its batches had begun, and what of the file stays: the
// batches committed before it (the failing batch leaves nothing), whose result is kept. done tells
// which part of the file those batches went through (translated, "%1" the rows or items done, "%2"
// those stored), or nothing when no batch was committed.
[[noreturn]] void csvImportStopped(const QString& failure, const char* done, qsizetype through,
                                   const CsvImportResult& kept) {
    QString said = failure;
    while (said.endsWith(QLatin1Char('.'))) {
        said.chop(1);
    }
    const QString stays = through == 0
                              ? Lang::translate(QStringLiteral("Nothing from the file was stored."))
                              : Lang::translate(QString::fromLatin1(done)).arg(through).arg(kept.success);
    throw CsvImportStopped(said + QStringLiteral(". ") + stays, kept);
}

// Suppliers by their full name (trimmed, lower-cased); the first of a name counts.
class CsvImportSuppliers {
public:
    explicit CsvImportSuppliers(const QList<Supplier>& suppliers) {
        for (const Supplier& supplier : suppliers) {
            if (supplier.id) {
                add(supplier.fullName(), *supplier.id);
            }
        }
    }
    std::optional<qint64> find(const QString& text) const {
        const auto found = _ids.constFind(text.trimmed().toLower());
        return found == _ids.cend() ? std::nullopt : std::optional<qint64>(*found);
    }
    void add(const QString& fullName, qint64 id) {
        const QString key = fullName.trimmed().toLower();
        if (!_ids.contains(key)) {
            _ids.insert(key, id);
        }
    }

private:
    QHash<QString, qint64> _ids;
};

} // namespace

CsvImportService& CsvImportService::instance() {
    static CsvImportService service;
    return service;
}

std::optional<QString> CsvImportService::pickCsvFile() {
    try {
        if (!_picker) {
            throw AppError(QStringLiteral("no file picker"));
        }
        return _picker->pickFile(QStringLiteral("csv"));
    } catch (const std::exception& error) {
        throw AppError(QStringLiteral("Error picking file: ") + AppError::messageOf(error));
    }
}

// --- products --------------------------------------------------------------------------------

namespace {

// The columns of a product file with the headers the product export writes for them.
struct ProductCsvColumn {
    const char* name;
    const char* exportHeader; // nullptr when the export writes the name itself, or not the column
};

constexpr ProductCsvColumn productCsvColumns[] = {
    {"name", "Product Name"},
    {"sku", nullptr},
    {"category", nullptr},
    {"brand", nullptr},
    {"purchaseprice", "Purchase Price"},
    {"saleprice", "Sale Price"},
    {"margin", nullptr},
    {"unit", nullptr},
    {"quantity", nullptr},
    {"createdby", nullptr},
    {"description", nullptr},
    {"discountvalue", nullptr},
    {"quantityalert", nullptr},
    {"producttype", nullptr},
    {"status", nullptr},
};

// "name or Product Name, sku, ..." for the message of a file without a name column.
QString productCsvColumnList() {
    QStringList names;
    for (const ProductCsvColumn& column : productCsvColumns) {
        QString name = QString::fromLatin1(column.name);
        if (column.exportHeader) {
            name += QStringLiteral(" or ") + QString::fromLatin1(column.exportHeader);
        }
        names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

// A price cell: nothing written is 0; otherwise an amount of 0 or more, or why it is none.
std::optional<Money> productCsvPrice(const QString& cell, const QString& label, QStringList& problems) {
    if (cell.isEmpty()) {
        return Money();
    }
    const std::optional<Money> amount = csvImportMoney(cell);
    if (!amount) {
        problems.append(label + QStringLiteral(" \"") + cell + QStringLiteral("\" is not a number"));
        return std::nullopt;
    }
    if (amount->isNegative()) {
        problems.append(label + QLatin1Char(' ') + cell + QStringLiteral(" is below 0"));
        return std::nullopt;
    }
    return amount;
}

// A product file read and split into rows, its header's columns found: the products are made from
// it a part of the rows at a time (productCsvRows).
struct ProductCsvFile {
    QList<QStringList> rows; // the header first
    // Where each column sits (-1 when the file has none).
    qsizetype nameAt = -1, skuAt = -1, categoryAt = -1, brandAt = -1, purchasePriceAt = -1, salePriceAt = -1,
              marginAt = -1, unitAt = -1, quantityAt = -1, createdByAt = -1, descriptionAt = -1,
              discountValueAt = -1, quantityAlertAt = -1, productTypeAt = -1, statusAt = -1;
    // Rows are read within moments of each other: they share the time they were read.
    QString readAt;
    // The data rows with a name: one product (or refusal) each.
    qsizetype named = 0;
    // Generated SKUs of rows read in the same millisecond get "-2", "-3"... so they stay apart.
    QHash<QString, int> generatedSkus;
};

// Reads and splits the file and finds its columns; raises "CSV parsing error: " and the cause, also
// when the file has no "name" column or no row with a name.
ProductCsvFile readProductCsvFile(const QString& path) {
    try {
        ProductCsvFile file;
        file.rows = csvImportRows(path);
        CsvImportColumns columns(file.rows.first());
        for (const ProductCsvColumn& column : productCsvColumns) {
            if (column.exportHeader) {
                columns.addAlias(QString::fromLatin1(column.name),
                                 QString::fromLatin1(column.exportHeader).toLower());
            }
        }
        if (!columns.has(QStringLiteral("name"))) {
            throw AppError(QStringLiteral("Missing \"name\" column; the columns read are ") +
                           productCsvColumnList());
        }
        const auto at = [&columns](const char* name) { return columns.position(QString::fromLatin1(name)); };
        file.nameAt = at("name");
        file.skuAt = at("sku");
        file.categoryAt = at("category");
        file.brandAt = at("brand");
        file.purchasePriceAt = at("purchaseprice");
        file.salePriceAt = at("saleprice");
        file.marginAt = at("margin");
        file.unitAt = at("unit");
        file.quantityAt = at("quantity");
        file.createdByAt = at("createdby");
        file.descriptionAt = at("description");
        file.discountValueAt = at("discountvalue");
        file.quantityAlertAt = at("quantityalert");
        file.productTypeAt = at("producttype");
        file.statusAt = at("status");
        file.readAt = IsoDateTime::now();
        for (qsizetype r = 1; r < file.rows.size(); ++r) {
            if (!CsvImportColumns::valueAt(file.rows.at(r), file.nameAt).isEmpty()) {
                ++file.named;
            }
        }
        if (file.named == 0) {
            throw AppError(QStringLiteral("No valid products found"));
        }
        return file;
    } catch (const std::exception& error) {
        throw AppError(QStringLiteral("CSV parsing error: ") + AppError::messageOf(error));
    }
}

// The products of the data rows from (a row number of rows, the header being 0) to end: a row
// without a name is left out.
QList<ProductCsvRow> productCsvRows(ProductCsvFile& file, qsizetype from, qsizetype end) {
    QList<ProductCsvRow> products;
    products.reserve(end - from);
    for (qsizetype r = from; r < end; ++r) {
        const QStringList& row = file.rows.at(r);
        const QString name = CsvImportColumns::valueAt(row, file.nameAt);
        if (name.isEmpty()) {
            continue;
        }
        ProductCsvRow read;
        read.row = static_cast<int>(r + 1);
        QStringList problems;
        const std::optional<Money> purchasePrice =
            productCsvPrice(CsvImportColumns::valueAt(row, file.purchasePriceAt),
                            QStringLiteral("Purchase price"), problems);
        const std::optional<Money> salePrice = productCsvPrice(
            CsvImportColumns::valueAt(row, file.salePriceAt), QStringLiteral("Sale price"), problems);
        const QString quantity = CsvImportColumns::valueAt(row, file.quantityAt);
        const std::optional<qint64> stock =
            quantity.isEmpty() ? std::optional<qint64>(0)
                               : csvImportWholeNumber(QString(quantity).remove(QLatin1Char(',')));
        if (!stock) {
            problems.append(QStringLiteral("Quantity \"") + quantity +
                            QStringLiteral("\" is not a whole number"));
        } else if (*stock < 0) {
            problems.append(QStringLiteral("Quantity ") + quantity + QStringLiteral(" is below 0"));
        }
        if (!problems.isEmpty()) {
            read.refusal = QStringLiteral("Row ") + QString::number(read.row) + QStringLiteral(": ") +
                           problems.join(QStringLiteral("; "));
            products.append(std::move(read));
            continue;
        }

        Product product;
        product.name = name;
        product.sku = CsvImportColumns::valueAt(row, file.skuAt);
        if (product.sku.isEmpty()) {
            const QString base =
                QStringLiteral("SKU") + QString::number(QDateTime::currentMSecsSinceEpoch());
            const int seen = ++file.generatedSkus[base];
            product.sku = seen == 1 ? base : base + QLatin1Char('-') + QString::number(seen);
        }
        product.category = CsvImportColumns::textAt(row, file.categoryAt, QStringLiteral("General"));
        product.brand = CsvImportColumns::textAt(row, file.brandAt, QStringLiteral("Generic"));
        product.purchasePrice = *purchasePrice;
        product.salePrice = *salePrice;
        const QString margin = CsvImportColumns::valueAt(row, file.marginAt);
        product.margin =
            margin.isEmpty() ? *salePrice - *purchasePrice : csvImportMoney(margin).value_or(Money());
        product.unit = CsvImportColumns::textAt(row, file.unitAt, QStringLiteral("Pc"));
        product.quantity = *stock;
        product.createdBy = CsvImportColumns::valueAt(row, file.createdByAt, QStringLiteral("admin"));
        const QString description = CsvImportColumns::valueAt(row, file.descriptionAt);
        if (!description.isEmpty()) {
            product.description = description;
        }
        product.discountValue =
            csvImportMoney(CsvImportColumns::valueAt(row, file.discountValueAt)).value_or(Money());
        product.quantityAlert = CsvImportService::parseInt(CsvImportColumns::valueAt(row, file.quantityAlertAt), 0);
        product.productType =
            CsvImportColumns::valueAt(row, file.productTypeAt, QStringLiteral("product"));
        product.status = CsvImportService::parseInt(CsvImportColumns::valueAt(row, file.statusAt), 1);
        product.createdOn = file.readAt;
        product.isSynced = 0;
        read.product = std::move(product);
        products.append(std::move(read));
    }
    return products;
}

void initProductStore() {
    try {
        LocalProductService::instance().init();
    } catch (const std::exception& error) {
        throw AppError(QStringLiteral("Database import error: ") + AppError::messageOf(error));
    }
}

// Stores the rows in one transaction and adds what they did to result once it is committed: a
// refused row is counted with its reason; a product whose SKU is stored (before or by this import)
// is refused. A failure outside the rows, or one that ended the transaction, raises "Database
// import error: " and the cause, and nothing of the batch stays; the batches stored before stay.
void storeProductBatch(const QList<ProductCsvRow>& rows, CsvImportResult& result) {
    LocalProductService& store = LocalProductService::instance();
    SQLite::Database& db = DatabaseService::db();
    const qsizetype end = rows.size();
    qsizetype next = 0;
    CsvImportResult batchResult;
    // One batch: no wait inside it, one commit at its end.
    QString failure;
    try {
        NestedTransaction batch(db);
        // The batch's SKUs already stored, asked at once; those stored by the batch itself are
        // added as it goes.
        QStringList batchSkus;
        for (qsizetype i = next; i < end; ++i) {
            if (rows.at(i).product) {
                batchSkus.append(rows.at(i).product->sku);
            }
        }
        QSet<QString> taken = store.existingSkus(batchSkus);
        LocalProductService::NewProducts added;
        for (; next < end; ++next) {
            const ProductCsvRow& row = rows.at(next);
            if (!row.product) {
                batchResult.errors.append(row.refusal);
                ++batchResult.failed;
                continue;
            }
            const Product& product = *row.product;
            try {
                if (taken.contains(product.sku)) {
                    batchResult.errors.append(QStringLiteral("SKU ") + product.sku +
                                              QStringLiteral(" already exists"));
                    ++batchResult.failed;
                    continue;
                }
                // One statement: when it fails, it leaves nothing behind.
                added.add(product);
                taken.insert(product.sku);
                ++batchResult.success;
            } catch (const std::exception& error) {
                NestedTransaction::raiseIfLost(db, error);
                batchResult.errors.append(product.sku + QStringLiteral(": ") + AppError::messageOf(error));
                ++batchResult.failed;
            }
        }
        batch.commit();
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (!failure.isEmpty()) {
        throw AppError(QStringLiteral("Database import error: ") + failure);
    }
    csvImportAdd(result, batchResult);
}

void logProductImport(const CsvImportResult& result) {
    // One line for the whole file rather than one per product.
    qInfo().noquote()
        << QStringLiteral("Products imported: %1 stored, %2 refused").arg(result.success).arg(result.failed);
}

} // namespace

QCoro::Task<CsvImportResult> CsvImportService::importFromCsv() {
    std::optional<CsvImportResult> result;
    QString failure;
    std::optional<CsvImportResult> kept;
    try {
        const std::optional<QString> path = pickCsvFile();
        if (!path) {
            throw AppError(QStringLiteral("No file selected"));
        }
        const QString chosen = *path;
        result = co_await importProductFile(chosen);
    } catch (const CsvImportStopped& stopped) {
        failure = stopped.message();
        kept = stopped.kept();
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (kept) {
        throw CsvImportStopped(QStringLiteral("Import failed: ") + failure, *kept);
    }
    if (!result) {
        throw AppError(QStringLiteral("Import failed: ") + failure);
    }
    co_return *result;
}

QCoro::Task<CsvImportResult> CsvImportService::importProductFile(QString path) {
    // The file is read and split on a worker thread; then the worker makes the products of one batch
    // of rows while the batch before is stored here.
    ProductCsvFile read = co_await csvReadOffThread(&readProductCsvFile, path);
    const auto file = std::make_shared<ProductCsvFile>(std::move(read));
    CsvImportResult result;
    result.total = static_cast<int>(file->named);
    initProductStore();
    const qsizetype rowCount = file->rows.size();
    const auto batchFrom = [file, rowCount](qsizetype from) {
        return QtConcurrent::run([file, from, rowCount] {
            CsvWorkerRead<QList<ProductCsvRow>> made;
            try {
                made.value = productCsvRows(*file, from, std::min(rowCount, from + batchSize));
            } catch (const std::exception& error) {
                made.failure = QStringLiteral("CSV parsing error: ") + AppError::messageOf(error);
            }
            return made;
        });
    };
    qsizetype from = 1;
    QFuture<CsvWorkerRead<QList<ProductCsvRow>>> making = batchFrom(from);
    // The last row of the file (the header being row 1) in a committed batch; 0 before the first.
    qsizetype doneThrough = 0;
    const char* done = "Before the failure, the file's rows up to row %1 were done: %2 products stored. "
                       "Import only the later rows again.";
    for (;;) {
        CsvWorkerRead<QList<ProductCsvRow>> made = co_await making;
        if (made.failure) {
            csvImportStopped(*made.failure, done, doneThrough, result);
        }
        from += batchSize;
        const bool more = from < rowCount;
        if (more) {
            making = batchFrom(from);
        }
        try {
            storeProductBatch(made.value, result);
        } catch (const std::exception& error) {
            csvImportStopped(AppError::messageOf(error), done, doneThrough, result);
        }
        doneThrough = std::min(rowCount, from);
        if (!more) {
            break;
        }
        co_await csvImportBreather();
    }
    logProductImport(result);
    co_return result;
}

// --- suppliers -------------------------------------------------------------------------------

QCoro::Task<CsvImportResult> CsvImportService::importSuppliersFromCsv() {
    const std::optional<QString> path = pickCsvFile();
    if (!path) {
        throw AppError(QStringLiteral("No file selected"));
    }
    const QString chosen = *path;
    QList<Supplier> suppliers = co_await csvReadOffThread(&CsvImportService::parseSupplierCsv, chosen);
    co_return co_await importSuppliersToDB(std::move(suppliers));
}

QList<Supplier> CsvImportService::parseSupplierCsv(const QString& path) {
    const QList<QStringList> rows = csvImportRows(path);
    const CsvImportColumns columns(rows.first());
    if (!columns.has(QStringLiteral("name")) && !columns.has(QStringLiteral("firstname")) &&
        !columns.has(QStringLiteral("lastname"))) {
        throw AppError(QStringLiteral("Missing \"name\" (or firstname/lastname) column"));
    }
    QList<Supplier> suppliers;
    const QDateTime readAt = QDateTime::currentDateTime();
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        Supplier supplier;
        supplier.firstName = columns.value(row, QStringLiteral("firstname"));
        supplier.lastName = columns.value(row, QStringLiteral("lastname"));
        if (supplier.firstName.isEmpty() && supplier.lastName.isEmpty()) {
            const QString name = columns.value(row, QStringLiteral("name"));
            if (name.isEmpty()) {
                continue;
            }
            const qsizetype blank = name.indexOf(QLatin1Char(' '));
            supplier.firstName = blank < 0 ? name : name.left(blank);
            supplier.lastName = blank < 0 ? QString() : name.mid(blank + 1);
        }
        const QString email = columns.value(row, QStringLiteral("email"));
        if (!email.isEmpty()) {
            supplier.email = email;
        }
        supplier.phone = columns.value(row, QStringLiteral("phone"));
        supplier.address = columns.value(row, QStringLiteral("address"));
        supplier.city = columns.value(row, QStringLiteral("city"));
        supplier.state = columns.value(row, QStringLiteral("state"));
        supplier.country = columns.value(row, QStringLiteral("country"));
        supplier.postalCode =
            columns.value(row, QStringLiteral("postalcode"), columns.value(row, QStringLiteral("zipcode")));
        supplier.status = parseInt(columns.value(row, QStringLiteral("status")), 1) == 1;
        supplier.createdOn = readAt;
        supplier.isSynced = 0;
        suppliers.append(supplier);
    }
    if (suppliers.isEmpty()) {
        throw AppError(QStringLiteral("No valid suppliers found"));
    }
    return suppliers;
}

QCoro::Task<CsvImportResult> CsvImportService::importSuppliersToDB(QList<Supplier> suppliers) {
    CsvImportResult result;
    result.total = static_cast<int>(suppliers.size());
    LocalSupplierService& store = LocalSupplierService::instance();
    store.init();
    SQLite::Database& db = DatabaseService::db();
    qsizetype next = 0;
    while (next < suppliers.size()) {
        const qsizetype end = std::min(suppliers.size(), next + batchSize);
        CsvImportResult batchResult;
        try {
            NestedTransaction batch(db);
            for (qsizetype at = next; at < end; ++at) {
                const Supplier& supplier = suppliers.at(at);
                try {
                    const QString email = supplier.email.value_or(QString());
                    if (!email.isEmpty() && store.emailExists(email)) {
                        batchResult.errors.append(email + QStringLiteral(" already exists"));
                        ++batchResult.failed;
                        continue;
                    }
                    store.addSupplier(supplier);
                    ++batchResult.success;
                } catch (const std::exception& error) {
                    NestedTransaction::raiseIfLost(db, error);
                    batchResult.errors.append(supplier.firstName + QLatin1Char(' ') + supplier.lastName +
                                              QStringLiteral(": ") + AppError::messageOf(error));
                    ++batchResult.failed;
                }
            }
            batch.commit();
        } catch (const std::exception& error) {
            csvImportStopped(AppError::messageOf(error),
                             "Before the failure, the file's first %1 suppliers were done: %2 stored. Import "
                             "only the later ones again.",
                             next, result);
        }
        csvImportAdd(result, batchResult);
        next = end;
        if (next < suppliers.size()) {
            co_await csvImportBreather();
        }
    }
    co_return result;
}

// --- purchases -------------------------------------------------------------------------------

namespace {
// The largest amount a purchase line or total may come to, in minor units: as large as an amount a
// cell may hold.
constexpr qint64 purchaseCsvAmountReach = qint64(1000000000000000) * Money::minorUnitsPerUnit;

// The sum of two amounts, or nothing when it lies beyond the reach.
std::optional<Money> purchaseCsvSum(Money a, Money b) {
    qint64 units = 0;
    if (__builtin_add_overflow(a.minorUnits(), b.minorUnits(), &units) || units >= purchaseCsvAmountReach ||
        units <= -purchaseCsvAmountReach) {
        return std::nullopt;
    }
    return Money::fromMinorUnits(units);
}
} // namespace

QString CsvImportService::purchaseCsvRefusal(const PurchaseCsvLine& line) {
    const QString lead = QStringLiteral("Row ") + QString::number(line.row) + QStringLiteral(": ");
    if (line.quantity > std::numeric_limits<int>::max() || line.quantity < std::numeric_limits<int>::min()) {
        return lead + QStringLiteral("Quantity ") + QString::number(line.quantity) +
               QStringLiteral(" is out of range");
    }
    const Money price = Money::fromDouble(line.price);
    qint64 units = 0;
    if (__builtin_mul_overflow(price.minorUnits(), line.quantity, &units) ||
        units >= purchaseCsvAmountReach || units <= -purchaseCsvAmountReach) {
        return lead + QStringLiteral("Quantity ") + QString::number(line.quantity) +
               QStringLiteral(" times price ") + price.toString() + QStringLiteral(" is too large an amount");
    }
    if (!readDmy(line.date)) {
        return lead + QStringLiteral("Date \"") + line.date + QStringLiteral("\" is out of range");
    }
    return QString();
}

QStringList CsvImportService::purchaseCsvRefusals(const PurchaseCsvGroup& group) {
    QStringList refusals;
    for (const PurchaseCsvLine& line : group.lines) {
        if (!line.refusal.isEmpty()) {
            refusals.append(line.refusal);
        }
    }
    // The purchase is stored whole or not at all: its other lines are not stored either.
    if (!refusals.isEmpty() && group.lines.size() > refusals.size()) {
        refusals.last() += QStringLiteral("; purchase ") + group.key + QStringLiteral(" not imported");
    }
    return refusals;
}

QCoro::Task<CsvImportResult> CsvImportService::importPurchasesFromCsv() {
    const std::optional<QString> path = pickCsvFile();
    if (!path) {
        throw AppError(QStringLiteral("No file selected"));
    }
    const QString chosen = *path;
    co_return co_await importPurchaseFile(chosen);
}

QCoro::Task<CsvImportResult> CsvImportService::importPurchaseFile(QString path) {
    const QList<QStringList> rows = co_await csvReadOffThread(&csvImportRows, path);
    co_return co_await importPurchasesToDB(parsePurchaseRows(rows));
}

QList<PurchaseCsvGroup> CsvImportService::parsePurchaseRows(const QList<QStringList>& rows) {
    if (rows.size() < 2) {
        throw AppError(QStringLiteral("CSV must contain header + data"));
    }
    const CsvImportColumns columns(rows.first());
    if (!columns.has(QStringLiteral("sku")) && !columns.has(QStringLiteral("productname"))) {
        throw AppError(QStringLiteral("Missing \"sku\" or \"productname\" column"));
    }

    LocalProductService& products = LocalProductService::instance();
    products.init();
    const QList<ProductKey> keys = products.getProductKeys();
    // The first product of a SKU and of a name, ignoring case; a line takes whichever of its two
    // matches comes first in the store's order, as a walk of the list testing both would.
    QHash<QString, qsizetype> bySku;
    QHash<QString, qsizetype> byName;
    bySku.reserve(keys.size());
    byName.reserve(keys.size());
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        // Walking backwards, the first product of a key is the last one written.
        bySku.insert(keys.at(i).sku.toLower(), i);
        byName.insert(keys.at(i).name.toLower(), i);
    }

    QList<PurchaseCsvGroup> groups;
    QHash<QString, qsizetype> groupOfKey;
    int withoutReference = 0;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        const QString sku = columns.value(row, QStringLiteral("sku"));
        const QString productName = columns.value(row, QStringLiteral("productname"));
        if (sku.isEmpty() && productName.isEmpty()) {
            continue;
        }
        qsizetype match = -1;
        if (!sku.isEmpty()) {
            match = bySku.value(sku.toLower(), -1);
        }
        if (!productName.isEmpty()) {
            const qsizetype byItsName = byName.value(productName.toLower(), -1);
            if (byItsName >= 0 && (match < 0 || byItsName < match)) {
                match = byItsName;
            }
        }
        if (match < 0) {
            continue;
        }
        const ProductKey& product = keys.at(match);
        PurchaseCsvLine line;
        line.row = static_cast<int>(r + 1);
        line.supplier = columns.value(row, QStringLiteral("supplier"));
        line.date = columns.value(row, QStringLiteral("date"));
        line.reference = columns.value(row, QStringLiteral("reference"));
        line.productId = product.id;
        line.productName = product.name;
        line.quantity = parseInt(columns.value(row, QStringLiteral("quantity")), 1);
        const QString price = columns.value(row, QStringLiteral("price"));
        line.price = price.isEmpty() ? product.purchasePrice : csvImportAmount(price, product.purchasePrice);
        line.refusal = purchaseCsvRefusal(line);

        const QString key = line.reference.isEmpty()
                                ? QStringLiteral("__auto_") + QString::number(withoutReference++)
                                : line.reference;
        auto found = groupOfKey.constFind(key);
        if (found == groupOfKey.cend()) {
            found = groupOfKey.insert(key, groups.size());
            groups.append(PurchaseCsvGroup{key, {}});
        }
        groups[*found].lines.append(line);
    }
    if (groups.isEmpty()) {
        throw AppError(QStringLiteral("No valid purchase lines (products not found)"));
    }
    return groups;
}

QCoro::Task<CsvImportResult> CsvImportService::importPurchasesToDB(QList<PurchaseCsvGroup> groups) {
    CsvImportResult result;
    result.total = static_cast<int>(groups.size());
    LocalProductService& products = LocalProductService::instance();
    LocalSupplierService& suppliers = LocalSupplierService::instance();
    LocalPurchaseService& purchases = LocalPurchaseService::instance();
    products.init();
    suppliers.init();
    purchases.init();
    CsvImportSuppliers known(suppliers.getAllSuppliers());

    SQLite::Database& db = DatabaseService::db();
    // A purchase the file gives no reference gets one as the purchase form offers it, past every
    // reference stored and every one of the file.
    PurchaseReferences references(db);
    for (const PurchaseCsvGroup& group : groups) {
        references.taken(group.lines.first().reference);
    }
    qsizetype next = 0;
    while (next < groups.size()) {
        const qsizetype first = next;
        CsvImportResult batchResult;
        try {
            NestedTransaction batch(db);
            if (next > 0) {
                // A push between two batches may have given a bill a reference of the series.
                references.storedSince(db);
            }
            // Whole groups, about batchSize lines.
            int linesInBatch = 0;
            for (; next < groups.size() && linesInBatch < batchSize; ++next) {
                const PurchaseCsvGroup& group = groups.at(next);
                linesInBatch += static_cast<int>(group.lines.size());
                if (const QStringList refusals = purchaseCsvRefusals(group); !refusals.isEmpty()) {
                    batchResult.errors.append(refusals);
                    continue;
                }
                const PurchaseCsvLine& first = group.lines.first();
                std::optional<Supplier> createdSupplier;
                try {
                    NestedTransaction unit(DatabaseService::db());
                    std::optional<qint64> supplierId;
                    if (!first.supplier.isEmpty()) {
                        supplierId = known.find(first.supplier);
                    }
                    if (!supplierId) {
                        Supplier supplier;
                        supplier.firstName =
                            first.supplier.isEmpty() ? QStringLiteral("Unknown") : first.supplier;
                        supplier.status = true;
                        supplier.createdOn = QDateTime::currentDateTime();
                        supplierId = suppliers.addSupplier(supplier);
                        supplier.id = supplierId;
                        createdSupplier = supplier;
                    }

                    Purchase purchase;
                    purchase.supplierId = *supplierId;
                    purchase.supplierName =
                        first.supplier.isEmpty() ? QStringLiteral("Unknown") : first.supplier;
                    purchase.purchaseDate = IsoDateTime::format(parseDmy(first.date));
                    purchase.reference = first.reference.isEmpty() ? references.next() : first.reference;
                    purchase.status = QStringLiteral("Received");
                    purchase.paymentStatus = QStringLiteral("Unpaid");
                    Money sum;
                    QList<PurchaseItem> items;
                    for (const PurchaseCsvLine& line : group.lines) {
                        // Each line's total was checked when the row was read.
                        const Money price = Money::fromDouble(line.price);
                        const Money total = price.times(line.quantity);
                        PurchaseItem item;
                        item.productId = line.productId;
                        item.productName = line.productName;
                        item.quantity = static_cast<int>(line.quantity);
                        item.purchasePrice = price;
                        item.unitCost = price;
                        item.totalCost = total;
                        items.append(item);
                        const std::optional<Money> grown = purchaseCsvSum(sum, total);
                        if (!grown) {
                            throw AppError(QStringLiteral("The purchase's total is too large"));
                        }
                        sum = *grown;
                    }
                    purchase.subtotal = sum;
                    purchase.totalAmount = sum;
                    purchase.dueAmount = sum;
                    purchase.paidAmount = Money();
                    purchase.status_ = true;
                    purchase.createdOn = IsoDateTime::now();
                    purchase.isSynced = 0;
                    const qint64 purchaseId = purchases.addPurchase(purchase);
                    for (PurchaseItem& item : items) {
                        item.purchaseId = purchaseId;
                        purchases.addPurchaseItem(item);
                        products.increaseStock(item.productId, item.quantity, QStringLiteral("CSV import"),
                                               purchaseId);
                    }
                    unit.commit();
                } catch (const std::exception& error) {
                    NestedTransaction::raiseIfLost(db, error);
                    // The unit is gone, and with it the group's new supplier: it must not be found
                    // by a later group either.
                    batchResult.errors.append(group.key + QStringLiteral(": ") + AppError::messageOf(error));
                    continue;
                }
                if (createdSupplier) {
                    known.add(createdSupplier->fullName(), *createdSupplier->id);
                }
                ++batchResult.success;
                batchResult.lines += static_cast<int>(group.lines.size());
            }
            batch.commit();
        } catch (const std::exception& error) {
            csvImportStopped(AppError::messageOf(error),
                             "Before the failure, the file's first %1 purchases were done: %2 stored. Import "
                             "only the later ones again.",
                             first, result);
        }
        csvImportAdd(result, batchResult);
        if (next < groups.size()) {
            co_await csvImportBreather();
        }
    }
    co_return result;
}

// --- cells -----------------------------------------------------------------------------------

qint64 CsvImportService::parseInt(const QString& text, qint64 fallback) {
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return csvImportWholeNumber(plain).value_or(fallback);
}

double CsvImportService::parseDouble(const QString& text, double fallback) {
    QString plain = text;
    plain.remove(QLatin1Char(','));
    const QByteArray bytes = plain.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+')) {
            return fallback;
        }
    }
    if (begin == end) {
        return fallback;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return fallback;
    }
    return value;
}

QDateTime CsvImportService::parseDmy(const QString& text) {
    return readDmy(text).value_or(QDateTime::currentDateTime());
}

std::optional<QDateTime> CsvImportService::readDmy(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 3) {
        return QDateTime::currentDateTime();
    }
    const std::optional<qint64> day = csvImportWholeNumber(parts.at(0));
    const std::optional<qint64> month = csvImportWholeNumber(parts.at(1));
    const std::optional<qint64> year = csvImportWholeNumber(parts.at(2));
    if (!day || !month || !year) {
        return QDateTime::currentDateTime();
    }
    // Compared without taking the magnitude: the lowest whole number has none.
    const auto beyond = [](qint64 value, qint64 reach) {
        return value > reach || value < -reach;
    };
    if (beyond(*year, 100000) || beyond(*month, 1200000) || beyond(*day, 36500000)) {
        return std::nullopt;
    }
    // Months and days past the calendar roll over, as counting on from the first of the year would.
    const QDate date =
        QDate(static_cast<int>(*year), 1, 1).addMonths(static_cast<int>(*month - 1)).addDays(*day - 1);
    if (!date.isValid()) {
        return QDateTime::currentDateTime();
    }
    return QDateTime(date, QTime(0, 0));
}
