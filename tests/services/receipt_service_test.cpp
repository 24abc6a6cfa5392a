/*
 * Follows a receipt from the sale's figures and the shop's settings to the finished PDF, which is
 * read back as page sizes and text so that the tests can search it. Other tests cover the pieces
 * around it: amounts and dates as text, file names and saving to Downloads, and which logo
 * pictures are accepted from disk or over the network. renderPdf is handed its logo, while
 * generateReceiptPdf gets it from the path in the settings. The logo time limit is shared by the
 * whole process, so cleanup() takes it away after each test.
 */
#include "core/network/logo_validator.h"
#include "services/receipt_service.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/pdf_pages.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

// Builds a sale of equal lines, 2 x 10 = 20 each, so the subtotal is 20 times the number of lines.
// There is no tax or discount, and the total equals the subtotal. Cash received stays at 100, so
// beyond five lines the change is negative: 60 lines give 100 - 1200 = -1100.
OrderData receiptSale(int lines = 2) {
    OrderData data;
    data.orderNumber = QStringLiteral("ORD1750000000000");
    data.date = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
    data.customerName = QStringLiteral("Sana Mir");
    Money subtotal;
    for (int n = 1; n <= lines; ++n) {
        ReceiptItem item;
        // Padded to three digits so that no name is part of another: "Item 1" would also be found
        // inside "Item 10".
        item.productName = QStringLiteral("Item %1").arg(n, 3, 10, QLatin1Char('0'));
        item.quantity = 2;
        item.price = Money::fromWhole(10);
        item.total = Money::fromWhole(20);
        subtotal += Money::fromWhole(20);
        data.figures.items.append(item);
    }
    data.figures.subtotal = subtotal;
    data.figures.totalAmount = subtotal;
    data.figures.cashReceived = Money::fromWhole(100);
    data.figures.change = Money::fromWhole(100) - subtotal;
    data.paymentMethod = QStringLiteral("Cash");
    return data;
}

// Leaves currency, tax and switches unset, so a test sees the defaults unless it sets them. An
// empty printer type gives the A4 layout.
Settings receiptSettings(const QString& printerType) {
    Settings settings;
    settings.printerType = printerType;
    settings.companyName = QStringLiteral("bright mart");
    return settings;
}

// Encodes a small red picture in memory. A format that Qt has no writer for would give empty
// bytes.
QByteArray pictureBytes(const char* format) {
    QImage image(8, 8, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

} // namespace

class ReceiptServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after a failed test too, so the short limit set in networkLogos() cannot reach a later
    // one.
    void cleanup() { LogoValidator::setTimeLimit(std::nullopt); }

    void pageAndLayout_data() {
        QTest::addColumn<QString>("printerType");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("thermal");
        // Sizes are in points, 72 to the inch: 58 mm / 25.4 x 72 = 164.41, and A4's 210 x 297 mm
        // is 595.28 x 841.89.
        QTest::newRow("58 mm") << QStringLiteral("58mm Thermal") << 164.41 << 1000.0 << true;
        QTest::newRow("80 mm") << QStringLiteral("80mm Thermal") << 226.77 << 1000.0 << true;
        // Paper and layout are chosen apart: an unknown roll width still gets the roll layout, but
        // on an A4 page.
        QTest::newRow("other thermal on A4") << QStringLiteral("76mm Thermal") << 595.28 << 841.89 << true;
        // The word "Thermal" is matched with its capital letter, so this one gets the A4 layout.
        QTest::newRow("lower case") << QStringLiteral("thermal") << 595.28 << 841.89 << false;
        QTest::newRow("empty") << QString() << 595.28 << 841.89 << false;
    }

    // The printer type picks the paper and the layout; the roll layout greets, the A4 one has a title.
    void pageAndLayout() {
        QFETCH(QString, printerType);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, thermal);
        const PdfPages pages = readPdf(ReceiptService::renderPdf(receiptSale(), receiptSettings(printerType), std::nullopt));
        QCOMPARE(pages.count(), 1);
        // The expected sizes are rounded to two decimals, hence the small tolerance.
        QVERIFY2(qAbs(pages.sizes[0].width() - width) < 0.05 && qAbs(pages.sizes[0].height() - height) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(pages.sizes[0].width()).arg(pages.sizes[0].height())));
        // Each phrase belongs to one layout, so exactly one of the two is found on a receipt.
        QCOMPARE(pages.allText().contains(QStringLiteral("We're here to help")), thermal);
        QCOMPARE(pages.allText().contains(QStringLiteral("Authorized Signatory")), !thermal);
        QVERIFY(pages.allText().contains(QStringLiteral("ORD1750000000000")));
    }

    void moneyAndDate_data() {
        QTest::addColumn<std::optional<QString>>("currency");
        QTest::addColumn<std::optional<QString>>("position");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("unset") << std::optional<QString>() << std::optional<QString>() << 12.5 << "Rs 12.50";
        // The position is matched without regard to letter case.
        QTest::newRow("after") << std::optional<QString>("PKR") << std::optional<QString>("AFTER Amount") << 12.5
                               << "12.50 PKR";
        // The minus sign stays with the number, after the currency.
        QTest::newRow("before") << std::optional<QString>("$") << std::optional<QString>("Before Amount") << -3.0
                                << "$ -3.00";
        // An empty currency is not the same as an unset one: no "Rs" is put in its place, and the
        // space before the number remains.
        QTest::newRow("empty currency") << std::optional<QString>("") << std::optional<QString>() << 1.0 << " 1.00";
    }

    void moneyAndDate() {
        QFETCH(std::optional<QString>, currency);
        QFETCH(std::optional<QString>, position);
        QFETCH(double, amount);
        QFETCH(QString, text);
        Settings settings;
        settings.currency = currency;
        settings.currencyPosition = position;
        QCOMPARE(ReceiptService::formatMoney(Money::fromDouble(amount), settings), text);
        // Day comes before month, and nothing is padded with zeros: seven minutes past nine prints
        // as 9:7.
        QCOMPARE(ReceiptService::formatDate(QDateTime(QDate(2026, 3, 5), QTime(9, 7))), QStringLiteral("5/3/2026 9:7"));
    }

    void amountInWords_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("nothing") << 0.0 << "0 Rupees Only";
        QTest::newRow("paisa alone") << 0.05 << "0 Rupees and 5 Paisa Only";
        QTest::newRow("half a rupee") << 1.5 << "1 Rupees and 50 Paisa Only";
        QTest::newRow("rupees and paisa") << 12.34 << "12 Rupees and 34 Paisa Only";
        QTest::newRow("whole") << 1000.0 << "1000 Rupees Only";
        QTest::newRow("millions") << 1234567.89 << "1234567 Rupees and 89 Paisa Only";
        QTest::newRow("one paisa short of a hundred") << 99.99 << "99 Rupees and 99 Paisa Only";
        QTest::newRow("half a paisa rounds up") << 2.675 << "2 Rupees and 68 Paisa Only";
        // The rounding carries into the rupees: 9.995 becomes 10.00, and the paisa part is then
        // left out.
        QTest::newRow("half a paisa to the next rupee") << 9.995 << "10 Rupees Only";
        QTest::newRow("a refund") << -12.34 << "-12 Rupees and 34 Paisa Only";
        // The whole rupees are 0 here, and a plain 0 has no sign, so the minus must come from the
        // amount itself.
        QTest::newRow("a refund below a rupee") << -0.5 << "-0 Rupees and 50 Paisa Only";
    }

    // The amount line of the A4 receipt keeps the paisa of the total, rounded as money.
    void amountInWords() {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(ReceiptService::amountInWords(Money::fromDouble(amount)), words);
    }

    void a4AmountsFollowTheCurrency_data() {
        QTest::addColumn<std::optional<QString>>("currency");
        QTest::addColumn<std::optional<QString>>("position");
        QTest::addColumn<QStringList>("amounts");
        // In order: unit price, line total, the sum of the lines, and the total with tax.
        QTest::newRow("unset") << std::optional<QString>() << std::optional<QString>()
                               << QStringList{"Rs 10.25", "Rs 20.50", "Rs 41.00", "Rs 41.75"};
        QTest::newRow("dollar before")
            << std::optional<QString>("$") << std::optional<QString>("Before Amount")
            << QStringList{"$ 10.25", "$ 20.50", "$ 41.00", "$ 41.75"};
        QTest::newRow("PKR after") << std::optional<QString>("PKR") << std::optional<QString>("After Amount")
                                   << QStringList{"10.25 PKR", "20.50 PKR", "41.00 PKR", "41.75 PKR"};
    }

    // The items table (unit price, line total, closing row) writes amounts as the totals box does,
    // in the saved currency; the amount line keeps the paisa.
    void a4AmountsFollowTheCurrency() {
        QFETCH(std::optional<QString>, currency);
        QFETCH(std::optional<QString>, position);
        QFETCH(QStringList, amounts);
        OrderData sale = receiptSale(2);
        for (ReceiptItem& item : sale.figures.items) {
            // The figures agree with each other: 2 x 10.25 = 20.50 a line, two lines make 41.00,
            // and 0.75 tax gives 41.75.
            item.price = *Money::parse(u"10.25");
            item.total = *Money::parse(u"20.50");
        }
        sale.figures.subtotal = Money::fromWhole(41);
        sale.figures.tax = *Money::parse(u"0.75");
        sale.figures.totalAmount = *Money::parse(u"41.75");
        Settings settings = receiptSettings(QStringLiteral("A4"));
        settings.currency = currency;
        settings.currencyPosition = position;
        const QString text = readPdf(ReceiptService::renderPdf(sale, settings, std::nullopt)).allText();
        for (const QString& amount : amounts) {
            QVERIFY2(text.contains(amount), qPrintable(amount + QStringLiteral(" in ") + text));
        }
        // With a saved currency, no "Rs " may be left in the text, which would show a cell that
        // ignores the setting.
        QCOMPARE(text.contains(QStringLiteral("Rs ")), !currency.has_value());
        // The amount in words says Rupees and Paisa whatever currency is saved.
        QVERIFY(text.contains(QStringLiteral("41 Rupees and 75 Paisa Only")));
    }

    void taxDiscountAndTotals_data() {
        QTest::addColumn<QString>("printerType");
        QTest::addColumn<bool>("breakdown");
        // An empty printer type stands for A4.
        QTest::newRow("A4, breakdown") << QString() << true;
        QTest::newRow("A4, no breakdown") << QString() << false;
        QTest::newRow("roll, breakdown") << QStringLiteral("80mm Thermal") << true;
        QTest::newRow("roll, no breakdown") << QStringLiteral("80mm Thermal") << false;
    }

    // With tax switched on today, a sale charged without tax still prints what was charged: its stored
    // total and no tax row; a sale that carried tax shows its own tax (labelled with the rate it was
    // charged at, on the goods after the discount) only under the breakdown flag. Both layouts print
    // the discount the total takes off.
    void taxDiscountAndTotals() {
        QFETCH(QString, printerType);
        QFETCH(bool, breakdown);
        Settings settings = receiptSettings(printerType);
        settings.enableTax = true;
        // Differs from the 20 % the taxed sale below was charged at, so a label taken from today's
        // settings would be noticed.
        settings.taxPercent = 15;
        settings.showTaxBreakdown = breakdown;
        OrderData untaxed = receiptSale(1);
        // Two pieces at 500 make the line total of 1000.
        untaxed.figures.items[0].price = Money::fromWhole(500);
        untaxed.figures.items[0].total = Money::fromWhole(1000);
        untaxed.figures.subtotal = Money::fromWhole(1000);
        untaxed.figures.totalAmount = Money::fromWhole(1000);
        const QString plain = readPdf(ReceiptService::renderPdf(untaxed, settings, std::nullopt)).allText();
        QVERIFY(plain.contains(QStringLiteral("Rs 1000.00")));
        QVERIFY(!plain.contains(QStringLiteral("Rs 1200.00")));
        QVERIFY(!plain.contains(QStringLiteral("Tax (")));

        // Same goods, now with 100 off and tax on the rest: 1000 - 100 = 900, and 900 + 180 =
        // 1080.
        OrderData taxed = untaxed;
        taxed.figures.tax = Money::fromWhole(180);
        taxed.figures.discount = Money::fromWhole(100);
        taxed.figures.totalAmount = Money::fromWhole(1080);
        const QString text = readPdf(ReceiptService::renderPdf(taxed, settings, std::nullopt)).allText();
        QVERIFY(text.contains(QStringLiteral("Rs 1080.00")));
        // 180 of 900: the rate charged, whatever the settings say today.
        QCOMPARE(text.contains(QStringLiteral("Tax (20%)")), breakdown);
        QCOMPARE(text.contains(QStringLiteral("Rs 180.00")), breakdown);
        // The discount row does not depend on the breakdown flag.
        QVERIFY(text.contains(QStringLiteral("Discount")));
        // Here the minus stands before the currency, unlike in formatMoney(), which writes "$
        // -3.00" for a negative amount.
        QVERIFY(text.contains(QStringLiteral("-Rs 100.00")));
        // The title and the amount in words are looked for on A4 alone.
        if (printerType.isEmpty()) {
            QVERIFY(text.contains(QStringLiteral("Tax Invoice")));
            QVERIFY(text.contains(QStringLiteral("1080 Rupees Only")));
        }
    }

    void transferLines_data() {
        QTest::addColumn<QString>("printerType");
        QTest::newRow("A4") << QString();
        QTest::newRow("roll") << QStringLiteral("58mm Thermal");
    }

    // A transfer line prints what its account moved and its fee under its name: a "Cash In" charges
    // only its fee, and says what was paid out. Services are not in the taxed goods: a 10 % tax on the
    // goods beside them is labelled 10 %.
    void transferLines() {
        QFETCH(QString, printerType);
        Settings settings = receiptSettings(printerType);
        OrderData sale = receiptSale(1);
        sale.figures.items[0].price = Money::fromWhole(350);
        sale.figures.items[0].quantity = 1;
        sale.figures.items[0].total = Money::fromWhole(350);
        ReceiptItem cashIn;
        cashIn.productName = QStringLiteral("Cash In - EasyPaisa");
        cashIn.quantity = 1;
        // The customer is charged just the fee of 10; the 1000 that was moved appears in the
        // transfer data and not in the line total.
        cashIn.price = Money::fromWhole(10);
        cashIn.total = Money::fromWhole(10);
        cashIn.isService = true;
        cashIn.transfer = OrderLineTransfer{QStringLiteral("Cash In"), Money::fromWhole(1000), Money::fromWhole(10)};
        // Copied from the first service line, so the quantity and the service mark carry over, and
        // the name, amounts and transfer are replaced.
        ReceiptItem cashOut = cashIn;
        cashOut.productName = QStringLiteral("Cash Out - JazzCash");
        // Here the line total holds both the amount moved and the fee: 1000 + 20 = 1020.
        cashOut.price = Money::fromWhole(1020);
        cashOut.total = Money::fromWhole(1020);
        cashOut.transfer = OrderLineTransfer{QStringLiteral("Cash Out"), Money::fromWhole(1000), Money::fromWhole(20)};
        sale.figures.items << cashIn << cashOut;
        // 350 + 10 + 1020 = 1380. The tax of 35 is 10 % of the 350 in goods; measured against the
        // whole subtotal it would come to about 2.5 %.
        sale.figures.subtotal = Money::fromWhole(1380);
        sale.figures.tax = Money::fromWhole(35);
        sale.figures.totalAmount = Money::fromWhole(1415);
        const QString text = readPdf(ReceiptService::renderPdf(sale, settings, std::nullopt)).allText();
        QVERIFY2(text.contains(QStringLiteral("Cash paid out: Rs 1000.00 | Fee: Rs 10.00")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Transfer: Rs 1000.00 | Fee: Rs 20.00")));
        QVERIFY(text.contains(QStringLiteral("Tax (10%)")));
        QVERIFY(text.contains(QStringLiteral("Rs 1415.00")));
    }

    // The A4 header's phone and address lines, and the tax row, follow their switches; a switch never
    // stored prints, as the settings card shows it on.
    void receiptSwitches_data() {
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<bool>("printed");
        QTest::newRow("never stored") << std::optional<bool>() << true;
        QTest::newRow("on") << std::optional<bool>(true) << true;
        QTest::newRow("off") << std::optional<bool>(false) << false;
    }

    void receiptSwitches() {
        QFETCH(std::optional<bool>, stored);
        QFETCH(bool, printed);
        // A4 is needed here, because the roll layout labels the phone "Phone:" and not "Tel:".
        Settings settings = receiptSettings(QStringLiteral("A4 Printer"));
        settings.phone = QStringLiteral("042-1234567");
        settings.address = QStringLiteral("12 Mall Road");
        settings.enableTax = true;
        settings.taxPercent = 10;
        // One stored value goes into all three switches, so the three lines must appear or vanish
        // together.
        settings.showPhone = stored;
        settings.showAddress = stored;
        settings.showTaxBreakdown = stored;
        OrderData taxed = receiptSale(1);
        // 2 on goods of 20 gives the 10 % in the label.
        taxed.figures.tax = Money::fromWhole(2);
        taxed.figures.totalAmount = Money::fromWhole(22);
        const QString text = readPdf(ReceiptService::renderPdf(taxed, settings, std::nullopt)).allText();
        QCOMPARE(text.contains(QStringLiteral("Tel: 042-1234567")), printed);
        QCOMPARE(text.contains(QStringLiteral("Address: 12 Mall Road")), printed);
        QCOMPARE(text.contains(QStringLiteral("Tax (10%)")), printed);
    }

    // The shop's phone, address and NTN head every layout when they hold text; a field the settings
    // form left empty (stored as an empty or blank text) prints no bare label.
    void headerValues_data() {
        QTest::addColumn<QString>("printerType");
        QTest::addColumn<QString>("value"); // each of phone, address and NTN
        QTest::addColumn<bool>("printed");
        // Three printers with three values each give nine rows.
        for (const char* printer : {"80mm Thermal", "58mm Thermal", "A4 Printer"}) {
            const QString type = QString::fromLatin1(printer);
            // An empty text that is not null, unlike QString(), as a form field left blank is
            // stored.
            QTest::addRow("%s, empty", printer) << type << QString(QLatin1String("")) << false;
            QTest::addRow("%s, blanks", printer) << type << QStringLiteral("   ") << false;
            QTest::addRow("%s, filled", printer) << type << QStringLiteral("77") << true;
        }
    }

    void headerValues() {
        QFETCH(QString, printerType);
        QFETCH(QString, value);
        QFETCH(bool, printed);
        Settings settings = receiptSettings(printerType);
        // The three fields share one value, so the checks below look for it together with its
        // label.
        settings.phone = value;
        settings.address = value;
        settings.ntn = value;
        const QString text =
            readPdf(ReceiptService::renderPdf(receiptSale(1), settings, std::nullopt)).allText();
        const bool thermal = printerType.contains(QLatin1String("Thermal"));
        // The roll and the A4 layout name the phone differently; the other two labels are the same
        // in both.
        for (const QString& label : {thermal ? QStringLiteral("Phone:") : QStringLiteral("Tel:"),
                                     QStringLiteral("Address:"), QStringLiteral("NTN:")}) {
            QVERIFY2(text.contains(label) == printed, qPrintable(label));
            if (printed) {
                QVERIFY2(text.contains(label + QStringLiteral(" 77")), qPrintable(label));
            }
        }
        // Letter case is ignored, so a layout that prints the shop's name in capitals passes as
        // well.
        QVERIFY(text.contains(QStringLiteral("bright mart"), Qt::CaseInsensitive));
    }

    // Every one of 60 lines is printed: the roll grows, A4 goes on to a second page with the totals.
    void longSales() {
        const OrderData sale = receiptSale(60);
        const PdfPages roll = readPdf(ReceiptService::renderPdf(sale, receiptSettings("58mm Thermal"), std::nullopt));
        QCOMPARE(roll.count(), 1);
        // A short sale fills a roll page of 1000 points, as pageAndLayout() checks, so more than
        // that means the page grew with its lines.
        QVERIFY(roll.sizes[0].height() > 1000);
        const PdfPages a4 = readPdf(ReceiptService::renderPdf(sale, receiptSettings(QString()), std::nullopt));
        QCOMPARE(a4.count(), 2);
        // Short sales keep to one page.
        QCOMPARE(readPdf(ReceiptService::renderPdf(receiptSale(10), receiptSettings(QString()), std::nullopt)).count(), 1);
        // Long sales add A4 pages and do not stretch them.
        for (const QSizeF& size : a4.sizes) {
            QVERIFY(qAbs(size.height() - 841.89) < 0.05);
        }
        // The signature belongs to the end of the receipt, so it may not appear on the first of
        // two pages.
        QVERIFY(!a4.texts[0].contains(QStringLiteral("Authorized Signatory")));
        QVERIFY(a4.texts[1].contains(QStringLiteral("Authorized Signatory")));
        for (int n = 1; n <= 60; ++n) {
            const QString name = QStringLiteral("Item %1").arg(n, 3, 10, QLatin1Char('0'));
            QVERIFY2(roll.allText().contains(name), qPrintable(name));
            QVERIFY2(a4.allText().contains(name), qPrintable(name));
        }
        // The closing row sums every line.
        QVERIFY(a4.allText().contains(QStringLiteral("Rs 1200.00")));
    }

    void fallbacks_data() {
        QTest::addColumn<QString>("printerType");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("roll") << QStringLiteral("80mm Thermal")
                              << QStringList{"Walk-in Customer", "Thank you for shopping with us!", "Received Cash"};
        // The A4 layout writes the customer's name in capitals, so its fallback is looked for that
        // way.
        QTest::newRow("A4") << QString() << QStringList{"WALK-IN CUSTOMER", "POS", "For, POS", "Receipt"};
    }

    // Settings never loaded and an empty customer name print the fallbacks.
    void fallbacks() {
        QFETCH(QString, printerType);
        QFETCH(QStringList, expected);
        OrderData sale = receiptSale();
        sale.customerName.clear();
        // Not made with receiptSettings(), which would fill in a company name and hide the "POS"
        // fallback.
        Settings settings;
        // For the A4 row the printer type stays unset altogether, where other tests pass an empty
        // text.
        if (!printerType.isEmpty()) {
            settings.printerType = printerType;
        }
        const QString text = readPdf(ReceiptService::renderPdf(sale, settings, std::nullopt)).allText();
        for (const QString& piece : expected) {
            QVERIFY2(text.contains(piece), qPrintable(piece));
        }
    }

    void fileNames_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("saved");
        // Repeated endings are all taken off before the number and a single ".pdf" are added.
        QTest::newRow("double extension") << QStringLiteral("a.pdf.pdf") << QStringLiteral("a_77.pdf");
        // Each character that file systems reject turns into one underscore: seven after the C,
        // and an eighth that comes before the number.
        QTest::newRow("separators") << QStringLiteral("receipt_A/B:C*?\"<>|\\.pdf")
                                    << QStringLiteral("receipt_A_B_C________77.pdf");
        // Just an ending at the very end is taken off; a ".pdf" in the middle stays.
        QTest::newRow("no extension") << QStringLiteral("x.pdf.txt") << QStringLiteral("x.pdf.txt_77.pdf");
        // The dots remain, but without separators they are part of one plain name and cannot lead
        // out of the folder.
        QTest::newRow("climbing up") << QStringLiteral("../../etc/x.pdf") << QStringLiteral(".._.._etc_x_77.pdf");
    }

    void fileNames() {
        QFETCH(QString, given);
        QFETCH(QString, saved);
        QCOMPARE(ReceiptService::cleanFileName(given, 77), saved);
    }

    // Saving writes inside Downloads only; two saves give two files.
    void downloadWritesInsideDownloads() {
        TestEnvironment environment;
        ReceiptService service;
        const QByteArray pdf = ReceiptService::renderPdf(receiptSale(), receiptSettings(QString()), std::nullopt);
        const std::optional<QString> first = service.downloadReceipt(QStringLiteral("receipt_../ORD1.pdf"), pdf);
        // Lets the clock move on between two saves of the same name.
        QTest::qWait(2);
        const std::optional<QString> second = service.downloadReceipt(QStringLiteral("receipt_../ORD1.pdf"), pdf);
        QVERIFY(first && second);
        QVERIFY(*first != *second);
        // Canonical paths have links and ".." resolved, so the comparison is between the real
        // folders.
        const QString folder = QDir(ReceiptService::downloadsFolder()).canonicalPath();
        QCOMPARE(QFileInfo(*first).canonicalPath(), folder);
        // The slash in the given name became an underscore. The number after the name differs from
        // run to run, so just the start is compared.
        QVERIFY(QFileInfo(*first).fileName().startsWith(QStringLiteral("receipt_.._ORD1_")));
        QFile file(*first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pdf);
    }

    void localLogos_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<bool>("taken");
        // Shorter than the eight-byte signature a PNG file starts with.
        QTest::newRow("3 bytes") << QByteArray("\x89PN", 3) << true << false;
        QTest::newRow("empty") << QByteArray() << true << false;
        // A sound picture, but in a format that is not accepted as a logo.
        QTest::newRow("BMP") << pictureBytes("BMP") << true << false;
        QTest::newRow("PNG") << pictureBytes("PNG") << true << true;
        QTest::newRow("JPEG") << pictureBytes("JPEG") << true << true;
        // Has the full PNG signature and then text, so a check of the first bytes alone would let
        // it through. The 17 bytes include the closing zero of the literal.
        QTest::newRow("PNG header, broken body") << QByteArray("\x89PNG\r\n\x1a\n garbage", 17) << true << false;
        // The same picture that is accepted above, refused because of where it lies.
        QTest::newRow("PNG outside the logos folder") << pictureBytes("PNG") << false << false;
    }

    void localLogos() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, inFolder);
        QFETCH(bool, taken);
        TestEnvironment environment;
        const QString folder = inFolder ? LogoValidator::logosFolder() : environment.path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(folder));
        // The ending says nothing about the format, so the bytes have to decide.
        const QString path = QDir(folder).filePath(QStringLiteral("logo.img"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered, so the validator reads the whole file.
        file.close();
        const std::optional<QByteArray> logo = runTask(LogoValidator::getValidImage(path));
        QCOMPARE(logo.has_value(), taken);
        if (taken) {
            // The file's own bytes come back, not a picture encoded anew.
            QCOMPARE(*logo, bytes);
        }
    }

    // Addresses: plain http only on loopback; a slow or a huge answer gives no logo.
    void networkLogos() {
        TestEnvironment environment;
        DevServerFixture server;
        QVERIFY(!LogoValidator::isAllowedAddress(QStringLiteral("http://example.com/logo.png")));
        QVERIFY(LogoValidator::isAllowedAddress(QStringLiteral("https://example.com/logo.png")));
        QVERIFY(!runTask(LogoValidator::getValidImage(QStringLiteral("http://example.com/logo.png"))));
        // Two leading slashes name a share on another machine, which does not count as a local
        // path.
        QVERIFY(!LogoValidator::isAllowedLocalPath(QStringLiteral("//server/share/logo.png")));

        // An ordinary API route of the test server; the faults set below replace its answer with a
        // picture.
        const QString url = server.origin() + QStringLiteral("/api/v1/finance/cash");
        DevFault picture;
        picture.status = 200;
        picture.body = pictureBytes("PNG");
        picture.contentType = "image/png";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/cash"), picture);
        // Shows that this address does deliver a logo, so the refusals that follow come from the
        // size and the delay.
        QCOMPARE(runTask(LogoValidator::getValidImage(url)), std::optional<QByteArray>(picture.body));

        DevFault huge = picture;
        // Still starts as a valid PNG, but the added bytes take the answer past the limit by the
        // size of the picture.
        huge.body.append(QByteArray(LogoValidator::maxBytes, 'x'));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/cash"), huge);
        QVERIFY(!runTask(LogoValidator::getValidImage(url)));

        // The picture is held back until the end: the validator gives up rather than wait for it.
        HeldAnswer slow;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/cash"), slow.on(picture));
        // Set after the first two downloads, so those run without the short limit.
        LogoValidator::setTimeLimit(std::chrono::milliseconds(300));
        QVERIFY(!runTask(LogoValidator::getValidImage(url)));

        // A refused answer renders without the logo: A4 shows the shop's initial.
        Settings settings = receiptSettings(QString());
        settings.logoPath = url;
        // The answer is still held back and the short limit still applies, so no logo arrives in
        // time. The unnamed service lives until the whole expression ends, which covers the wait
        // for its task.
        const QString text = readPdf(runTask(ReceiptService().generateReceiptPdf(receiptSale(), settings))).allText();
        // The initial is that of "bright mart", as a capital letter.
        QVERIFY(text.contains(QStringLiteral("B")));
    }
};

// QTEST_MAIN makes the GUI application that Qt's fonts need, where QTEST_GUILESS_MAIN would make
// just the core one.
QTEST_MAIN(ReceiptServiceTest)
#include "receipt_service_test.moc"
