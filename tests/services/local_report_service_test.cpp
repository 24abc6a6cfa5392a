/*
 * Checks that LocalReportService gives the same figures whichever way it reads the database. The
 * test fills the products and orders tables, turns the figures of a period into a list of text
 * lines, does so again while a TableSlices::SlicesOnThisThread object is alive, and compares the
 * two lists. Since the lists keep the order of the results, a difference in sorting fails the test
 * just as a difference in an amount does.
 */
#include "core/values/date_range.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/database/table_slices.h"
#include "services/local_report_service.h"
#include "services/product_places.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <optional>

namespace {

// An absent id becomes a dash, so the compared text can't confuse it with an id of 0.
QString idText(const std::optional<qint64>& id) {
    return id ? QString::number(*id) : QStringLiteral("-");
}

// Orders over more rows than one slice of orders or of lines reads, many of them at the same moment
// (so slices end inside a run of equal times): customers by id, by name or none; lines of a product
// by its server id, by its local id, of none, and without a name; orders deleted since.
void writeOrders(SQLite::Database& db) {
    // Product 1 has server id 501 and product 2 has none, so the order lines below refer to the
    // first by productId and to the second by localProductId.
    db.exec("INSERT INTO products (id, serverId, name, sku, category, brand, purchasePrice, salePrice, unit, "
            "quantity, createdBy, quantityAlert, productType, status, createdOn) VALUES "
            "(1, 501, 'Tea', 'T', 'Drinks', 'B', 80, 100, 'pc', 5, 'o', 1, 'product', 1, '2024-01-01T00:00:00.000'), "
            "(2, NULL, 'Rice', 'R', 'Food', 'B', 40, 50, 'pc', 5, 'o', 1, 'product', 1, '2024-01-01T00:00:00.000')");
    // Order k takes moment k % 4, so 650 of the 2600 orders share each moment. The moments are not
    // in ascending order, so the order of insertion is not the order of time.
    const QStringList moments{QStringLiteral("2026-04-01T10:00:00.000"), QStringLiteral("2026-04-02T09:30:00.000"),
                              QStringLiteral("2026-03-31T18:15:00.000"), QStringLiteral("2026-04-03T23:59:59.999")};
    // One transaction spans the inserts and the delete: SQLite need not commit after each row, and
    // if a statement throws, the Transaction object rolls the orders back when it is destroyed.
    SQLite::Transaction transaction(db);
    for (int k = 1; k <= 2600; ++k) {
        const QString items =
            QStringLiteral(R"([{"productId": 501, "productName": "Tea %1", "quantity": %2, "lineTotal": %3},
                              {"localProductId": 2, "productName": "Rice", "quantity": 1, "lineTotal": 50.05},
                              {"productName": "Gone %4", "quantity": 2, "lineTotal": 9.99},
                              {"productName": "", "quantity": 1, "lineTotal": 1}])")
                .arg(k % 5)
                .arg(k % 4 + 1)
                .arg((k * 37) % 1000 / 10.0)
                .arg(k % 3);
        // For k = 21 the order has customer id 10 and the name "Sana 8"; for k = 1 it has neither.
        // Totals lie between -200.00 and 799.99, so some are negative: k = 1 gives (7919 - 20000)
        // / 100.0 = -120.81.
        SqlRows::execute(db,
                         QStringLiteral("INSERT INTO orders (orderNumber, customerId, customerName, items, subtotal, "
                                        "shipping, tax, discount, roundoff, totalAmount, paymentMethod, status, "
                                        "createdOn) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, ?, ?, 'completed', ?)"),
                         {QStringLiteral("N-%1").arg(k), k % 7 == 0 ? QVariant(k % 11) : QVariant(),
                          k % 3 == 0 ? QVariant(QStringLiteral("Sana %1").arg(k % 13)) : QVariant(), items,
                          ((k * 7919) % 100000 - 20000) / 100.0,
                          k % 2 == 0 ? QStringLiteral("Cash") : QStringLiteral("Card"),
                          moments.at(k % moments.size())});
    }
    db.exec("DELETE FROM orders WHERE id % 10 = 0");
    transaction.commit();
}

// What a report reads of a period, as text.
QStringList figuresOf(SQLite::Database& db, const std::optional<DateRange>& period) {
    QStringList texts;
    const ProductPlaces places(LocalReportService::products(db));
    for (const LocalReportService::LineTotal& total : LocalReportService::lineTotals(db, period, places)) {
        // The strings go to arg in one call, which fills the markers in a single pass; with
        // chained calls, a "%1" inside a name would be replaced as well.
        texts.append(QStringLiteral("line %1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(total.name, QString::number(total.place), idText(total.productId),
                              idText(total.localProductId), QString::number(total.quantity), total.amount.toString(),
                              QString::number(total.newestOrder), QString::number(total.line)));
    }
    const LocalReportService::OrderFigures orders = LocalReportService::orderFigures(db, period);
    // This line is added even when the period has no orders, so a list of exactly one line means
    // that nothing was found.
    texts.append(QStringLiteral("orders %1 %2 %3")
                     .arg(QString::number(orders.count), orders.total.toString(), QString::number(orders.customers)));
    for (const LocalReportService::CustomerSpend& spend : LocalReportService::customerSpends(db, period)) {
        texts.append(QStringLiteral("customer %1 %2 %3 %4")
                         .arg(spend.key, QString::number(spend.orders), spend.spent.toString(),
                              QString::number(spend.last)));
    }
    for (const LocalReportService::DayTotal& day : LocalReportService::dayTotals(db, period)) {
        texts.append(QStringLiteral("day %1 %2 %3 %4 %5")
                         .arg(day.day.toString(Qt::ISODate), QString::number(day.orders), day.total.toString(),
                              day.cash.toString(), day.card.toString()));
    }
    const LocalReportService::Invoices invoices = LocalReportService::invoices(db, period);
    for (std::size_t place = 0; place < invoices.size(); ++place) {
        texts.append(QStringLiteral("invoice %1 %2 %3")
                         .arg(invoices.numberTextOf(place), QString::number(invoices.at(place).date),
                              invoices.at(place).amount.toString()));
    }
    return texts;
}
} // namespace

// A period's order figures and lines, read in one statement each (where that holds up no write) and
// in slices (the reader of a file without the log), are the same.
class LocalReportServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    void oneStatementAndSlicesReadTheSame_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("holdsOrders");
        QTest::newRow("every order") << QDate() << QDate() << true;
        // Both bounds are days that writeOrders uses, while 31 March and 3 April lie just outside,
        // so a bound that the two ways of reading take differently shows up.
        QTest::newRow("a period whose bounds hold orders") << QDate(2026, 4, 1) << QDate(2026, 4, 2) << true;
        QTest::newRow("a period without orders") << QDate(2025, 1, 1) << QDate(2025, 1, 31) << false;
    }
    void oneStatementAndSlicesReadTheSame() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, holdsOrders);
        SQLite::Database& db = DatabaseService::instance().database();
        writeOrders(db);
        const std::optional<DateRange> period =
            first.isValid() ? std::optional<DateRange>(DateRange::ofDays(first, last)) : std::nullopt;
        const QStringList inOneStatement = figuresOf(db, period);
        QStringList inSlices;
        {
            // The object has to be a named variable in a block of its own: it must live through
            // the second figuresOf call and must not exist during the first.
            const TableSlices::SlicesOnThisThread slices;
            inSlices = figuresOf(db, period);
        }
        QCOMPARE(inOneStatement, inSlices);
        // Two lists without figures would also be equal, so the size proves that orders were read
        // where the period has them.
        QCOMPARE(inOneStatement.size() > 1, holdsOrders);
    }
};

QTEST_GUILESS_MAIN(LocalReportServiceTest)
#include "local_report_service_test.moc"
