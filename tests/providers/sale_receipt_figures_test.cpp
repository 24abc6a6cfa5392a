// One sale, three roads to its receipt: the order the till places (the preview after the sale), the
// same order read back from the store, and the sales history's reprint of it. All three must give the
// figures the till charged, and the two printed receipts must read alike.
#include "core/network/connectivity_monitor.h"
#include "core/values/iso_date_time.h"
#include "models/receipt_data_models.h"
#include "providers/pos_provider.h"
#include "providers/receipt_provider.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/pdf_pages.h"
#include "support/recording_document_printer.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/till_cart.h"

#include <QtTest>

namespace {

// The parse result is dereferenced without a check, so the text has to be a valid amount; here it
// comes from the literals in the data rows.
Money figuresAmount(const QString& text) {
    return *Money::parse(text);
}

// Handed to fillTillCart as the maker of product lines. The index keeps names and SKUs distinct,
// and the stock of 100 covers the largest quantity in the rows, 3. The product is read back by its
// new id, so the cart gets it as the store holds it.
Product storeFiguresProduct(int index, Money price) {
    Product product;
    product.name = QStringLiteral("Item %1").arg(index);
    product.sku = QStringLiteral("FIG-%1").arg(index);
    product.category = QStringLiteral("Snacks");
    product.brand = QStringLiteral("Royal");
    product.purchasePrice = Money::fromWhole(1);
    product.salePrice = price;
    product.unit = QStringLiteral("pcs");
    product.quantity = 100;
    product.createdBy = QStringLiteral("owner");
    product.productType = QStringLiteral("standard");
    product.status = 1;
    product.createdOn = IsoDateTime::now();
    return *LocalProductService::instance().getProductById(LocalProductService::instance().addProduct(product));
}

// The figures as one line of text, so that a difference shows where it is.
QString figuresText(const ReceiptFigures& figures) {
    QStringList parts;
    for (const ReceiptItem& item : figures.items) {
        // The same pattern as the charged lines in the test, which compares the two as text. A
        // change to one has to be made in both.
        parts << QStringLiteral("%1: %2 x %3 = %4")
                     .arg(item.productName, QString::number(item.quantity), item.price.toString(), item.total.toString());
    }
    parts << QStringLiteral("subtotal ") + figures.subtotal.toString()
          << QStringLiteral("shipping ") + figures.shipping.toString() << QStringLiteral("tax ") + figures.tax.toString()
          << QStringLiteral("discount ") + figures.discount.toString()
          << QStringLiteral("roundoff ") + figures.roundoff.toString()
          << QStringLiteral("total ") + figures.totalAmount.toString()
          << QStringLiteral("cash ") + figures.cashReceived.toString() << QStringLiteral("change ") + figures.change.toString();
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Qt Test runs init and cleanup around each data row, so every row starts with its own environment
// and printer, while the connectivity monitor is shared by all rows.
class SaleReceiptFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // The environment comes first, because the services are initialised within it. The row then
    // runs with connectivity reported as down.
    void init() {
        environment.emplace();
        monitor->setConnected(false);
        LocalProductService::instance().init();
        OrderService::instance().init();
        printer = RecordingDocumentPrinter::install();
    }

    // Runs after a failed check too, so a row that stops early still leaves no recording printer
    // installed for the next one.
    void cleanup() {
        DocumentPrinter::install(nullptr);
        environment.reset();
    }

    void placedStoredAndReprintedAlike_data() {
        // A product line is "price x quantity - line discount"; a service line "service title price".
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("orderDiscount");
        QTest::addColumn<double>("taxPercent"); // 0: tax off
        QTest::addColumn<bool>("roundoff");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QStringList>("lineTotals");
        QTest::addColumn<QStringList>("amounts"); // subtotal, discount, tax, roundoff, total, change

        // Line discounts come off before the subtotal: 30 - 5 = 25, 9 - 0 = 9, and 5 - 8 stops at
        // 0.00 instead of going negative. The subtotal is therefore 34.00 and the discount column,
        // which holds the order discount only, stays 0.00.
        QTest::newRow("line discounts")
            << QStringList{"10.00 x 3 - 5", "4.50 x 2 - 0", "5.00 x 1 - 8"} << "0" << 0.0 << false << "50"
            << QStringList{"25.00", "9.00", "0.00"} << QStringList{"34.00", "0.00", "0.00", "0.00", "34.00", "16.00"};
        QTest::newRow("order discount") << QStringList{"100.00 x 2 - 0"} << "30" << 0.0 << false << "200"
                                        << QStringList{"200.00"}
                                        << QStringList{"200.00", "30.00", "0.00", "0.00", "170.00", "30.00"};
        // 17 % of what is left after the discount.
        QTest::newRow("tax on") << QStringList{"250.00 x 2 - 0"} << "50" << 17.0 << false << "600"
                                << QStringList{"500.00"}
                                << QStringList{"500.00", "50.00", "76.50", "0.00", "526.50", "73.50"};
        // Service lines count towards the subtotal like products: 10.00 + 15.00 + 120.50 = 145.50,
        // leaving 4.50 from 150.
        QTest::newRow("service lines")
            << QStringList{"10.00 x 1 - 0", "service Bag 15.00", "service Delivery 120.50"} << "0" << 0.0 << false
            << "150" << QStringList{"10.00", "15.00", "120.50"}
            << QStringList{"145.50", "0.00", "0.00", "0.00", "145.50", "4.50"};
        // The sum, 10.50, lies halfway between two whole amounts and is expected to go up:
        // round-off 0.50, total 11.00, change 9.00.
        QTest::newRow("round-off") << QStringList{"0.10 x 1 - 0", "0.20 x 1 - 0", "10.20 x 1 - 0"} << "0" << 0.0 << true
                                   << "20" << QStringList{"0.10", "0.20", "10.20"}
                                   << QStringList{"10.50", "0.00", "0.00", "0.50", "11.00", "9.00"};
        // 5 % of 0.50 is 0.025, expected as 0.03. Round-off applies after tax: 0.53 + 0.47 = 1.00.
        QTest::newRow("tax and round-off") << QStringList{"0.50 x 1 - 0"} << "0" << 5.0 << true << "1"
                                           << QStringList{"0.50"}
                                           << QStringList{"0.50", "0.00", "0.03", "0.47", "1.00", "0.00"};
    }

    void placedStoredAndReprintedAlike() {
        QFETCH(QStringList, lines);
        QFETCH(QString, orderDiscount);
        QFETCH(double, taxPercent);
        QFETCH(bool, roundoff);
        QFETCH(QString, cash);
        QFETCH(QStringList, lineTotals);
        QFETCH(QStringList, amounts);

        PosProvider till;
        setTillTax(till, taxPercent);
        fillTillCart(till, lines, storeFiguresProduct);
        till.updateDiscount(figuresAmount(orderDiscount));
        // Only the off case makes a call, so the round-off rows rely on a new till having it
        // switched on.
        if (!roundoff) {
            till.turnRoundoffOff();
        }
        till.setCashReceived(figuresAmount(cash));
        // The till's lines as it charged them, before the placement empties the cart.
        QStringList charged;
        for (const CartItem& item : till.cartItems()) {
            charged << QStringLiteral("%1: %2 x %3 = %4")
                           .arg(item.product.name, QString::number(item.quantity), PosProvider::unitPrice(item).toString(),
                                PosProvider::lineTotal(item).toString());
        }

        const std::optional<Order> placed = till.placeOrder(1);
        // Both the order and its id are checked, since the id is dereferenced next to load the
        // stored copy.
        QVERIFY(placed && placed->id);
        const std::optional<Order> stored = OrderService::instance().getOrderById(*placed->id);
        QVERIFY(stored);

        const ReceiptFigures atTill = ReceiptFigures::of(*placed);
        QStringList totals;
        for (const ReceiptItem& item : atTill.items) {
            totals << item.total.toString();
        }
        // Comparing whole lists also checks the number and order of the lines.
        QCOMPARE(totals, lineTotals);
        // Same order as the amounts column; the total at index 4 is used again for the printed
        // text.
        const QStringList figures{atTill.subtotal.toString(),  atTill.discount.toString(),
                                  atTill.tax.toString(),       atTill.roundoff.toString(),
                                  atTill.totalAmount.toString(), atTill.change.toString()};
        QCOMPARE(figures, amounts);
        // Compared as Money, because the column writes whole amounts without decimals.
        QCOMPARE(atTill.cashReceived, figuresAmount(cash));
        QVERIFY(atTill.shipping.isZero());
        // figuresText puts the items first, so the charged lines, joined with the same separator,
        // must form its beginning. An extra item would pass here but is already caught by the line
        // totals.
        QVERIFY(figuresText(atTill).startsWith(charged.join(QStringLiteral(" | "))));

        // The stored order, the sale's receipt and the reprint's receipt carry the same figures.
        QCOMPARE(figuresText(ReceiptFigures::of(*stored)), figuresText(atTill));
        QCOMPARE(figuresText(ReceiptProvider::saleDataOf(*placed).figures), figuresText(atTill));
        QCOMPARE(figuresText(ReceiptProvider::orderDataOf(*stored).figures), figuresText(atTill));

        // And the two printed receipts read alike.
        ReceiptProvider receipts(nullptr);
        QVERIFY(runTask(receipts.generateAndPrintReceipt(*placed)));
        QVERIFY(runTask(receipts.printOrderReceipt(*stored)));
        // Exactly one document per call; this also guards the two at() reads below.
        QCOMPARE(printer->printed.size(), 2);
        const QString saleReceipt = readPdf(printer->printed.at(0)).allText();
        QCOMPARE(readPdf(printer->printed.at(1)).allText(), saleReceipt);
        // Two receipts could match and both be wrong, so the text is also tied to the row's
        // expected total. On failure the whole receipt is shown.
        QVERIFY2(saleReceipt.contains(QStringLiteral("Rs ") + amounts.at(4)), qPrintable(saleReceipt));
    }

private:
    // Optional so that init can build a new environment for each row and cleanup can destroy it.
    std::optional<TestEnvironment> environment;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::shared_ptr<RecordingDocumentPrinter> printer;
};

QTEST_MAIN(SaleReceiptFiguresTest)
#include "sale_receipt_figures_test.moc"
