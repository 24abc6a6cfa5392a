/*
 * Builds supplier payment receipts as PDFs, reads the bytes back and checks the words on the page,
 * where they stand and what reaches the printer. Small helpers make a payment, the shop settings
 * and a balance; a test changes the fields it is about, joins them with SupplierPaymentReceipt::of
 * and passes the result to SupplierReceiptService. Where text alone matters, readPdf is enough;
 * where positions or drawing matter, the PDF is wrapped in SupplierReceiptPdfPage. The installed
 * printer, the current language and the applied font are shared by the whole program, so they are
 * put back after a test changes them.
 */
#include "core/shell/app_error.h"
#include "core/localization/app_font.h"
#include "core/localization/app_language.h"
#include "services/supplier_receipt_service.h"
#include "support/pdf_pages.h"
#include "support/recording_document_printer.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QtTest>
#include <memory>

namespace {

// A payment of 1500 on account to a supplier, as the ledger records it, with the shop's settings
// and the figures after it.
SupplierPayment supplierReceiptPayment() {
    SupplierPayment payment;
    payment.id = 7;
    payment.supplierId = 3;
    payment.amount = Money::fromWhole(1500);
    // The receipt prints the day first, so this is expected as 05/03/2025. Day and month differ,
    // which lets a swap of the two show up.
    payment.paymentDate = QDateTime(QDate(2025, 3, 5), QTime(16, 45));
    payment.method = QStringLiteral("Bank Transfer");
    payment.reference = QStringLiteral("SP-4512345");
    return payment;
}

// header_data repeats these strings by hand in its expected pieces, so a change here has to be
// made there too.
Settings supplierReceiptShop() {
    Settings settings;
    settings.companyName = QStringLiteral("Bright Mart");
    settings.address = QStringLiteral("12 Mall Road, Lahore");
    settings.phone = QStringLiteral("0300-1234567");
    return settings;
}

// The printed balance is purchased minus paid minus credit: 100, 50 and a credit of 80 give
// -30.00. Above zero the shop owes the supplier, below zero the supplier owes the shop.
SupplierBalance supplierReceiptBalance(double purchased, double paid, double credit = 0) {
    SupplierBalance balance;
    balance.purchased = Money::fromDouble(purchased);
    balance.paid = Money::fromDouble(paid);
    balance.credit = Money::fromDouble(credit);
    return balance;
}

// The paid figure already includes the payment being printed. With 5000 purchased and 1500 paid, a
// receipt for 1500 shows 3500.00 still owed, not 2000.00.
SupplierPaymentReceipt supplierReceiptFor(const SupplierPayment& payment) {
    return SupplierPaymentReceipt::of(supplierReceiptBalance(5000, 1500), payment, supplierReceiptShop(),
                                      QStringLiteral("Kamran Traders"));
}

// The text of the first page, where it stands, and where one piece of it stands.
struct SupplierReceiptPdfPage {
    // Supplies the page count and sizes for checkOneSupplierReceiptPage. The QPdfDocument further
    // down is a second reading of the same bytes, needed for positions and for rendering.
    PdfPages pages;
    QRectF allText;
    QString text;
    // The document reads from this buffer for as long as it is used, so the buffer has to live
    // longer. Members are destroyed in reverse order of declaration; keeping the buffer above the
    // document makes the document go first.
    std::unique_ptr<QBuffer> buffer = std::make_unique<QBuffer>();
    std::unique_ptr<QPdfDocument> document = std::make_unique<QPdfDocument>();

    explicit SupplierReceiptPdfPage(const QByteArray& pdf)
        : pages(readPdf(pdf)) {
        // setData does nothing on a buffer that is already open, so it has to come before open,
        // and the document needs an open device to load from.
        buffer->setData(pdf);
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer.get());
        const QPdfSelection all = document->getAllText(0);
        allText = all.boundingRectangle();
        text = all.text();
    }

    // Finds the first match in the page text and uses its index to select the same characters in
    // the PDF, which works because text came from getAllText on that same page. The search is case
    // sensitive, so "Receipt #" finds the row label and not the title in capitals. A piece that is
    // not on the page gives an empty rectangle, which callers check before they trust a position.
    QRectF boundsOf(const QString& piece) const {
        const qsizetype at = text.indexOf(piece);
        if (at < 0) {
            return QRectF();
        }
        return document->getSelectionAtIndex(0, static_cast<int>(at), static_cast<int>(piece.size()))
            .boundingRectangle();
    }

    // Everything printed before the piece (the page is painted top to bottom, the signatures last).
    QRectF boundsBefore(const QString& piece) const {
        // A missing piece gives -1, which max turns into a selection of length zero. The result
        // says something only when the piece is on the page, so the caller checks that first.
        const qsizetype at = text.indexOf(piece);
        return document->getSelectionAtIndex(0, 0, static_cast<int>(std::max<qsizetype>(0, at)))
            .boundingRectangle();
    }
};

// Expects a single A5 page, upright, measured in points: 148 mm × 72 / 25.4 = 419.53 and 210 mm ×
// 72 / 25.4 = 595.28. A failed check returns from this helper only; the test is marked as failed,
// but its own remaining lines still run.
void checkOneSupplierReceiptPage(const PdfPages& pages) {
    // Comes first because sizes.first() below needs at least one page.
    QCOMPARE(pages.count(), 1);
    QVERIFY2(std::abs(pages.sizes.first().width() - 419.53) < 0.01,
             qPrintable(QString::number(pages.sizes.first().width())));
    QVERIFY2(std::abs(pages.sizes.first().height() - 595.28) < 0.01,
             qPrintable(QString::number(pages.sizes.first().height())));
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table for the
// slot it is named after, which then runs once per row; column names and types there must match
// the QFETCH lines.
class SupplierReceiptServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test and every data row, also after a failed one. It removes
    // the recording printer that printing installs, and printing itself relies on starting with no
    // printer.
    void cleanup() { DocumentPrinter::install(nullptr); }

    void rows_data() {
        QTest::addColumn<qint64>("purchaseId"); // 0: on account
        QTest::addColumn<bool>("hasReference");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("on account") << qint64(0) << true << QStringLiteral("SP-4512345")
                                    << QStringList{QStringLiteral("Receipt #"), QStringLiteral("SP-4512345")}
                                    << QStringList{QStringLiteral("Against purchase"),
                                                   QStringLiteral("\u2014")};
        QTest::newRow("against a bill")
            << qint64(12) << true << QStringLiteral("SP-4512345")
            << QStringList{QStringLiteral("Against purchase"), QStringLiteral("#12")}
            << QStringList{QStringLiteral("\u2014")};
        // The reference is absent here and only spaces in the next row. Both have to print the
        // dash, so a blank reference counts as none.
        QTest::newRow("no reference") << qint64(0) << false << QString()
                                      << QStringList{QStringLiteral("Receipt #"), QStringLiteral("\u2014")}
                                      << QStringList{QStringLiteral("SP-")};
        QTest::newRow("blank reference") << qint64(4) << true << QStringLiteral("  ")
                                         << QStringList{QStringLiteral("\u2014"), QStringLiteral("#4")}
                                         << QStringList{QStringLiteral("SP-")};
    }

    // The detail rows: the dash for a payment without its own number, the bill only when there is one.
    void rows() {
        QFETCH(qint64, purchaseId);
        QFETCH(bool, hasReference);
        QFETCH(QString, reference);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        SupplierPayment payment = supplierReceiptPayment();
        // The table cannot hold an empty optional directly, so 0 stands for no purchase and
        // hasReference tells an absent reference from one that is present but blank.
        payment.purchaseId = purchaseId > 0 ? std::optional<qint64>(purchaseId) : std::nullopt;
        payment.reference = hasReference ? std::optional<QString>(reference) : std::nullopt;
        const PdfPages pages =
            readPdf(SupplierReceiptService::buildPaymentReceipt(supplierReceiptFor(payment)));
        checkOneSupplierReceiptPage(pages);
        const QString text = pages.allText();
        // These labels and values are expected in every row, whatever the reference and the
        // purchase are.
        for (const QString& label :
             {QStringLiteral("SUPPLIER PAYMENT RECEIPT"), QStringLiteral("Date"),
              QStringLiteral("05/03/2025"), QStringLiteral("Paid to"), QStringLiteral("Kamran Traders"),
              QStringLiteral("Method"), QStringLiteral("Bank Transfer"), QStringLiteral("Amount paid"),
              QStringLiteral("Received by"), QStringLiteral("Authorised by")}) {
            QVERIFY2(text.contains(label), qPrintable(label + QStringLiteral(" missing from: ") + text));
        }
        for (const QString& piece : shown) {
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" missing from: ") + text));
        }
        for (const QString& piece : notShown) {
            QVERIFY2(!text.contains(piece), qPrintable(piece + QStringLiteral(" unexpected in: ") + text));
        }
    }

    void amounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("withBalance");
        QTest::addColumn<double>("purchased");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("1500") << 1500.0 << true << 5000.0 << 1500.0 << 0.0
                              << QStringList{QStringLiteral("1500.00"), QStringLiteral("3500.00"),
                                             QStringLiteral("(we still owe the supplier)")}
                              << QStringList{QStringLiteral("1,500"), QStringLiteral("Rs")};
        // Purchased and paid are equal, so the balance is exactly zero and the direction reads as
        // settled.
        QTest::newRow("no grouping") << 1234567.5 << true << 1234567.5 << 1234567.5 << 0.0
                                     << QStringList{QStringLiteral("1234567.50"), QStringLiteral("(settled)")}
                                     << QStringList{QStringLiteral("1,234,567")};
        QTest::newRow("supplier owes us")
            << 220.0 << true << 100.0 << 220.0 << 0.0
            << QStringList{QStringLiteral("-120.00"), QStringLiteral("(supplier owes us)")}
            << QStringList{QStringLiteral("(settled)"), QStringLiteral("(we still owe")};
        // Without the credit note the balance would be 100 - 50 = 50, owed by the shop. The credit
        // of 80 brings it to -30 and turns the direction round.
        QTest::newRow("a credit note counts")
            << 50.0 << true << 100.0 << 50.0 << 80.0
            << QStringList{QStringLiteral("-30.00"), QStringLiteral("(supplier owes us)")} << QStringList{};
        // 0 - 0.003 rounds to zero at two decimals. The minus sign has to go with it, and the
        // words follow the rounded amount, not the raw one.
        QTest::newRow("-0.003 is settled")
            << 0.003 << true << 0.0 << 0.003 << 0.0
            << QStringList{QStringLiteral("0.00"), QStringLiteral("(settled)")}
            << QStringList{QStringLiteral("-0.00"), QStringLiteral("(supplier owes us)")};
        // 1.004 - 1.0 leaves 0.004, which prints as zero, so the receipt must not claim that
        // anything is still owed.
        QTest::newRow("0.004 is settled")
            << 1.0 << true << 1.004 << 1.0 << 0.0 << QStringList{QStringLiteral("(settled)")}
            << QStringList{QStringLiteral("-0.00"), QStringLiteral("(we still owe")};
        // 1.005 - 1.0 leaves 0.005, which rounds to 0.01 and therefore counts as owed. The amount
        // paid is 0.005 as well, and since "0.00" may not appear anywhere in the text, the amount
        // box has to round up too.
        QTest::newRow("0.005 rounds up")
            << 0.005 << true << 1.005 << 1.0 << 0.0
            << QStringList{QStringLiteral("0.01"), QStringLiteral("(we still owe the supplier)")}
            << QStringList{QStringLiteral("0.00"), QStringLiteral("(settled)")};
        // The mirror of the row above: 1.0 - 1.005 gives -0.005, printed as -0.01 and not as zero.
        QTest::newRow("-0.005 rounds away from zero")
            << 1.005 << true << 1.0 << 1.005 << 0.0
            << QStringList{QStringLiteral("-0.01"), QStringLiteral("(supplier owes us)")}
            << QStringList{QStringLiteral("(settled)")};
        QTest::newRow("no figures") << 1500.0 << false << 0.0 << 0.0 << 0.0
                                    << QStringList{QStringLiteral("1500.00")}
                                    << QStringList{QStringLiteral("Balance after payment"),
                                                   QStringLiteral("(settled)"), QStringLiteral("owe")};
    }

    // The amount box and the balance after the payment: two decimals, no grouping, no sign of
    // currency, the direction as the printed amount shows it and never "-0.00".
    void amounts() {
        QFETCH(double, amount);
        QFETCH(bool, withBalance);
        QFETCH(double, purchased);
        QFETCH(double, paid);
        QFETCH(double, credit);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        SupplierPayment payment = supplierReceiptPayment();
        payment.amount = Money::fromDouble(amount);
        payment.reference = QStringLiteral("SP-9");
        // Stays empty when the row has no figures. The receipt must then leave out the whole
        // balance line, caption included, instead of printing a zero that would read as settled.
        std::optional<SupplierBalance> balance;
        if (withBalance) {
            balance = supplierReceiptBalance(purchased, paid, credit);
        }
        const QString text = readPdf(SupplierReceiptService::buildPaymentReceipt(SupplierPaymentReceipt::of(
                                         balance, payment, supplierReceiptShop(), QStringLiteral("Kamran"))))
                                 .allText();
        QCOMPARE(text.contains(QStringLiteral("Balance after payment")), balance.has_value());
        // The pieces are looked for in the text of the whole page, so a forbidden piece must not
        // turn up in any other field either. Keep that in mind when changing the sample payment or
        // shop.
        for (const QString& piece : shown) {
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" missing from: ") + text));
        }
        for (const QString& piece : notShown) {
            QVERIFY2(!text.contains(piece), qPrintable(piece + QStringLiteral(" unexpected in: ") + text));
        }
    }

    void header_data() {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("full") << QStringLiteral("full")
                              << QStringList{QStringLiteral("Bright Mart"),
                                             QStringLiteral("12 Mall Road, Lahore"),
                                             QStringLiteral("0300-1234567")}
                              << QStringList{QStringLiteral("Vazurir POS")};
        // Without settings the program's name takes the place of the shop's, and no address or
        // phone is printed.
        QTest::newRow("no settings") << QStringLiteral("none") << QStringList{QStringLiteral("Vazurir POS")}
                                     << QStringList{QStringLiteral("Mall Road"), QStringLiteral("0300")};
        QTest::newRow("no company name")
            << QStringLiteral("no name")
            << QStringList{QStringLiteral("Vazurir POS"), QStringLiteral("Mall Road")} << QStringList{};
        // A name that is set but empty is not the same as no name: it is taken as it stands, so
        // the program's name must not step in.
        QTest::newRow("empty company name")
            << QStringLiteral("empty name") << QStringList{QStringLiteral("Mall Road")}
            << QStringList{QStringLiteral("Vazurir POS"), QStringLiteral("Bright Mart")};
        QTest::newRow("empty address and phone")
            << QStringLiteral("name only") << QStringList{QStringLiteral("Bright Mart")}
            << QStringList{QStringLiteral("Mall Road"), QStringLiteral("0300")};
    }

    // The shop's name, address and phone; the program's name when the settings name no shop. The
    // title follows right under what is shown.
    void header() {
        QFETCH(QString, shop);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        std::optional<Settings> settings = supplierReceiptShop();
        if (shop == QLatin1String("none")) {
            settings.reset();
        } else if (shop == QLatin1String("no name")) {
            settings->companyName.reset();
        } else if (shop == QLatin1String("empty name")) {
            settings->companyName = QString();
        } else if (shop == QLatin1String("name only")) {
            // The address is empty and the phone only spaces.
            settings->address = QString();
            settings->phone = QStringLiteral("   ");
        }
        const SupplierReceiptPdfPage page(
            SupplierReceiptService::buildPaymentReceipt(SupplierPaymentReceipt::of(
                std::nullopt, supplierReceiptPayment(), settings, QStringLiteral("Kamran"))));
        for (const QString& piece : shown) {
            QVERIFY2(page.text.contains(piece),
                     qPrintable(piece + QStringLiteral(" missing from: ") + page.text));
        }
        for (const QString& piece : notShown) {
            QVERIFY2(!page.text.contains(piece),
                     qPrintable(piece + QStringLiteral(" unexpected in: ") + page.text));
        }
        // The title is found by its text, and an empty rectangle means it was not printed. Its
        // middle must lie within 2 pt of 419.53 / 2 = 209.77.
        const QRectF title = page.boundsOf(QStringLiteral("SUPPLIER PAYMENT RECEIPT"));
        QVERIFY(!title.isEmpty());
        // Centred on the page.
        QVERIFY2(std::abs(title.center().x() - 419.53 / 2) < 2,
                 qPrintable(QString::number(title.center().x())));
        // Positions count downwards from the top of the page, so the title has to start below 42
        // pt in every row, also in the one with an empty shop name.
        QVERIFY(title.top() > 24 + 18);
    }

    void longTextsStayOnThePage_data() {
        QTest::addColumn<QString>("supplierName");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("note");
        const QString word = QStringLiteral("Wholesale");
        QStringList words;
        // Gives Wholesale0 to Wholesale59, which joined by spaces make 709 characters with plenty
        // of places to wrap.
        for (int n = 0; n < 60; ++n) {
            words << word + QString::number(n);
        }
        const QString manyWords = words.join(QLatin1Char(' '));
        QTest::newRow("many words") << manyWords << manyWords << manyWords;
        // With no space to break at, wrapping between words is not enough; these texts have to be
        // broken or cut inside the word.
        QTest::newRow("one endless word") << QString(400, QLatin1Char('K')) << QString(400, QLatin1Char('A'))
                                          << QString(3000, QLatin1Char('N'));
        // Covers single, repeated and Windows line ends. The note repeats the 60 words on 20
        // lines, about 14,200 characters, far more than the page can hold.
        QTest::newRow("lines in the texts")
            << QStringLiteral("Kamran\nTraders\n\n\nLahore") << QStringLiteral("Shop 4\r\nBlock B")
            << (manyWords + QLatin1Char('\n')).repeated(20);
    }

    // Long names, addresses, notes and references wrap and are cut short; nothing leaves the margins
    // and nothing runs into the signatures at the foot.
    void longTextsStayOnThePage() {
        QFETCH(QString, supplierName);
        QFETCH(QString, address);
        QFETCH(QString, note);
        // The long texts go into every free field at once: shop name, address, phone, supplier,
        // reference, method and note. The purchase number adds its row as well, so the page is as
        // full as it can get here.
        SupplierPayment payment = supplierReceiptPayment();
        payment.purchaseId = 12;
        payment.note = note;
        payment.reference = supplierName;
        payment.method = address;
        Settings shop = supplierReceiptShop();
        shop.companyName = supplierName;
        shop.address = address;
        shop.phone = address;
        const QByteArray pdf = SupplierReceiptService::buildPaymentReceipt(
            SupplierPaymentReceipt::of(supplierReceiptBalance(100, 220), payment, shop, supplierName));
        const SupplierReceiptPdfPage page(pdf);
        checkOneSupplierReceiptPage(page.pages);
        // The text area inside margins of 24 pt runs from 24 to 395.53 across and from 24 to
        // 571.28 down. The check below allows 1 pt more on each side, for letters that reach
        // slightly past their box.
        const QRectF margins(24, 24, 419.53 - 48, 595.28 - 48);
        QVERIFY2(margins.adjusted(-1, -1, 1, 1).contains(page.allText),
                 qPrintable(QStringLiteral("text at %1,%2 %3×%4")
                                .arg(page.allText.x())
                                .arg(page.allText.y())
                                .arg(page.allText.width())
                                .arg(page.allText.height())));
        // Cutting the long texts must not cost the rows that matter. The balance is 100 - 220 =
        // -120.00, and the caption of the note has to survive even when its text is shortened.
        for (const QString& piece :
             {QStringLiteral("Against purchase"), QStringLiteral("Amount paid"), QStringLiteral("1500.00"),
              QStringLiteral("-120.00"), QStringLiteral("(supplier owes us)"), QStringLiteral("Note:")}) {
            QVERIFY2(page.text.contains(piece), qPrintable(piece));
        }
        const QRectF received = page.boundsOf(QStringLiteral("Received by"));
        const QRectF authorised = page.boundsOf(QStringLiteral("Authorised by"));
        QVERIFY(!received.isEmpty() && !authorised.isEmpty());
        // The captions belong at the foot: the lower edge has to be below 559.28, within 12 pt of
        // the bottom margin at 571.28.
        QVERIFY2(received.bottom() > 595.28 - 24 - 12, qPrintable(QString::number(received.bottom())));
        // Each caption keeps to its own half of the page, split at 209.77.
        QVERIFY(received.right() < 419.53 / 2 && authorised.left() > 419.53 / 2);
        // The signature lines stand 3 pt above their captions.
        QVERIFY2(page.boundsBefore(QStringLiteral("Received by")).bottom() < received.top() - 3,
                 qPrintable(QString::number(page.boundsBefore(QStringLiteral("Received by")).bottom())));
    }

    // The receipt is English and left to right whatever the interface shows, dates and digits too.
    void sameInUrdu() {
        SupplierPayment payment = supplierReceiptPayment();
        payment.purchaseId = 12;
        payment.note = QStringLiteral("Paid in full");
        // One receipt serves both PDFs, so any difference between them can come only from the
        // language and the font in force while it was built.
        const SupplierPaymentReceipt receipt = supplierReceiptFor(payment);
        const SupplierReceiptPdfPage english(SupplierReceiptService::buildPaymentReceipt(receipt));
        const AppLanguage before = Lang::current();
        Lang::setCurrent(AppLanguage::ur);
        AppFont::apply(AppLanguage::ur);
        const QByteArray urduPdf = SupplierReceiptService::buildPaymentReceipt(receipt);
        // Language and font are restored before the first check, because a failing QCOMPARE
        // returns from the test at once and would leave Urdu switched on for the tests that
        // follow.
        Lang::setCurrent(before);
        AppFont::apply(before);
        const SupplierReceiptPdfPage urdu(urduPdf);
        // Equal text alone would miss a changed typeface, since the same characters can be drawn
        // with other glyphs. The images compared next are about one pixel per point, 419.53 ×
        // 595.28 rounded up.
        QCOMPARE(urdu.text, english.text);
        // Drawn alike too: no face the interface adds for Urdu takes over digits or punctuation.
        QCOMPARE(urdu.document->render(0, QSize(420, 596)), english.document->render(0, QSize(420, 596)));
        QVERIFY(urdu.text.contains(QStringLiteral("05/03/2025")));
        // Labels start at the left margin, 24, and values end at the right one, 395.53. A layout
        // mirrored for Urdu would swap the two.
        const QRectF label = urdu.boundsOf(QStringLiteral("Receipt #"));
        QVERIFY2(std::abs(label.left() - 24) < 2, qPrintable(QString::number(label.left())));
        QVERIFY2(std::abs(urdu.boundsOf(QStringLiteral("SP-4512345")).right() - (419.53 - 24)) < 2,
                 qPrintable(QString::number(urdu.boundsOf(QStringLiteral("SP-4512345")).right())));
    }

    // Printing hands the receipt's own document to the printer and reports what the printer reports.
    void printing() {
        const SupplierPaymentReceipt receipt = supplierReceiptFor(supplierReceiptPayment());
        QString failure;
        // No printer is installed yet, so the task has to fail with an AppError that comes out
        // through runTask. If nothing is thrown, failure stays empty and the comparison below
        // fails.
        try {
            test_support::runTask(SupplierReceiptService::printPaymentReceipt(receipt));
        } catch (const AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, QStringLiteral("No printer is set up"));

        // From here on the jobs go to this recorder. The test keeps a pointer to it so that it can
        // change the outcome between calls and look at what was received.
        const std::shared_ptr<RecordingDocumentPrinter> printer = RecordingDocumentPrinter::install();
        QCOMPARE(test_support::runTask(SupplierReceiptService::printPaymentReceipt(receipt)),
                 DocumentPrinter::Outcome::printed);
        QCOMPARE(printer->printed.size(), 1);
        const PdfPages printed = readPdf(printer->printed.first());
        checkOneSupplierReceiptPage(printed);
        // Compares the text and not the bytes, as two PDFs of the same page can differ in details
        // such as their creation time.
        QCOMPARE(printed.allText(), readPdf(SupplierReceiptService::buildPaymentReceipt(receipt)).allText());

        // A cancelled job is an ordinary outcome that is returned to the caller, not an error that
        // is thrown.
        printer->outcome = DocumentPrinter::Outcome::cancelled;
        QCOMPARE(test_support::runTask(SupplierReceiptService::printPaymentReceipt(receipt)),
                 DocumentPrinter::Outcome::cancelled);

        // The outcome is still set to cancelled here, so this also shows that a failure goes
        // before it. The old message is cleared first, so that only a new exception can fill it.
        printer->failure = QStringLiteral("Out of paper");
        failure.clear();
        try {
            test_support::runTask(SupplierReceiptService::printPaymentReceipt(receipt));
        } catch (const AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, QStringLiteral("Out of paper"));
        // Still the one document from the successful call: neither the cancelled nor the failed
        // job was recorded as printed.
        QCOMPARE(printer->printed.size(), 1);
    }
};

// Creates the application object, which Qt needs before fonts can be used, and runs the tests. The
// .moc include after it has to stay, because a Q_OBJECT class defined in a source file needs its
// generated code compiled along with it.
QTEST_MAIN(SupplierReceiptServiceTest)
#include "supplier_receipt_service_test.moc"
