/*
 * Runs the CSV import of products, suppliers and purchases from the file to the stored rows:
 * pickFile writes the bytes and points the scripted picker at them, the import task runs to its
 * end, and the counts, error texts and rows are compared. The importer, the picker and the
 * database are shared by all tests, so init() resets the database and the picker before each one.
 * Faults are forced with triggers or a limit on the database file's growth, to show which rows
 * outlive a failure.
 */
#include "core/shell/app_error.h"
#include "services/csv_exporter.h"
#include "services/csv_import_service.h"
#include "core/values/iso_date_time.h"
#include "models/purchase.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "support/forced_failure.h"
#include "support/full_disk.h"
#include "support/run_task.h"
#include "support/scripted_file_picker.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <atomic>
#include <sqlite3.h>
#include <thread>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The connection the import itself writes through. That matters for the commit hook and the TEMP
// trigger set on it below: SQLite keeps both per connection, so set on another one they would not
// see the import's statements.
SQLite::Database& importDb() {
    return DatabaseService::instance().database();
}

qint64 countOf(const QString& sql, const QVariantList& arguments = {}) {
    return SqlRows::scalar(importDb(), sql, arguments);
}

qint64 addNamedProduct(const QString& name, const QString& sku, double purchasePrice, qint64 quantity) {
    Product product;
    product.name = name;
    product.sku = sku;
    product.category = QStringLiteral("General");
    product.brand = QStringLiteral("House");
    // A purchase line whose own price is empty or unreadable falls back on this one, so the totals
    // expected of purchases below depend on it.
    product.purchasePrice = Money::fromDouble(purchasePrice);
    product.salePrice = Money::fromDouble(purchasePrice * 2);
    product.unit = QStringLiteral("Pc");
    product.quantity = quantity;
    product.createdBy = QStringLiteral("owner");
    product.createdOn = IsoDateTime::now();
    return LocalProductService::instance().addProduct(product);
}

qint64 addNamedSupplier(const QString& first, const QString& last) {
    Supplier supplier;
    supplier.firstName = first;
    supplier.lastName = last;
    return LocalSupplierService::instance().addSupplier(supplier);
}

// SQLite calls this just before each commit. Returning 0 lets the commit go on; any other value
// would turn it into a rollback. The count is reached through the pointer given with the hook, so
// it has to live until the hook is removed.
int commitCounter(void* count) {
    ++*static_cast<int*>(count);
    return 0;
}

CsvImportService& importer() {
    return CsvImportService::instance();
}

} // namespace

class CsvImportServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // The importer is given this same object once, in initTestCase(), so setting its path or
    // broken here steers the next import without handing it over again.
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();

    // Writes the file and lets the picker choose it.
    QString pickFile(const QByteArray& bytes) {
        // Counts on through the whole run, so a test that picks a second file gets a new one and
        // does not overwrite the first.
        static int round = 0;
        const QString path = env.path(QStringLiteral("import_%1.csv").arg(++round));
        QFile file(path);
        // A file cut short would pass for other input and fail some later check for the wrong
        // reason, so the run ends here instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write the test file");
        }
        picker->path = path;
        return path;
    }

    // A file of products, suppliers or purchase lines (of Tea, "T-1", each its own purchase from a
    // supplier of its own) numbered from..to. Every tenth product has no SKU and every tenth supplier
    // no e-mail. The item numbered heavy carries 4 MB of text, more than a nearly full disk can take.
    static QByteArray lostBatchFile(const QString& kind, int from, int to, int heavy) {
        QByteArray bytes = kind == QLatin1String("products")    ? "name,sku,description\n"
                           : kind == QLatin1String("suppliers") ? "name,email,address\n"
                                                                : "sku,quantity,supplier\n";
        // Counted from 1, item n stands in file row n + 1, below the header: item 500 is the row
        // 501 named in the failure message for products.
        for (int n = from; n <= to; ++n) {
            const QByteArray number = QByteArray::number(n);
            // The numbers start at 1 or higher, so a heavy of 0 fits no item and the file stays
            // light.
            const QByteArray weight = n == heavy ? QByteArray(4 * 1024 * 1024, 'w') : QByteArray();
            // Items 10, 20, 30 and so on. A row without a SKU or e-mail cannot be recognised when
            // it is imported a second time, so these are the ones that would be stored twice if
            // the failure message named the wrong place to go on from.
            const bool plain = n % 10 == 0;
            if (kind == QLatin1String("products")) {
                bytes += "Product " + number + "," + (plain ? QByteArray() : "P-" + number) + "," + weight + "\n";
            } else if (kind == QLatin1String("suppliers")) {
                bytes += "Supplier " + number + "," + (plain ? QByteArray() : "s" + number + "@shop.test") + "," +
                         weight + "\n";
            } else {
                // A purchase line has no long text of its own, so the weight goes into the
                // supplier's name. On a full disk the import therefore fails while adding the
                // supplier, before it gets to the purchase.
                bytes += "T-1,1,Co " + number + weight + "\n";
            }
        }
        return bytes;
    }

    // Runs the task and turns its outcome into one text: the message of an AppError, or "(no
    // failure)" when it ends well. A test can thus compare success and failure alike. Exceptions
    // of other types are not caught here.
    QString importFailure(QCoro::Task<CsvImportResult> task) {
        try {
            runTask(std::move(task));
        } catch (const AppError& error) {
            return error.message();
        }
        return QStringLiteral("(no failure)");
    }

private slots:
    void initTestCase() { importer().setFilePicker(picker); }

    void init() {
        env.resetDatabase();
        LocalProductService::instance().init();
        // Without a path the picker answers as if no file had been chosen, so a test that forgets
        // pickFile() fails with "No file selected" and does not read the file of the test before.
        picker->path.reset();
        picker->broken = false;
    }

    // SQLite reports autocommit as 0 from a BEGIN until its COMMIT or ROLLBACK, so any other value
    // means the connection has no transaction open.
    void cleanup() {
        // No import leaves a transaction open behind it.
        QVERIFY(sqlite3_get_autocommit(importDb().getHandle()) != 0);
    }

    // The byte order mark and the blanks around "Name" have to go before the name column can be
    // found. Of the four lines after the header, the one without a name and the blank one are
    // passed over without an error, so the total is 2.
    void productsKeepTheirCellsAndTakeDefaults() {
        pickFile(
            "\xEF\xBB\xBF Name ,SKU,PurchasePrice,saleprice,Quantity,QuantityAlert,margin,description,status,"
            "Sale Price\n"
            "Tea,007,100,150,\"1,200\",5,,\"Green, fresh\",,999\n"
            "Milk,\"0300123\",10.005,12,,x,abc,,0,\n"
            ",EMPTY,1,1,1,1,1,,1,\n"
            "\n");
        const CsvImportResult result = runTask(importer().importFromCsv());
        QCOMPARE(result.success, 2);
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.total, 2);
        QVERIFY(result.errors.isEmpty());

        const Product tea = LocalProductService::instance().getProductBySku(QStringLiteral("007")).value();
        QCOMPARE(tea.name, QStringLiteral("Tea"));
        // The file has no column for the category, brand, unit, creator or product type, so these
        // five values are the import's defaults.
        QCOMPARE(tea.category, QStringLiteral("General"));
        QCOMPARE(tea.brand, QStringLiteral("Generic"));
        QCOMPARE(tea.unit, QStringLiteral("Pc"));
        QCOMPARE(tea.createdBy, QStringLiteral("admin"));
        QCOMPARE(tea.productType, QStringLiteral("product"));
        QCOMPARE(tea.purchasePrice, Money::fromWhole(100));
        QCOMPARE(tea.salePrice,
                 Money::fromWhole(150)); // of saleprice and "Sale Price", the first column counts
        // The margin cell is empty, so the margin is worked out from the prices: 150 - 100 = 50.
        QCOMPARE(tea.margin, std::optional<Money>(Money::fromWhole(50)));
        QCOMPARE(tea.quantity, 1200);
        QCOMPARE(tea.quantityAlert, 5);
        QCOMPARE(tea.description, std::optional<QString>(QStringLiteral("Green, fresh")));
        // An empty status cell gives 1; the "0" in the row of Milk is kept.
        QCOMPARE(tea.status, 1);
        QCOMPARE(tea.isSynced, 0);
        QVERIFY(!tea.serverId);

        const Product milk =
            LocalProductService::instance().getProductBySku(QStringLiteral("0300123")).value();
        // 10.005 has more than two decimals and is stored as 10.01.
        QCOMPARE(milk.purchasePrice, Money::fromDouble(10.01));
        // An empty quantity and the unreadable alert "x" both become 0 and the row is kept.
        // Letters in the quantity itself would refuse the row, as badRowsAreRefused() shows.
        QCOMPARE(milk.quantity, 0);
        QCOMPARE(milk.quantityAlert, 0);
        // A margin that is there but unreadable becomes 0. It is not worked out from the prices,
        // which would give 12 - 10.01 = 1.99.
        QCOMPARE(milk.margin, std::optional<Money>(Money::fromWhole(0)));
        QCOMPARE(milk.status, 0);
        QCOMPARE(milk.description.value_or(QString()), QString());
    }

    void productRowsRefusedOneByOne() {
        addNamedProduct(QStringLiteral("Stored"), QStringLiteral("S-1"), 5, 1);
        // Rows are counted with the header as row 1, so the quantity of -3 in the second data line
        // is reported for row 3. Of the two rows with SKU D-1 the first is stored and the second
        // refused, although neither was in the database before the import.
        pickFile("name,sku,quantity\nOther,S-1\nNegative,N-1,-3\nFirst,D-1\nSecond,D-1\nThird,D-2\n");
        const CsvImportResult result = runTask(importer().importFromCsv());
        QCOMPARE(result.success, 2);
        QCOMPARE(result.failed, 3);
        QCOMPARE(result.total, 5);
        // In file order, whatever refused them.
        QCOMPARE(result.errors, QStringList({QStringLiteral("SKU S-1 already exists"),
                                             QStringLiteral("Row 3: Quantity -3 is below 0"),
                                             QStringLiteral("SKU D-1 already exists")}));
        QCOMPARE(LocalProductService::instance().getProductBySku(QStringLiteral("D-1"))->name,
                 QStringLiteral("First"));
    }

    void generatedSkusStayApart() {
        pickFile("name\nA\nB\nC\nD\n");
        const CsvImportResult result = runTask(importer().importFromCsv());
        QCOMPARE(result.success, 4);
        QCOMPARE(result.failed, 0);
        QStringList skus;
        for (const Product& product : LocalProductService::instance().getAllProducts()) {
            QVERIFY(product.sku.startsWith(QLatin1String("SKU")));
            skus << product.sku;
        }
        // A set drops repeated values, so a size of 4 means that no two SKUs are equal.
        QCOMPARE(QSet<QString>(skus.cbegin(), skus.cend()).size(), 4);
    }

    void importFailures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("header only") << QByteArray("name,sku\n")
                                     << "Import failed: CSV parsing error: CSV must contain header + data";
        QTest::newRow("empty file") << QByteArray()
                                    << "Import failed: CSV parsing error: CSV must contain header + data";
        QTest::newRow("no name column")
            << QByteArray("SKU,Title\n1,Tea\n")
            << "Import failed: CSV parsing error: Missing \"name\" column; the columns read are "
               "name or Product Name, sku, category, brand, purchaseprice or Purchase Price, "
               "saleprice or Sale Price, margin, unit, quantity, createdby, description, "
               "discountvalue, quantityalert, producttype, status";
        // A name made of blanks counts as no name. Both rows are passed over, and a file that
        // leaves no product at all is a failure, not an import of 0.
        QTest::newRow("no named row") << QByteArray("name,sku\n,1\n  ,2\n")
                                      << "Import failed: CSV parsing error: No valid products found";
        // The byte E9 opens a sequence of three bytes in UTF-8, but a line feed follows it. One
        // such byte refuses the whole file, not just its row.
        QTest::newRow("not UTF-8") << QByteArray("name\nCaf\xE9\n")
                                   << "Import failed: CSV parsing error: The file is not UTF-8 text";
    }

    void importFailures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        pickFile(bytes);
        QCOMPARE(importFailure(importer().importFromCsv()), message);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
    }

    // The columns go by the names of the import and by the headers the product export writes.
    void headerNames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<double>("purchasePrice");
        QTest::newRow("the export's header")
            << QByteArray("SKU,Product Name,Category,Brand,Sale Price,Purchase Price,Quantity,Description\n"
                          "T-1,Tea,Drinks,Sun,150.0,100.0,7,Green\n")
            << "Tea" << 150.0 << 100.0;
        QTest::newRow("the import's names")
            << QByteArray("sku,name,saleprice,purchaseprice\nT-1,Tea,150,100\n") << "Tea" << 150.0 << 100.0;
        QTest::newRow("any case, blanks around")
            << QByteArray(" product NAME ,sku, SALE PRICE,purchase price\n"
                          "Tea,T-1,150,100\n")
            << "Tea" << 150.0 << 100.0;
        // "Product Name" and "name" mean the same column, and so do the two sale prices. Of each
        // pair the one further left is read: Tea and not Chai, 150 and not 999. There is no
        // purchase price column, which leaves that price at 0.
        QTest::newRow("both names: the first column counts")
            << QByteArray("Product Name,name,saleprice,Sale Price,sku\nTea,Chai,150,999,T-1\n") << "Tea"
            << 150.0 << 0.0;
        // Case and outer blanks are ignored in a header, but the two blanks inside "Sale  Price"
        // and the underscore are not. Both columns stay unknown and are ignored without an error,
        // so the prices are 0.
        QTest::newRow("a name with other blanks is no column")
            << QByteArray("name,sku,Sale  Price,purchase_price\nTea,T-1,150,100\n") << "Tea" << 0.0 << 0.0;
    }

    void headerNames() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(double, salePrice);
        QFETCH(double, purchasePrice);
        pickFile(bytes);
        const CsvImportResult result = runTask(importer().importFromCsv());
        QCOMPARE(result.success, 1);
        const Product stored = LocalProductService::instance().getProductBySku(QStringLiteral("T-1")).value();
        QCOMPARE(stored.name, name);
        QCOMPARE(stored.salePrice, Money::fromDouble(salePrice));
        QCOMPARE(stored.purchasePrice, Money::fromDouble(purchasePrice));
    }

    // A row whose price or quantity cannot be what it says is refused with its row number and why;
    // the rows around it are stored.
    void badRowsAreRefused_data() {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("error");
        QTest::newRow("sale price of letters") << "abc"
                                               << "5"
                                               << "1"
                                               << "Row 3: Sale price \"abc\" is not a number";
        QTest::newRow("purchase price of letters") << "10"
                                                   << "12a"
                                                   << "1"
                                                   << "Row 3: Purchase price \"12a\" is not a number";
        // A negative number is readable, so the message gives it without quotes and says it is
        // below 0; text that is no number is quoted.
        QTest::newRow("negative sale price") << "-5"
                                             << "5"
                                             << "1"
                                             << "Row 3: Sale price -5 is below 0";
        QTest::newRow("negative quantity") << "10"
                                           << "5"
                                           << "-3"
                                           << "Row 3: Quantity -3 is below 0";
        QTest::newRow("fractional quantity") << "10"
                                             << "5"
                                             << "12.5"
                                             << "Row 3: Quantity \"12.5\" is not a whole number";
        QTest::newRow("quantity of letters") << "10"
                                             << "5"
                                             << "many"
                                             << "Row 3: Quantity \"many\" is not a whole number";
        // The problems of one row are joined with "; " into a single entry, so the row counts as
        // one failure.
        QTest::newRow("two problems") << "abc"
                                      << "5"
                                      << "-1"
                                      << "Row 3: Sale price \"abc\" is not a number; Quantity -1 is below 0";
    }

    void badRowsAreRefused() {
        QFETCH(QString, sale);
        QFETCH(QString, purchase);
        QFETCH(QString, quantity);
        QFETCH(QString, error);
        // The bad row is the second data line, which makes it row 3 of the file. The three cells
        // are filled in by one arg() call, so a cell that itself held a "%" and a digit would not
        // be taken for a marker.
        pickFile(QStringLiteral("name,sku,saleprice,purchaseprice,quantity\n"
                                "Good,G-1,10,5,1\n"
                                "Bad,B-1,%1,%2,%3\n"
                                "After,G-2,20,10,\"1,200\"\n")
                     .arg(sale, purchase, quantity)
                     .toUtf8());
        const CsvImportResult result = runTask(importer().importFromCsv());
        QCOMPARE(result.total, 3);
        QCOMPARE(result.success, 2);
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.errors, QStringList{error});
        QVERIFY(!LocalProductService::instance().getProductBySku(QStringLiteral("B-1")));
        // The row after the refused one has to be read from its own cells; "1,200" is in quotes,
        // so its comma groups digits and does not part columns.
        QCOMPARE(LocalProductService::instance().getProductBySku(QStringLiteral("G-2"))->quantity, 1200);
    }

    // What the product export writes comes back as it was, field by field: empty category and brand
    // included, texts a spreadsheet would run, quotes, commas and line feeds.
    void theExportImportsBack() {
        const auto product = [](const QString& sku, const QString& name, const QString& category,
                                const QString& brand, double sale, double purchase, qint64 quantity,
                                std::optional<QString> description) {
            Product made;
            made.sku = sku;
            made.name = name;
            made.category = category;
            made.brand = brand;
            made.salePrice = Money::fromDouble(sale);
            made.purchasePrice = Money::fromDouble(purchase);
            made.quantity = quantity;
            made.description = std::move(description);
            return made;
        };
        // "=1+1" and "@home" are written with a "'" in front and have to lose it again on the way
        // in. "'quoted'" and "'=not a formula" begin with a "'" of their own, which has to
        // survive. An importer that strips every leading "'" or none would fail on one of the two
        // groups.
        const QList<Product> exported{
            product(QStringLiteral("007"), QStringLiteral("Green Tea"), QStringLiteral("Drinks"),
                    QStringLiteral("Sun"), 150, 100, 7, QStringLiteral("Fresh")),
            product(QStringLiteral("T-2"), QStringLiteral("Plain Biscuit"), QString(), QString(), 12.5, 0.1,
                    0, std::nullopt),
            product(QStringLiteral("=1+1"), QStringLiteral("- special -"), QStringLiteral("@home"),
                    QStringLiteral("'quoted'"), 1234567.89, 1000000, 42,
                    QStringLiteral("He said \"fine\", then\nleft")),
            product(QStringLiteral("U-1"), QString::fromUtf8("\xd8\xa7\xd9\x86\xda\x88\xdb\x92"),
                    QStringLiteral("Eggs"), QStringLiteral("+Farm"), 0, 0, 120,
                    QStringLiteral("'=not a formula")),
            // Lone signs are written bare; one behind a "'" of its own keeps it.
            product(QStringLiteral("D-1"), QStringLiteral("Dash"), QStringLiteral("-"), QStringLiteral("'+"),
                    1, 1, 1, QStringLiteral("@")),
        };
        // Takes the export as text and lets pickFile() store it, so the round trip needs no
        // Downloads folder.
        pickFile(CSVExporter::productsCsv(exported).toUtf8());
        const CsvImportResult result = runTask(importer().importFromCsv());
        QCOMPARE(result.failed, 0);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.success, int(exported.size()));
        for (const Product& before : exported) {
            const std::optional<Product> after = LocalProductService::instance().getProductBySku(before.sku);
            QVERIFY2(after, qPrintable(before.sku));
            QCOMPARE(after->name, before.name);
            QCOMPARE(after->category, before.category);
            QCOMPARE(after->brand, before.brand);
            QCOMPARE(after->salePrice, before.salePrice);
            QCOMPARE(after->purchasePrice, before.purchasePrice);
            QCOMPARE(after->quantity, before.quantity);
            // A missing description is exported as an empty cell, which cannot be told from an
            // empty text afterwards, so both are compared as empty text.
            QCOMPARE(after->description.value_or(QString()), before.description.value_or(QString()));
        }
    }

    // The file is read and parsed on a worker thread: the import lets go of the interface thread
    // before it has read a byte. A named pipe stands for the file; its writer waits for the interface
    // thread to be free again before it writes.
    void theFileIsReadOffTheInterfaceThread() {
#ifdef Q_OS_UNIX
        const QString path = env.path(QStringLiteral("import_pipe.csv"));
        const QByteArray native = QFile::encodeName(path);
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        picker->path = path;
        // Set on the interface thread and polled on the writer's, hence atomic. The plain bool
        // below it is written by the writer alone and read here only after join(), which orders
        // the two.
        std::atomic<bool> interfaceFree{false};
        bool writtenWhileFree = false;
        std::thread writer([&] {
            int pipe = -1;
            // Opening a pipe to write succeeds only once its reader has it open.
            for (int wait = 0; wait < 1000 && pipe < 0; ++wait) {
                // Opened without O_NONBLOCK, the call would wait for a reader, without end if the
                // import never opened the pipe. With it the call fails at once while there is no
                // reader, and the loop tries again every 10 ms, for about 10 seconds at most.
                pipe = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
                if (pipe < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            // Waits about 5 seconds at most. If the import read on the interface thread, that
            // thread would be stuck on this empty pipe and could not set the flag, so the wait has
            // to run out by itself.
            for (int wait = 0; wait < 500 && !interfaceFree; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Noted before anything is written: the bytes would release a stuck interface thread,
            // and the flag would then turn true after all.
            writtenWhileFree = interfaceFree;
            // The bytes are written even when the wait ran out, so that a stuck reader gets its
            // data and the end of the file, and the test fails instead of hanging.
            if (pipe >= 0) {
                const QByteArray bytes("name,sku\nTea,T-1\n");
                [[maybe_unused]] const auto written = ::write(pipe, bytes.constData(), size_t(bytes.size()));
                ::close(pipe);
            }
        });
        // Returns when the task first suspends. An import that read the file before that point
        // would block in this call, and the next line would come too late for the writer.
        QCoro::Task<CsvImportResult> import = importer().importFromCsv();
        interfaceFree = true;
        std::optional<CsvImportResult> result;
        // No exception may leave before writer.join(): destroying a thread that is still joinable
        // ends the whole program. A failure is noticed below by the empty result.
        try {
            result = runTask(std::move(import));
        } catch (const std::exception&) {
        }
        writer.join();
        QVERIFY(writtenWhileFree);
        QVERIFY(result);
        QCOMPARE(result->success, 1);
#else
        QSKIP("needs a named pipe");
#endif
    }

    void pickingFailures() {
        // init() has cleared the path, so nothing is chosen. The product import puts "Import
        // failed: " in front of the reason, while the imports of suppliers and purchases give the
        // bare reason.
        QCOMPARE(importFailure(importer().importFromCsv()),
                 QStringLiteral("Import failed: No file selected"));
        QCOMPARE(importFailure(importer().importSuppliersFromCsv()), QStringLiteral("No file selected"));
        QCOMPARE(importFailure(importer().importPurchasesFromCsv()), QStringLiteral("No file selected"));
        picker->broken = true;
        QCOMPARE(importFailure(importer().importFromCsv()),
                 QStringLiteral("Import failed: Error picking file: no display"));
    }

    void largeImportsCommitOncePerBatch() {
        QByteArray bytes("name,sku\n");
        for (int n = 1; n <= 1234; ++n) {
            bytes += QStringLiteral("Product %1,P-%1\n").arg(n).toUtf8();
        }
        pickFile(bytes);
        // A row the database refuses in the middle of a batch is listed; its neighbours stay.
        failInsertsInto(importDb(), QStringLiteral("products"), QStringLiteral("NEW.sku = 'P-700'"));
        int commits = 0;
        sqlite3_commit_hook(importDb().getHandle(), &commitCounter, &commits);
        const CsvImportResult result = runTask(importer().importFromCsv());
        // The hook is taken off before commits goes out of scope; left in place, it would have
        // SQLite write through a dangling pointer at the next commit.
        sqlite3_commit_hook(importDb().getHandle(), nullptr, nullptr);
        // 1,234 rows make batches of 500, 500 and 234, with one commit each. The refused row 700
        // lies in the second batch and neither ends that batch nor adds a commit.
        QCOMPARE(commits, 3);
        QCOMPARE(result.success, 1233);
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors.first().startsWith(QLatin1String("P-700: Add product failed: ")));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products")), 1233);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products WHERE sku IN ('P-699', 'P-701')")), 2);
    }

    // A write after which the database ended its batch's whole transaction (the disk is full, a
    // trigger rolls it back) ends the import: the batches committed before it stay whole, nothing of
    // its own batch or of the rows after it is stored, and the failure says how far the file got. The
    // later rows imported again are then stored once each, the rows without a SKU or e-mail included.
    void aLostBatchEndsTheImport_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        // Products are counted in rows of the file, header included, so 500 stored products mean
        // row 501. Suppliers and purchases are counted as items, because a purchase may span
        // several rows.
        const QString products = QStringLiteral(
            "Before the failure, the file's rows up to row 501 were done: 500 products stored. Import only "
            "the later rows again.");
        const QString suppliers = QStringLiteral(
            "Before the failure, the file's first 500 suppliers were done: 500 stored. Import only the later "
            "ones again.");
        const QString purchases = QStringLiteral(
            "Before the failure, the file's first 500 purchases were done: 500 stored. Import only the later "
            "ones again.");
        QTest::newRow("products, disk full")
            << "products" << "FULL"
            << "Import failed: Database import error: Add product failed: database or disk is full. " + products;
        QTest::newRow("products, rolled back")
            << "products" << "ROLLBACK"
            << "Import failed: Database import error: Add product failed: forced failure. " + products;
        QTest::newRow("suppliers, disk full") << "suppliers" << "FULL"
                                              << "Add supplier failed: database or disk is full. " + suppliers;
        QTest::newRow("suppliers, rolled back") << "suppliers" << "ROLLBACK"
                                                << "Add supplier failed: forced failure. " + suppliers;
        QTest::newRow("purchases, disk full") << "purchases" << "FULL"
                                              << "Add supplier failed: database or disk is full. " + purchases;
        // The trigger sits on the purchases table, so here the supplier still goes in and the
        // purchase is what fails, unlike in the disk-full case.
        QTest::newRow("purchases, rolled back") << "purchases" << "ROLLBACK"
                                                << "Add purchase failed: forced failure. " + purchases;
    }

    void aLostBatchEndsTheImport() {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QFETCH(QString, error);
        // Each purchase line buys one piece of this product, so its stock counts the purchases
        // stored. The product count below leaves it out by asking for names like 'Product %'.
        const qint64 tea = addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        const auto import = [this, &kind] {
            if (kind == QLatin1String("products")) {
                return importFailure(importer().importFromCsv());
            }
            return importFailure(kind == QLatin1String("suppliers") ? importer().importSuppliersFromCsv()
                                                                    : importer().importPurchasesFromCsv());
        };
        // Item 700, in the second batch, is the one the database cannot take.
        const int broken = 700;
        // Only the full disk needs the heavy item. For a rollback no item is heavy, and the
        // trigger alone causes the failure.
        pickFile(lostBatchFile(kind, 1, 1200, fault == QLatin1String("FULL") ? broken : 0));
        if (fault == QLatin1String("FULL")) {
            limitFileGrowth(importDb(), 300); // room for the file, but not for its heavy item
        } else {
            const QString table = kind == QLatin1String("purchases") ? QStringLiteral("purchases") : kind;
            // A supplier called "Supplier 700" is split at the blank into a first and a last name,
            // so the trigger has to look for 700 in lastName.
            const QString condition = kind == QLatin1String("products")    ? QStringLiteral("NEW.name = 'Product 700'")
                                      : kind == QLatin1String("suppliers") ? QStringLiteral("NEW.lastName = '700'")
                                                                           : QStringLiteral("NEW.supplierName = 'Co 700'");
            // RAISE(ROLLBACK) undoes the whole transaction and not just the one insert, so items
            // 501 to 699 of the same batch go as well and no transaction is left open. Being a
            // TEMP trigger, it belongs to this connection and is not stored in the database file.
            importDb().exec(QStringLiteral("CREATE TEMP TRIGGER lose_the_batch BEFORE INSERT ON %1 WHEN %2 "
                                           "BEGIN SELECT RAISE(ROLLBACK, 'forced failure'); END")
                                .arg(table, condition)
                                .toStdString());
        }
        QCOMPARE(import(), error);
        // Both faults are lifted whichever of them was set, as the second import needs room for
        // its rows and an insert of item 700 that goes through.
        liftFileLimit(importDb());
        importDb().exec("DROP TRIGGER IF EXISTS lose_the_batch");
        // The items of each kind, and how many of them differ (by their number in the file).
        const QString counts = kind == QLatin1String("products")
                                   ? QStringLiteral("SELECT COUNT(*) * 10000 + COUNT(DISTINCT name) FROM products "
                                                    "WHERE name LIKE 'Product %'")
                               : kind == QLatin1String("suppliers")
                                   ? QStringLiteral("SELECT COUNT(*) * 10000 + COUNT(DISTINCT lastName) FROM suppliers")
                                   : QStringLiteral("SELECT COUNT(*) * 10000 + COUNT(DISTINCT supplierName) FROM purchases");
        // One number carries two counts: the rows times 10,000 plus the different names, so 500
        // rows that all differ give 5,000,500. A row stored twice would raise the first part but
        // not the second.
        QCOMPARE(countOf(counts), 500 * 10000 + 500);
        // Stock is undone together with its purchases: 500, not the 699 lines handled before the
        // failure.
        QCOMPARE(quantityOf(tea), kind == QLatin1String("purchases") ? 500 : 0);

        // Follows the advice in the message: the file now starts at item 501, the first one not
        // stored, and has no heavy item.
        pickFile(lostBatchFile(kind, 501, 1200, 0));
        QCOMPARE(import(), QStringLiteral("(no failure)"));
        QCOMPARE(countOf(counts), 1200 * 10000 + 1200);
        QCOMPARE(quantityOf(tea), kind == QLatin1String("purchases") ? 1200 : 0);
    }

    // Over several batches (the products of one made while the one before is stored): rows without
    // a name left out, refusals listed in file order, a SKU stored by an earlier batch refused in a
    // later one, and SKUs made for rows without one all different.
    void aLargeFileKeepsItsRowsInOrderAcrossBatches() {
        QByteArray bytes("name,sku,saleprice\n");
        QStringList expectedErrors;
        int named = 0;
        for (int n = 1; n <= 1300; ++n) {
            // These are 13 of the 1,300 rows. They are left out of the total but still take up a
            // row of the file, so the row numbers in the errors have to come from the file and not
            // from a count of named rows.
            if (n % 97 == 0) {
                bytes += ",NAMELESS-" + QByteArray::number(n) + ",1\n";
                continue;
            }
            ++named;
            // The header is row 1, so data line n stands in row n + 1.
            const int row = n + 1;
            if (n % 250 == 0) {
                bytes += "Bad " + QByteArray::number(n) + ",BAD-" + QByteArray::number(n) + ",abc\n";
                expectedErrors.append(QStringLiteral("Row %1: Sale price \"abc\" is not a number").arg(row));
            } else if (n == 1201) {
                // P-5 was stored with the first batch and this row comes in the third, so
                // comparing SKUs within one batch would not be enough to refuse it.
                bytes += "Again,P-5,1\n";
                expectedErrors.append(QStringLiteral("SKU P-5 already exists"));
            } else if (n % 499 == 0) {
                bytes += "Loose " + QByteArray::number(n) + ",,1\n";
            } else {
                bytes += "Product " + QByteArray::number(n) + ",P-" + QByteArray::number(n) + ",1\n";
            }
        }
        pickFile(bytes);
        const CsvImportResult result = runTask(importer().importFromCsv());
        QCOMPARE(result.total, named);
        QCOMPARE(result.errors, expectedErrors);
        QCOMPARE(result.failed, expectedErrors.size());
        // 1,300 rows less 13 without a name are 1,287. Five have the price "abc" (250, 500, 750,
        // 1000 and 1250) and one repeats P-5, so 6 fail and 1,281 are stored.
        QCOMPARE(result.success, named - expectedErrors.size());
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products")), result.success);
        // The rows without a SKU are 499 and 998, which fall into different batches, so the SKUs
        // made for them have to differ across batches as well.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(DISTINCT sku) FROM products WHERE name LIKE 'Loose %'")), 2);
        // The refused row "Again" must leave the product that holds P-5 as it was.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'Product 5'")), 1);
    }

    void suppliersFromTheirColumns() {
        pickFile("name,firstname,lastname,email,phone,zipcode,postalcode,status,city\n"
                 "Ali Raza Khan,,,ali@shop.pk,03001234567,54000,,1,Lahore\n"
                 "Bilal,,,,+923001112223,,,0,\n"
                 "Chand,,,,,,,abc,\n"
                 ",,,,,,,,\n"
                 "ignored,Dua,Noor,ALI@shop.pk,,111,222,-1,\n"
                 "Ehsan,,,ali@shop.pk,,,,2,\n"
                 "Farah,,,,,,,,\n");
        const CsvImportResult result = runTask(importer().importSuppliersFromCsv());
        // The file has seven lines below its header; the one made of nothing but commas is not
        // counted.
        QCOMPARE(result.total, 6);
        QCOMPARE(result.success, 5);
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.errors, QStringList{QStringLiteral("ali@shop.pk already exists")});

        QHash<QString, Supplier> byFirstName;
        for (const Supplier& supplier : LocalSupplierService::instance().getAllSuppliers()) {
            byFirstName.insert(supplier.firstName, supplier);
            QCOMPARE(supplier.isSynced, 0);
        }
        const Supplier ali = byFirstName.value(QStringLiteral("Ali"));
        // A full name is split at its first blank, and everything after it becomes the last name;
        // a single word such as "Bilal" leaves the last name empty.
        QCOMPARE(ali.lastName, QStringLiteral("Raza Khan"));
        QCOMPARE(ali.phone, QStringLiteral("03001234567"));
        QCOMPARE(ali.postalCode, QStringLiteral("54000"));
        QCOMPARE(ali.city, QStringLiteral("Lahore"));
        QVERIFY(ali.status);
        const Supplier bilal = byFirstName.value(QStringLiteral("Bilal"));
        QCOMPARE(bilal.lastName, QString());
        QCOMPARE(bilal.phone, QStringLiteral("+923001112223"));
        QVERIFY(!bilal.status);
        QVERIFY(byFirstName.value(QStringLiteral("Chand")).status);
        QVERIFY(byFirstName.value(QStringLiteral("Farah")).status);
        // Dua's row fills the name column as well, but its first and last name cells take
        // precedence, so "ignored" appears nowhere.
        const Supplier dua = byFirstName.value(QStringLiteral("Dua"));
        QCOMPARE(dua.lastName, QStringLiteral("Noor"));
        // With both zipcode 111 and postalcode 222 filled, postalcode wins. Ali has a zipcode
        // alone, and it is used.
        QCOMPARE(dua.postalCode, QStringLiteral("222"));
        // A status of 0 or -1 switches the supplier off, while an empty or unreadable one leaves
        // it on, as with Farah and Chand.
        QVERIFY(!dua.status);
        QVERIFY(!byFirstName.contains(QStringLiteral("Ehsan")));
    }

    void supplierFileFailures() {
        pickFile("email,phone\nx@y.pk,1\n");
        QCOMPARE(importFailure(importer().importSuppliersFromCsv()),
                 QStringLiteral("Missing \"name\" (or firstname/lastname) column"));
        pickFile("name,phone\n,1\n");
        QCOMPARE(importFailure(importer().importSuppliersFromCsv()),
                 QStringLiteral("No valid suppliers found"));
    }

    void purchaseLinesFindTheirProductAndGroup() {
        const qint64 sugar = addNamedProduct(QStringLiteral("Sugar"), QStringLiteral("S-1"), 80, 10);
        // The SKU of Salt is the name of the other product, so a cell reading "sugar" can fit
        // either of them.
        const qint64 salt = addNamedProduct(QStringLiteral("Salt"), QStringLiteral("SUGAR"), 30, 10);
        const qint64 hamid = addNamedSupplier(QStringLiteral("Hamid"), QStringLiteral("Traders"));
        pickFile("sku,productname,quantity,price,reference,supplier,date\n"
                 // the earlier product matched by name wins over a later one matched by SKU
                 "sugar,Sugar,2,90,R-1,hamid traders,5/6/2024\n"
                 "s-1,,3,,R-1,Someone Else,1/1/2020\n"
                 ",SALT,0,abc,r-1,New Co,\n"
                 "NOPE,Nothing,5,1,R-9,,\n"
                 "S-1,,-3,10,,New Co,\n"
                 ",salt,4,12.5,,,\n");
        const CsvImportResult result = runTask(importer().importPurchasesFromCsv());
        // Of the six lines, NOPE finds no product and is left out without an error. The two R-1
        // lines form one purchase and the other three one each, which gives 4 purchases from 5
        // lines. "r-1" does not join "R-1": references are compared with their case.
        QCOMPARE(result.total, 4);
        QCOMPARE(result.success, 4);
        QCOMPARE(result.lines, 5);
        QVERIFY(result.errors.isEmpty());

        QHash<QString, Purchase> byReference;
        for (const Purchase& purchase : LocalPurchaseService::instance().getAllPurchases()) {
            QCOMPARE(purchase.status, QStringLiteral("Received"));
            QCOMPARE(purchase.paymentStatus, QStringLiteral("Unpaid"));
            QCOMPARE(purchase.paidAmount, Money::fromWhole(0));
            QCOMPARE(purchase.dueAmount, purchase.totalAmount);
            QCOMPARE(purchase.subtotal, purchase.totalAmount);
            QCOMPARE(purchase.isSynced, 0);
            byReference.insert(purchase.reference, purchase);
        }
        // Each line without a reference is a purchase of its own, given the form's next reference.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE reference IS NULL")), 0);
        // Filed again under the product's name for the checks below. Numbers are given in file
        // order, so the Sugar line with quantity -3 has the first and the last Salt line the
        // second.
        byReference.insert(QStringLiteral("Sugar"), byReference.value(QStringLiteral("PUR-00000001")));
        byReference.insert(QStringLiteral("Salt"), byReference.value(QStringLiteral("PUR-00000002")));

        const Purchase r1 = byReference.value(QStringLiteral("R-1"));
        // The supplier is found by first and last name together, whatever the case, while the
        // purchase keeps the file's spelling. Supplier and date come from the first line of the
        // group; "Someone Else" and the year 2020 in its second line have no effect.
        QCOMPARE(r1.supplierId, hamid);
        QCOMPARE(r1.supplierName, QStringLiteral("hamid traders"));
        QCOMPARE(r1.purchaseDate, QStringLiteral("2024-06-05T00:00:00.000"));
        QCOMPARE(r1.items.size(), 2);
        QCOMPARE(r1.items.at(0).productId, sugar);
        QCOMPARE(r1.items.at(0).productName, QStringLiteral("Sugar"));
        QCOMPARE(r1.items.at(1).unitCost, Money::fromWhole(80)); // the product's purchase price
        // 2 at 90 from the file and 3 at Sugar's own 80 make 420.
        QCOMPARE(r1.totalAmount, Money::fromWhole(2 * 90 + 3 * 80));

        const Purchase lowerR1 = byReference.value(QStringLiteral("r-1"));
        QCOMPARE(lowerR1.items.first().productId, salt);
        // A quantity of 0 is stored as it stands and does not refuse the line; the price "abc"
        // falls back on Salt's 30.
        QCOMPARE(lowerR1.items.first().quantity, 0);
        QCOMPARE(lowerR1.items.first().purchasePrice, Money::fromWhole(30));
        QCOMPARE(lowerR1.supplierName, QStringLiteral("New Co"));

        const Purchase negative = byReference.value(QStringLiteral("Sugar"));
        QCOMPARE(negative.items.first().quantity, -3);
        QCOMPARE(negative.totalAmount, Money::fromWhole(-30));
        QCOMPARE(negative.supplierId, lowerR1.supplierId); // "New Co" made once, then found

        const Purchase unknown = byReference.value(QStringLiteral("Salt"));
        // A line that names no supplier goes under one called "Unknown", which is created when
        // needed.
        QCOMPARE(unknown.supplierName, QStringLiteral("Unknown"));
        QCOMPARE(unknown.totalAmount, Money::fromWhole(50));

        // Only lines with a quantity above 0 reach the stock: 2 and 3 for Sugar, 4 for Salt. The
        // lines with -3 and 0 change nothing and leave no movement, hence the three movements
        // counted below.
        QCOMPARE(quantityOf(sugar), 10 + 2 + 3);
        QCOMPARE(quantityOf(salt), 10 + 4);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reason = 'purchase' AND "
                                        "note = 'CSV import'")),
                 3);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE firstName = 'New Co'")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE firstName = 'Unknown'")), 1);
    }

    void aBrokenGroupLeavesNoTrace() {
        const qint64 tea = addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        const qint64 milk = addNamedProduct(QStringLiteral("Milk"), QStringLiteral("M-1"), 20, 0);
        // "Broken Co" is named by the failing second group and again by the third, so an import
        // that remembered the supplier made for the second would use an id that was undone.
        pickFile("sku,quantity,reference,supplier\n"
                 "T-1,1,G-1,First Co\n"
                 "M-1,2,G-1,First Co\n"
                 "T-1,5,G-2,Broken Co\n"
                 "M-1,77,G-2,Broken Co\n"
                 "T-1,3,G-3,Broken Co\n"
                 "M-1,4,G-3,Broken Co\n");
        // The second line of the second group is refused, after its supplier, purchase and first line.
        failInsertsInto(importDb(), QStringLiteral("purchase_items"), QStringLiteral("NEW.quantity = 77"));
        const CsvImportResult result = runTask(importer().importPurchasesFromCsv());
        QCOMPARE(result.total, 3);
        QCOMPARE(result.success, 2);
        // Only the lines of stored purchases are counted, two each from G-1 and G-3. The first
        // line of G-2 went in at first but does not count.
        QCOMPARE(result.lines, 4);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors.first().startsWith(QLatin1String("G-2: Add purchase item failed: ")));

        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE reference = 'G-2'")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchase_items")), 4);
        // G-2 had already added 5 to Tea when its second line failed; that is taken back with the
        // group.
        QCOMPARE(quantityOf(tea), 1 + 3);
        QCOMPARE(quantityOf(milk), 2 + 4);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 4);
        // The supplier made for the broken group went with it; the third group made its own.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE firstName = 'Broken Co'")), 1);
        std::optional<Purchase> third;
        for (const Purchase& purchase : LocalPurchaseService::instance().getAllPurchases()) {
            if (purchase.reference == QLatin1String("G-3")) {
                third = purchase;
            }
        }
        QVERIFY(third);
        // Follows the purchase's own supplierId to a stored supplier, which the count of suppliers
        // above does not prove by itself.
        QCOMPARE(LocalSupplierService::instance().getSupplierById(third->supplierId)->firstName,
                 QStringLiteral("Broken Co"));
        // The file has no price column, so both lines use the products' purchase prices: 30 + 80 =
        // 110.
        QCOMPARE(third->totalAmount, Money::fromWhole(3 * 10 + 4 * 20));
    }

    // A row whose line cannot be stored is refused with its row number and reason, and the purchase
    // it belongs to is not stored (a purchase is stored whole); the other purchases are.
    void purchaseRowsBeyondReachAreRefused_data() {
        QTest::addColumn<QByteArray>("badRow");
        QTest::addColumn<QStringList>("errors");
        // 2147483647 is the largest 32-bit signed number and passes as a quantity. Multiplied by
        // the price it comes to about 2.1e21, while a qint64 ends near 9.2e18, so the product has
        // to be checked before it is used.
        QTest::newRow("quantity times price past an amount")
            << QByteArray("T-1,2147483647,999999999999,R-1,1/2/2024")
            << QStringList{
                   "Row 3: Quantity 2147483647 times price 999999999999.00 is too large an amount; purchase "
                   "R-1 not imported"};
        QTest::newRow("negative quantity times price past an amount")
            << QByteArray("T-1,-2147483648,99999999999999,R-1,1/2/2024")
            << QStringList{
                   "Row 3: Quantity -2147483648 times price 99999999999999.00 is too large an amount; "
                   "purchase R-1 not imported"};
        // One above the largest 32-bit number: here the quantity itself is refused, though at a
        // price of 1 the amount would be small.
        QTest::newRow("quantity past a line")
            << QByteArray("T-1,2147483648,1,R-1,1/2/2024")
            << QStringList{"Row 3: Quantity 2147483648 is out of range; purchase "
                           "R-1 not imported"};
        QTest::newRow("the lowest day number")
            << QByteArray("T-1,1,1,R-1,-9223372036854775808/1/2024")
            << QStringList{
                   "Row 3: Date \"-9223372036854775808/1/2024\" is out of range; purchase R-1 not imported"};
        QTest::newRow("the lowest year")
            << QByteArray("T-1,1,1,R-1,1/1/-9223372036854775808")
            << QStringList{"Row 3: Date \"1/1/-9223372036854775808\" is out of range; "
                           "purchase R-1 not imported"};
        // Without a reference the row is a purchase of its own: the others are stored.
        QTest::newRow("a day past the calendar")
            << QByteArray("T-1,1,1,,36500001/1/2024")
            << QStringList{"Row 3: Date \"36500001/1/2024\" is out of range"};
    }

    void purchaseRowsBeyondReachAreRefused() {
        QFETCH(QByteArray, badRow);
        QFETCH(QStringList, errors);
        const qint64 tea = addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        // The bad row always stands in row 3, between a sound line of R-1 and a purchase of its
        // own, R-2. This shows both what a refusal takes along and what it leaves alone.
        pickFile("sku,quantity,price,reference,date\n"
                 "T-1,2,10,R-1,1/2/2024\n" +
                 badRow +
                 "\n"
                 "T-1,3,10,R-2,1/2/2024\n");
        const CsvImportResult result = runTask(importer().importPurchasesFromCsv());
        QCOMPARE(result.errors, errors);
        // The message tells the two cases apart. A bad row of R-1 takes the whole purchase with
        // it, including the sound line of 2 pieces. A bad row without a reference is a third
        // purchase, so R-1 keeps its line. The total counts the refused purchase in both cases.
        const bool ownPurchase = !errors.first().contains(QLatin1String("not imported"));
        QCOMPARE(result.total, ownPurchase ? 3 : 2);
        QCOMPARE(result.success, ownPurchase ? 2 : 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE reference = 'R-1'")),
                 ownPurchase ? 1 : 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE reference = 'R-2'")), 1);
        QCOMPARE(quantityOf(tea), ownPurchase ? 2 + 3 : 3);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases")), result.success);
    }

    // Lines that fit one by one may still come to a total past an amount.
    void aPurchaseTotalPastAnAmountIsRefused() {
        addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        // Each R-1 line comes to 999,999,999,000,000 and passes by itself; the two together,
        // 1,999,999,998,000,000, are more than a purchase's total may be.
        pickFile("sku,quantity,price,reference\n"
                 "T-1,1000000,999999999,R-1\n"
                 "T-1,1000000,999999999,R-1\n"
                 "T-1,1,5,R-2\n");
        const CsvImportResult result = runTask(importer().importPurchasesFromCsv());
        // No single row is at fault, so the error names the purchase's reference instead of a row
        // number.
        QCOMPARE(result.errors, QStringList{QStringLiteral("R-1: The purchase's total is too large")});
        QCOMPARE(result.success, 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases")), 1);
    }

    void aStoredReferenceRefusesItsGroup() {
        addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        Purchase stored;
        stored.supplierId = addNamedSupplier(QStringLiteral("Old"), QString());
        stored.reference = QStringLiteral("R-1");
        LocalPurchaseService::instance().addPurchase(stored);
        pickFile("sku,reference\nT-1,R-1\nT-1,R-2\n");
        const CsvImportResult result = runTask(importer().importPurchasesFromCsv());
        QCOMPARE(result.success, 1);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors.first().startsWith(QLatin1String("R-1: Add purchase failed: ")));
        // Neither line names a supplier. The "Unknown" made for the refused R-1 is undone with it
        // and made again for R-2, which leaves one.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE firstName = 'Unknown'")), 1);
    }

    // A purchase the file gives no reference gets the one the purchase form would offer: past every
    // "PUR-" number stored and every one the file brings, wherever in the file (a reference of another
    // form is not counted); the form offers the one after them.
    void aPurchaseWithoutAReferenceGetsTheFormsNextOne() {
        addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        Purchase stored;
        stored.supplierId = addNamedSupplier(QStringLiteral("Old"), QString());
        stored.reference = QStringLiteral("PUR-00000007");
        LocalPurchaseService::instance().addPurchase(stored);
        // Begins like a form's reference but does not end in a plain number, so it must not raise
        // the count.
        stored.reference = QStringLiteral("PUR-9X");
        LocalPurchaseService::instance().addPurchase(stored);
        pickFile("sku,reference\nT-1,\nT-1,PUR-00000012\nT-1,\nT-1,INV-99\n");
        const CsvImportResult result = runTask(importer().importPurchasesFromCsv());
        QCOMPARE(result.success, 4);
        QVERIFY(result.errors.isEmpty());
        QStringList references;
        for (const RowMap& row : SqlRows::query(importDb(), QStringLiteral("SELECT reference FROM purchases ORDER BY id"))) {
            references << row.value(QStringLiteral("reference")).toString();
        }
        // The highest number is the 12 in the file's second line. It counts although it comes
        // after the first line without a reference, so that line gets 13 and not 8, and the third
        // gets 14. PUR-9X and INV-99 are passed over.
        QCOMPARE(references, (QStringList{"PUR-00000007", "PUR-9X", "PUR-00000013", "PUR-00000012",
                                          "PUR-00000014", "INV-99"}));
        QCOMPARE(LocalPurchaseService::instance().nextReference(), QStringLiteral("PUR-00000015"));
    }

    // A push that gives a bill stored without a reference its one between two batches of an import
    // (the event loop turns there) takes the number after the batch before; the import's series goes
    // on past it, and no reference is given twice.
    void aReferenceGivenBetweenBatchesIsNotGivenAgain() {
        addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        Purchase old;
        old.supplierId = addNamedSupplier(QStringLiteral("Old"), QString());
        // Stored without a reference; this is the bill that gets one while the import is under
        // way.
        const qint64 oldBill = LocalPurchaseService::instance().addPurchase(old);
        QList<QStringList> rows{{QStringLiteral("sku"), QStringLiteral("reference")}};
        // One line more than a batch holds, so a second batch of a single purchase follows the
        // first.
        for (int line = 0; line <= CsvImportService::batchSize; ++line) {
            rows.append({QStringLiteral("T-1"), QString()});
        }
        // The rows are parsed here and handed straight to the database step. Going through a file
        // would turn the event loop while a worker thread reads it, and the timer below would fire
        // before the first batch.
        const QList<PurchaseCsvGroup> groups = importer().parsePurchaseRows(rows);
        // Tells a timer that never ran (-1) from one that ran and gave no reference (0).
        int given = -1;
        // Armed before the import starts: it runs at the first turn of the event loop, after the first
        // batch.
        QTimer::singleShot(0, [oldBill, &given] { given = LocalPurchaseService::instance().giveMissingReferences({oldBill}); });
        const CsvImportResult result = runTask(importer().importPurchasesToDB(groups));
        QCOMPARE(given, 1);
        QCOMPARE(result.success, CsvImportService::batchSize + 1);
        // The first batch takes the numbers 1 to batchSize, the old bill the next one, and the
        // last line of the import the one after that: with batches of 500, 501 and 502.
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(oldBill)->reference,
                 Purchase::referenceFor(CsvImportService::batchSize + 1));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM (SELECT reference FROM purchases GROUP BY reference "
                                        "HAVING COUNT(*) > 1)")),
                 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE reference = ?"),
                         {Purchase::referenceFor(CsvImportService::batchSize + 2)}),
                 1);
    }

    void purchaseFileFailures() {
        addNamedProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), 10, 0);
        pickFile("reference,quantity\nR-1,2\n");
        QCOMPARE(importFailure(importer().importPurchasesFromCsv()),
                 QStringLiteral("Missing \"sku\" or \"productname\" column"));
        // The first line has an unknown SKU and the second neither SKU nor name. Such lines are
        // left out silently as long as others remain; when none does, the import fails.
        pickFile("sku,quantity\nX-1,2\n,3\n");
        QCOMPARE(importFailure(importer().importPurchasesFromCsv()),
                 QStringLiteral("No valid purchase lines (products not found)"));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM purchases")), 0);
    }
};

QTEST_GUILESS_MAIN(CsvImportServiceTest)
#include "csv_import_service_test.moc"
