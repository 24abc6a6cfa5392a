// Writes a synthetic shop into a new or existing database file:
//   make_dataset --db PATH --products N --orders M [--shifts S] [--cash C] [--customers K] [--employees E]
#include "dataset_builder.h"
#include "services/database/database_schema.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <SQLiteCpp/Database.h>
#include <cstdio>

// Turns the command line into a DatasetBuilder::Size, has the builder fill the database at the
// given path, then prints the row count of each table and the time taken. Options are declared
// first, parsed in one go and checked group by group, so a bad number ends the run before the
// database is touched. The path is set on the shared DatabaseService before its connection is
// asked for, and the build and the counts both go through that service. Exit codes: 2 for a
// missing path or a bad number, 1 for an exception during the database work, 0 on success.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a database with a synthetic shop."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption productsOption(QStringLiteral("products"), QStringLiteral("Number of products."),
                                            QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption ordersOption(QStringLiteral("orders"), QStringLiteral("Number of orders."),
                                          QStringLiteral("m"), QStringLiteral("10000"));
    const QCommandLineOption shiftsOption(QStringLiteral("shifts"), QStringLiteral("Number of daily shifts."),
                                          QStringLiteral("s"), QStringLiteral("365"));
    const QCommandLineOption cashOption(QStringLiteral("cash"), QStringLiteral("Number of cash entries."),
                                        QStringLiteral("c"), QStringLiteral("2000"));
    parser.addOptions({dbOption, productsOption, ordersOption});
    const QCommandLineOption employeesOption(QStringLiteral("employees"),
                                             QStringLiteral("Number of employees."), QStringLiteral("e"),
                                             QStringLiteral("20"));
    const QCommandLineOption suppliersOption(QStringLiteral("suppliers"), QStringLiteral("Number of suppliers."),
                                             QStringLiteral("n"), QStringLiteral("5000"));
    const QCommandLineOption purchasesOption(QStringLiteral("purchases"),
                                             QStringLiteral("Number of purchases (about 3 lines each)."),
                                             QStringLiteral("n"), QStringLiteral("100000"));
    // The default is read from a default-built Size, so it follows the builder when that number
    // changes; the other defaults are written out here.
    const QCommandLineOption customersOption(QStringLiteral("customers"), QStringLiteral("Number of customers."),
                                             QStringLiteral("k"), QString::number(DatasetBuilder::Size().customers));
    // Each option has to be registered in one of the two addOptions calls before process runs, or
    // the parser rejects it as unknown.
    parser.addOptions({shiftsOption, cashOption, suppliersOption, purchasesOption, customersOption, employeesOption});
    // Ends the program itself on --help, an unknown option or a missing value, so the code below
    // sees only a well-formed command line.
    parser.process(app);

    if (!parser.isSet(dbOption)) {
        std::fprintf(stderr, "make_dataset: --db PATH is required\n");
        return 2;
    }
    // toInt returns 0 for text it can't read, and 0 is a legal count here, so only the flag tells
    // them apart: "12k" gives 0 with the flag false and ends in exit code 2, while "0" passes. A
    // number too large for an int fails the same way.
    bool productsOk = false;
    bool ordersOk = false;
    // Starts from the builder's defaults; a field that no option overwrites keeps them.
    DatasetBuilder::Size size;
    size.products = parser.value(productsOption).toInt(&productsOk);
    size.orders = parser.value(ordersOption).toInt(&ordersOk);
    if (!productsOk || !ordersOk || size.products < 0 || size.orders < 0) {
        std::fprintf(stderr, "make_dataset: --products and --orders take whole numbers of 0 or more\n");
        return 2;
    }
    bool shiftsOk = false;
    bool cashOk = false;
    // An option left out yields its default text, "365" for shifts, which goes through the same
    // conversion and check as typed input.
    size.shifts = parser.value(shiftsOption).toInt(&shiftsOk);
    size.cashEntries = parser.value(cashOption).toInt(&cashOk);
    bool customersOk = false;
    size.customers = parser.value(customersOption).toInt(&customersOk);
    if (!shiftsOk || !cashOk || !customersOk || size.shifts < 0 || size.cashEntries < 0 || size.customers < 0) {
        std::fprintf(stderr, "make_dataset: --shifts, --cash and --customers take whole numbers of 0 or more\n");
        return 2;
    }
    bool suppliersOk = false;
    bool purchasesOk = false;
    size.suppliers = parser.value(suppliersOption).toInt(&suppliersOk);
    size.purchases = parser.value(purchasesOption).toInt(&purchasesOk);
    if (!suppliersOk || !purchasesOk || size.suppliers < 0 || size.purchases < 0) {
        std::fprintf(stderr, "make_dataset: --suppliers and --purchases take whole numbers of 0 or more\n");
        return 2;
    }
    bool employeesOk = false;
    size.employees = parser.value(employeesOption).toInt(&employeesOk);
    if (!employeesOk || size.employees < 0) {
        std::fprintf(stderr, "make_dataset: --employees takes a whole number of 0 or more\n");
        return 2;
    }

    try {
        // Has to come before the first call of database(), so that the build works on the file
        // named by --db.
        DatabaseService::instance().setDatabasePath(parser.value(dbOption));
        QElapsedTimer timer;
        timer.start();
        DatasetBuilder(DatabaseService::instance().database()).build(size);
        // Rows per table, so an empty one shows at once.
        for (const QString& table : DatabaseSchema::allTables()) {
            // A table name can't be a bound parameter, so it is joined into the SQL text, passed
            // through identifier first.
            const qint64 rows = SqlRows::scalar(DatabaseService::instance().database(),
                                                QStringLiteral("SELECT COUNT(*) FROM ") + SqlRows::identifier(table));
            std::printf("  %-24s %8lld%s\n", qPrintable(table), static_cast<long long>(rows), rows == 0 ? "  (empty)" : "");
        }
        // Closed before the summary, so "Wrote" appears only when the close has not thrown, and
        // the time includes the counting and the close.
        DatabaseService::instance().closeDatabase();
        // The counts are the requested sizes, not the rows counted above; the elapsed milliseconds
        // become seconds, so 2340 prints as 2.3.
        std::printf("Wrote %d products and %d orders to %s in %.1f s\n", size.products, size.orders,
                    qPrintable(parser.value(dbOption)), static_cast<double>(timer.elapsed()) / 1000.0);
        return 0;
    } catch (const std::exception& error) {
        // Row counts printed before the failure stay on standard output; the error goes to
        // standard error.
        std::fprintf(stderr, "make_dataset: %s\n", error.what());
        return 1;
    }
}
