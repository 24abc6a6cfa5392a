/*
 * Tests for PurchaseEntry, which turns the texts typed in a purchase form into bill lines,
 * amounts, dates and a stored purchase, and for the product suggestions offered beside it. The
 * first half stays in memory: lines are added from text and their money, totals and dates are
 * compared with worked figures. The second half saves entries and reads them back through the
 * purchase and supplier services, the stock counts and the stock_movements table. Both kinds share
 * one TestEnvironment whose database is reset before each test function and each data row, so a
 * row cannot lean on what an earlier one stored. Supplier lists are passed to save() by the tests
 * themselves, which have to read them again after storing a supplier by another way.
 */
#include "core/shell/app_error.h"
#include "providers/product_suggestions.h"
#include "providers/purchase_entry.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "support/run_task.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
// Sets just the fields a line or a suggestion is checked by here; the rest keep the defaults of
// Product. The id need not exist in the products table unless the entry is saved and the stock is
// checked.
Product entryProduct(qint64 id, const QString& name, const QString& sku = QString()) {
    Product product;
    product.id = id;
    product.name = name;
    product.sku = sku;
    return product;
}

// A form that adds nothing to the bill: tax, discount and shipping are "0", so the total equals
// the sum of the lines until a test changes a field. The date is day first, 3 May 2024.
PurchaseEntry::Form entryForm(const QString& supplier, const QString& reference) {
    PurchaseEntry::Form form;
    form.supplier = supplier;
    form.date = QStringLiteral("03/05/2024");
    form.reference = reference;
    form.orderTax = QStringLiteral("0");
    form.discount = QStringLiteral("0");
    form.shipping = QStringLiteral("0");
    form.status = QStringLiteral("Pending");
    return form;
}

// Ordered by id so that the movements come in the order they were written.
QList<RowMap> purchaseMovements() {
    return SqlRows::query(DatabaseService::db(),
                          QStringLiteral("SELECT productId, change, reason, refId, note FROM stock_movements ORDER BY id"));
}
} // namespace

// What the purchase dialog works out before and when it saves.
class PurchaseEntryTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    // QtTest calls init() before each test function and again before each data row.
    void init() { env.resetDatabase(); }

    // Outcomes travel as int, so the enum needs no meta-type registration to be a column. A
    // lineQuantity of 0 stands for "no line expected", and linePrice is then not looked at.
    void addingLines_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("lineQuantity");
        QTest::addColumn<double>("linePrice");
        QTest::newRow("whole units") << "3" << "12.50" << int(PurchaseEntry::LineOutcome::added) << 3 << 12.5;
        // Text that is not a whole number falls back to one unit here, while lineTotal() counts
        // the same "2.5" as none; the rows of lineTotalAsTyped_data pin the other half of that
        // difference.
        QTest::newRow("a fraction of a unit counts as one") << "2.5" << "4" << int(PurchaseEntry::LineOutcome::added)
                                                            << 1 << 4.0;
        QTest::newRow("a price that is no number is 0") << "2" << "abc" << int(PurchaseEntry::LineOutcome::added)
                                                        << 2 << 0.0;
        // The double nearest to 2.675 lies slightly below it, so plain rounding of the binary
        // value would give 2.67. The expected 2.68 holds the conversion to the decimal digits
        // typed.
        QTest::newRow("prices round half away from zero") << "1" << "2.675" << int(PurchaseEntry::LineOutcome::added)
                                                          << 1 << 2.68;
        // A number that can be read but is below one is refused; the fallback to one unit is for
        // text that is no whole number.
        QTest::newRow("no units") << "0" << "4" << int(PurchaseEntry::LineOutcome::noQuantity) << 0 << 0.0;
        QTest::newRow("fewer than none") << "-2" << "4" << int(PurchaseEntry::LineOutcome::noQuantity) << 0 << 0.0;
        // A negative price is refused rather than turned into 0, which is what happens to text
        // that is no number at all.
        QTest::newRow("a negative price") << "2" << "-0.01" << int(PurchaseEntry::LineOutcome::negativePrice) << 0
                                          << 0.0;
    }

    void addingLines() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(int, outcome);
        QFETCH(int, lineQuantity);
        QFETCH(double, linePrice);
        PurchaseEntry entry;
        QCOMPARE(int(entry.addLine(entryProduct(7, QStringLiteral("Tea")), quantity, price)), outcome);
        // A refused line must leave the list empty, not add a line with zero units.
        QCOMPARE(entry.lines().size(), lineQuantity > 0 ? 1 : 0);
        if (lineQuantity > 0) {
            const PurchaseItem& line = entry.lines().first();
            QCOMPARE(line.quantity, lineQuantity);
            QCOMPARE(line.purchasePrice, Money::fromDouble(linePrice));
            QCOMPARE(line.unitCost, Money::fromDouble(linePrice));
            // The total is the rounded price times the units, for example 12.50 × 3 = 37.50, so
            // rounding happens before multiplying.
            QCOMPARE(line.totalCost, Money::fromDouble(linePrice).times(qint64(lineQuantity)));
        }
        // Repeated with the texts of each row, the bad ones included: a missing product is
        // reported ahead of a bad quantity or a negative price.
        QCOMPARE(int(entry.addLine(std::nullopt, quantity, price)), int(PurchaseEntry::LineOutcome::noProduct));
    }

    // Lines are merged by product. The quantities add up, 2 + 3 = 5, and the later price replaces
    // the earlier one for all units, so the total is 5 × 12 = 60 and not 2 × 10 + 3 × 12 = 56.
    void theSameProductTwiceIsOneLine() {
        PurchaseEntry entry;
        entry.addLine(entryProduct(7, QStringLiteral("Tea")), QStringLiteral("2"), QStringLiteral("10.00"));
        entry.addLine(entryProduct(8, QStringLiteral("Soap")), QStringLiteral("1"), QStringLiteral("5"));
        QCOMPARE(int(entry.addLine(entryProduct(7, QStringLiteral("Tea")), QStringLiteral("3"), QStringLiteral("12.00"))),
                 int(PurchaseEntry::LineOutcome::merged));
        QCOMPARE(entry.lines().size(), 2);
        // The merged line keeps its first place; Soap, added in between, stays second.
        const PurchaseItem& tea = entry.lines().first();
        QCOMPARE(tea.quantity, 5);
        QCOMPARE(tea.purchasePrice, Money::fromWhole(12));
        QCOMPARE(tea.unitCost, Money::fromWhole(12));
        QCOMPARE(tea.totalCost, Money::fromWhole(60));
        // Lines are removed by position, and those behind move up, so Soap is now at index 0.
        entry.removeLine(0);
        QCOMPARE(entry.lines().first().productName, QStringLiteral("Soap"));
    }

    void amounts_data() {
        QTest::addColumn<QStringList>("lines"); // price times quantity, as typed
        QTest::addColumn<QString>("orderTax");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("total");
        // The total is subtotal + tax − discount + shipping: 100 + 5 − 10 + 0 = 95.
        QTest::newRow("tax, discount and shipping") << QStringList{"100x1"} << "5" << "10" << "0" << "100.00" << "95.00";
        // The row that shows the tax to be an amount and not a percentage: with a subtotal of 0 it
        // still adds 5, giving 0 + 5 − 1.5 + 20 = 23.50.
        QTest::newRow("no lines") << QStringList() << "5" << "1.5" << "20" << "0.00" << "23.50";
        // The total is not cut off at zero: 10 − 25 = −15.
        QTest::newRow("a discount above the rest") << QStringList{"10x1"} << "0" << "25" << "0" << "10.00" << "-15.00";
        // Each of the three texts counts as 0, the one with a thousands separator too, so the
        // total stays at the subtotal, 2 × 10 = 20.
        QTest::newRow("texts that are no amounts") << QStringList{"10x2"} << "abc" << "" << "1,000" << "20.00"
                                                   << "20.00";
        // As doubles, 0.1 × 3 is 0.30000000000000004 and 1.15 × 3 is 3.4499999999999997.
        QTest::newRow("paisa add up exactly") << QStringList{"0.10x3", "1.15x3"} << "0" << "0" << "0" << "3.75"
                                              << "3.75";
    }

    void amounts() {
        QFETCH(QStringList, lines);
        QFETCH(QString, orderTax);
        QFETCH(QString, discount);
        QFETCH(QString, shipping);
        QFETCH(QString, subtotal);
        QFETCH(QString, total);
        PurchaseEntry entry;
        // Each line gets its own product id; with a shared one the lines would merge and take the
        // last price.
        qint64 id = 1;
        for (const QString& line : lines) {
            const QStringList parts = line.split(QLatin1Char('x'));
            // The data rows write price first, as in "100x1", while addLine() takes the quantity
            // before the price, hence the swapped parts.
            entry.addLine(entryProduct(id++, QStringLiteral("Item")), parts.at(1), parts.at(0));
        }
        QCOMPARE(entry.subtotal().toString(), subtotal);
        QCOMPARE(entry.total(orderTax, discount, shipping).toString(), total);
    }

    // lineTotal() is static and works from the two texts alone, without an entry or a product.
    void lineTotalAsTyped_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("total");
        QTest::newRow("plain") << "12.5" << "4" << "50.00";
        // Zero units here, against one unit in addLine() for the same text.
        QTest::newRow("a fraction of a unit counts as none") << "10" << "2.5" << "0.00";
        QTest::newRow("a price that is no number") << "abc" << "3" << "0.00";
        QTest::newRow("half a paisa rounds away from zero") << "2.675" << "1" << "2.68";
    }

    void lineTotalAsTyped() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, total);
        QCOMPARE(PurchaseEntry::lineTotal(price, quantity).toString(), total);
    }

    void datesAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: now
        QTest::newRow("day, month, year") << "03/05/2024" << QDate(2024, 5, 3);
        // Parts out of range roll over: month 13 of 2024 becomes January 2025, and the day stays
        // 31.
        QTest::newRow("month 13") << "31/13/2024" << QDate(2025, 1, 31);
        // Day 0 is the day before the first, so March 0 is 29 February in the leap year 2024.
        QTest::newRow("day 0") << "0/03/2024" << QDate(2024, 2, 29);
        // A part that cannot be read counts as 0, which gives the same date as the day 0 row.
        QTest::newRow("a part that is no number") << "xx/03/2024" << QDate(2024, 2, 29);
        QTest::newRow("parts after the third") << "05/06/2024/9" << QDate(2024, 6, 5);
        // With fewer than three parts there is no date to work out, and the current moment is
        // taken.
        QTest::newRow("two parts") << "05/06" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }

    void datesAsTyped() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const QDateTime parsed = PurchaseEntry::parseDate(text);
        if (date.isValid()) {
            // A typed date carries no time of day and means midnight local time.
            QCOMPARE(parsed, QDateTime(date, QTime(0, 0)));
        } else {
            // The test reads the clock a little after parseDate() did, so the two moments are
            // compared with a few seconds of room instead of for equality.
            QVERIFY(qAbs(parsed.secsTo(QDateTime::currentDateTime())) < 5);
        }
        // The way back pads day and month with zeros, giving the same form that parseDate() reads.
        QCOMPARE(PurchaseEntry::dateText(QDate(2024, 5, 3)), QStringLiteral("03/05/2024"));
    }

    void saveIsRefusedBeforeAnythingIsWritten_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QString>("problem");
        // A name of nothing but spaces counts as no supplier.
        QTest::newRow("supplier of spaces") << "  " << "03/05/2024" << true << "Please select or enter a supplier";
        QTest::newRow("no date") << "Acme" << "" << true << "Please select a date";
        QTest::newRow("no lines") << "Acme" << "03/05/2024" << false << "Please add at least one product";
        // An empty problem means the form may be saved.
        QTest::newRow("ready") << "Acme" << "03/05/2024" << true << "";
    }

    void saveIsRefusedBeforeAnythingIsWritten() {
        QFETCH(QString, supplier);
        QFETCH(QString, date);
        QFETCH(bool, withLine);
        QFETCH(QString, problem);
        PurchaseEntry entry;
        if (withLine) {
            entry.addLine(entryProduct(1, QStringLiteral("Tea")), QStringLiteral("1"), QStringLiteral("1"));
        }
        // The reference is empty in each row, the "ready" one included, so a missing reference is
        // not a reason to refuse.
        PurchaseEntry::Form form = entryForm(supplier, QString());
        form.date = date;
        // problemWith() answers no value when nothing is wrong; value_or() maps that to the empty
        // text of the table.
        QCOMPARE(entry.problemWith(form).value_or(QString()), problem);
    }

    void matchingSuppliers() {
        QList<Supplier> suppliers;
        for (const auto& [first, email] : QList<std::pair<QString, QString>>{{"Acme", ""},
                                                                            {"Noor", "sales@ACCOUNTS.pk"},
                                                                            {"Bilal", "bilal@mills.pk"},
                                                                            {"Zack", ""}}) {
            Supplier supplier;
            supplier.firstName = first;
            supplier.lastName = QStringLiteral("Traders");
            supplier.email = email;
            suppliers << supplier;
        }
        // The answer holds positions in the list passed in, not supplier ids. "ac" is found in
        // Acme (0), in the e-mail address of Noor (1) and inside Zack (3), whatever the case and
        // wherever in the text.
        QCOMPARE(PurchaseEntry::matchingSuppliers(suppliers, QStringLiteral("ac")), (QList<qsizetype>{0, 1, 3}));
        QCOMPARE(PurchaseEntry::matchingSuppliers(suppliers, QStringLiteral("MILLS")), (QList<qsizetype>{2}));
        // An empty search offers nobody instead of everybody.
        QVERIFY(PurchaseEntry::matchingSuppliers(suppliers, QString()).isEmpty());
    }

    void productSuggestions() {
        ProductSuggestions suggestions;
        suggestions.setProducts({entryProduct(1, QStringLiteral("Green Tea"), QStringLiteral("GT-1")),
                                 entryProduct(2, QStringLiteral("Soap"), QStringLiteral("tea-bag-9")),
                                 entryProduct(3, QStringLiteral("Rice"), QStringLiteral("R-1"))});
        // One hit by name, "Green Tea", and one by SKU, "tea-bag-9". The numbers are positions in
        // the product list, so they are one less than the ids used here.
        QCOMPARE(suggestions.match(QStringLiteral("TEA")), (QList<qsizetype>{0, 1}));
        QCOMPARE(suggestions.match(QStringLiteral("r-1")), (QList<qsizetype>{2}));
        QVERIFY(suggestions.match(QString()).isEmpty());
        // Letters beyond plain ASCII are found whatever their case; a name never runs into its SKU.
        suggestions.setProducts({entryProduct(1, QStringLiteral("ÉCLAIR Deluxe"), QStringLiteral("ÉC-1")),
                                 entryProduct(2, QStringLiteral("Ab"), QStringLiteral("Cd"))});
        QCOMPARE(suggestions.match(QStringLiteral("éclair d")), (QList<qsizetype>{0}));
        QCOMPARE(suggestions.match(QStringLiteral("éc-1")), (QList<qsizetype>{0}));
        // "Ab" and "Cd" set side by side would read "abcd"; the search must not match across that
        // border.
        QVERIFY(suggestions.match(QStringLiteral("abcd")).isEmpty());
        // The store's products, active or not.
        addProduct(QStringLiteral("Tea"), 3);
        const qint64 inactive = addProduct(QStringLiteral("Old Tea"), 0);
        // Status 0 makes the product inactive; it must still be offered, since the match below
        // expects both.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET status = 0 WHERE id = ?"), {inactive});
        // The read and the taking over are two steps: the task answers the products, and match()
        // sees them only after take() has put them in place of the earlier list.
        suggestions.take(runTask(ProductSuggestions::read()));
        QCOMPARE(suggestions.match(QStringLiteral("tea")).size(), 2);
    }

    // A supplier typed for two bills is stored once; one typed in other letters is found; the bill keeps
    // the name as typed.
    void suppliersAreFoundByName() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        // The same list goes to both saves and is not read again in between, yet the second save
        // has to find the supplier stored by the first.
        QList<Supplier> suppliers;
        for (int n = 1; n <= 2; ++n) {
            PurchaseEntry entry;
            entry.addLine(entryProduct(tea, QStringLiteral("Tea")), QStringLiteral("1"), QStringLiteral("1"));
            // The references differ so that the second bill is not refused for its reference. The
            // spaces around the name must not lead to a second supplier.
            entry.save(entryForm(QStringLiteral(" Acme "), Purchase::referenceFor(n)), suppliers);
        }
        QCOMPARE(LocalSupplierService::instance().getAllSuppliers().size(), 1);
        Supplier traders;
        traders.firstName = QStringLiteral("Acme");
        traders.lastName = QStringLiteral("Traders");
        LocalSupplierService::instance().addSupplier(traders);
        // This supplier was stored directly through the service, so the list has to be read again
        // before save() can find it there.
        suppliers = LocalSupplierService::instance().getAllSuppliers();
        PurchaseEntry entry;
        entry.addLine(entryProduct(tea, QStringLiteral("Tea")), QStringLiteral("1"), QStringLiteral("1"));
        // The typed text is compared with first and last name together, ignoring case: it finds
        // "Acme Traders" and not the plain "Acme" stored earlier.
        const qint64 id = entry.save(entryForm(QStringLiteral("acme traders"), QStringLiteral("PUR-00000003")), suppliers);
        const Purchase stored = LocalPurchaseService::instance().getPurchaseById(id).value();
        QCOMPARE(stored.supplierName, QStringLiteral("acme traders"));
        QCOMPARE(LocalSupplierService::instance().getSupplierById(stored.supplierId)->lastName, QStringLiteral("Traders"));
        QCOMPARE(LocalSupplierService::instance().getAllSuppliers().size(), 2);
        // The new supplier: active, unsent, without e-mail.
        const Supplier created = LocalSupplierService::instance().getAllSuppliers().last();
        QVERIFY(created.status);
        QCOMPARE(created.isSynced, 0);
        // The address is present but empty, which is not the same as having no value.
        QCOMPARE(created.email, std::optional<QString>(QString()));
    }

    void aNewBillRaisesTheStock() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 1);
        const qint64 soap = addProduct(QStringLiteral("Soap"), 0);
        PurchaseEntry entry;
        entry.addLine(entryProduct(tea, QStringLiteral("Tea")), QStringLiteral("3"), QStringLiteral("10"));
        entry.addLine(entryProduct(soap, QStringLiteral("Soap")), QStringLiteral("2"), QStringLiteral("4.50"));
        QList<Supplier> suppliers;
        PurchaseEntry::Form form = entryForm(QStringLiteral("Acme"), QStringLiteral("PUR-00000007"));
        form.orderTax = QStringLiteral("1.25");
        // A null description is stored as none, which the check on the stored bill below relies
        // on.
        form.description = QString();
        const qint64 id = entry.save(form, suppliers);
        // The bill adds to what was there: 1 + 3 = 4 for Tea, 0 + 2 = 2 for Soap.
        QCOMPARE(quantityOf(tea), 4);
        QCOMPARE(quantityOf(soap), 2);
        const QList<RowMap> movements = purchaseMovements();
        // One movement for each line, both pointing at the bill through refId.
        QCOMPARE(movements.size(), 2);
        for (const RowMap& movement : movements) {
            QCOMPARE(movement.value(QStringLiteral("reason")).toString(), QStringLiteral("purchase"));
            QCOMPARE(movement.value(QStringLiteral("refId")).toLongLong(), id);
            QCOMPARE(movement.value(QStringLiteral("note")).toString(), QStringLiteral("Purchase PUR-00000007"));
        }
        const Purchase stored = LocalPurchaseService::instance().getPurchaseById(id).value();
        // 3 × 10 + 2 × 4.50 = 39; with the tax of 1.25 the total is 40.25, all of it due as
        // nothing is paid yet.
        QCOMPARE(stored.subtotal, Money::fromWhole(39));
        QCOMPARE(stored.totalAmount, Money::fromDouble(40.25));
        QCOMPARE(stored.dueAmount, Money::fromDouble(40.25));
        QCOMPARE(stored.paidAmount, Money::fromWhole(0));
        QCOMPARE(stored.paymentStatus, QStringLiteral("Unpaid"));
        // The typed 03/05/2024 is read day first and stored in ISO form at midnight.
        QCOMPARE(stored.purchaseDate, QStringLiteral("2024-05-03T00:00:00.000"));
        QVERIFY(!stored.description);
        QCOMPARE(stored.isSynced, 0);
    }

    // An empty reference is stored as the text "null". That text then counts as taken, so a second
    // bill with "null" typed as its reference is refused.
    void anEmptyReferenceIsStoredAsNullOnce() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        QList<Supplier> suppliers;
        PurchaseEntry first;
        first.addLine(entryProduct(tea, QStringLiteral("Tea")), QStringLiteral("1"), QStringLiteral("1"));
        const qint64 id = first.save(entryForm(QStringLiteral("Acme"), QString()), suppliers);
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(id)->reference, QStringLiteral("null"));
        PurchaseEntry second;
        second.addLine(entryProduct(tea, QStringLiteral("Tea")), QStringLiteral("5"), QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(AppError, second.save(entryForm(QStringLiteral("Acme"), QStringLiteral("null")), suppliers));
        // Nothing of the refused bill was written.
        QCOMPARE(quantityOf(tea), 1);
    }

    void anEditKeepsWhatWasPaid() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        QList<Supplier> suppliers;
        PurchaseEntry entry;
        entry.addLine(entryProduct(tea, QStringLiteral("Tea")), QStringLiteral("10"), QStringLiteral("10"));
        const qint64 id = entry.save(entryForm(QStringLiteral("Acme"), QStringLiteral("PUR-00000001")), suppliers);
        // Stands in for a payment and a status change made after the first save. It is written by
        // SQL because the entry form has no field for the paid amount.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE purchases SET paidAmount = 100, dueAmount = 0, paymentStatus = 'Paid', "
                                        "status = 'Checked' WHERE id = ?"),
                         {id});
        // Handing a stored purchase to the constructor makes the entry an edit of it. The purchase
        // is read after the update above, so the entry starts from the paid amount of 100.
        PurchaseEntry edit(LocalPurchaseService::instance().getPurchaseById(id));
        QVERIFY(edit.isEdit());
        // The old line goes first; adding Tea on top of it would merge to 10 + 8 = 18 units.
        edit.removeLine(0);
        edit.addLine(entryProduct(tea, QStringLiteral("Tea")), QStringLiteral("8"), QStringLiteral("10"));
        PurchaseEntry::Form form = entryForm(QStringLiteral("Acme"), QStringLiteral("PUR-00000001"));
        // entryForm() always sets "Pending", so the stored status has to be carried over by hand
        // or the edit would replace "Checked".
        form.status = edit.editing()->status;
        edit.save(form, suppliers);
        const Purchase stored = LocalPurchaseService::instance().getPurchaseById(id).value();
        QCOMPARE(stored.totalAmount, Money::fromWhole(80));
        // The paid 100 is kept against the new total: 80 − 100 = −20. A negative due amount is
        // allowed, and the bill stays "Paid".
        QCOMPARE(stored.dueAmount, Money::fromWhole(-20));
        QCOMPARE(stored.paymentStatus, QStringLiteral("Paid"));
        QCOMPARE(stored.status, QStringLiteral("Checked"));
        // The stock moves by the difference between old and new lines, 8 − 10 = −2, from 10 to 8.
        QCOMPARE(quantityOf(tea), 8);
        // The edit replaces the stored bill rather than adding a second one.
        QCOMPARE(LocalPurchaseService::instance().getAllPurchases().size(), 1);
    }
};

QTEST_GUILESS_MAIN(PurchaseEntryTest)
#include "purchase_entry_test.moc"
