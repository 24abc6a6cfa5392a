/*
 * Prints sale and supplier receipts through an installed printer picker into PDF files, and holds
 * those files against the PDFs the same documents write themselves. The receipt tests install a
 * ScriptedPrinterPicker on a temporary folder, run printWithInstalled to its end, then read back
 * what the picker recorded. The installed picker outlives a single test, so cleanup takes it out
 * before the folder goes. The system dialog test installs nothing: it hands its own QPrinter to a
 * DialogPrinterPicker while a timer plays the user.
 */
#include "core/shell/app_error.h"
#include "core/widgets/dialog_printer_picker.h"
#include "core/widgets/system_document_printer.h"
#include "services/receipt_service.h"
#include "services/supplier_receipt_service.h"
#include "support/pdf_pages.h"
#include "support/run_task.h"
#include "support/scripted_printer_picker.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Where each page's text stands, in points from the paper's top-left corner.
QList<QRectF> printedTextBounds(const QByteArray& pdf) {
    // Declared before the document that reads from it, so it is destroyed after it.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QList<QRectF> bounds;
    for (int page = 0; page < document.pageCount(); ++page) {
        // One rectangle round all the text of a page: it tells that the page's content moved or
        // was scaled, not which line did.
        bounds << document.getAllText(page).boundingRectangle();
    }
    return bounds;
}

QByteArray printedFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty bytes, not a failure, so the caller has to check
    // what it got.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a sale whose figures agree for any number of lines, each 2 x 10 = 20. With 3 lines the
// total is 60, the cash 65 and the change 5; with 60 lines they are 1200, 1205 and 5.
OrderData printedSale(int lines) {
    OrderData data;
    data.orderNumber = QStringLiteral("ORD1750000000000");
    data.date = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
    data.customerName = QStringLiteral("Sana Mir");
    for (int n = 1; n <= lines; ++n) {
        // Padded to three digits, so the 60th line reads "Item 060", the text the long roll row
        // looks for.
        data.figures.items.append(ReceiptItem{QStringLiteral("Item %1").arg(n, 3, 10, QLatin1Char('0')), 2,
                                              Money::fromWhole(10), Money::fromWhole(20)});
    }
    data.figures.subtotal = Money::fromWhole(20).times(qint64(lines));
    data.figures.totalAmount = data.figures.subtotal;
    data.figures.cashReceived = data.figures.subtotal + Money::fromWhole(5);
    data.figures.change = Money::fromWhole(5);
    return data;
}

std::shared_ptr<const PagedDocument> saleReceipt(const QString& printerType, int lines) {
    Settings settings;
    settings.printerType = printerType;
    settings.companyName = QStringLiteral("Bright Mart");
    return ReceiptService::receiptDocument(printedSale(lines), settings, std::nullopt);
}

// Paid 220 against 100 purchased leaves the supplier 120 in debt, which is what brings out the
// "(supplier owes us)" wording. The payment's own 1500 plays no part in that balance.
std::shared_ptr<const PagedDocument> supplierReceipt() {
    SupplierPayment payment;
    payment.amount = Money::fromWhole(1500);
    payment.paymentDate = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    payment.purchaseId = 12;
    Settings shop;
    shop.companyName = QStringLiteral("Bright Mart");
    SupplierBalance balance;
    balance.purchased = Money::fromWhole(100);
    balance.paid = Money::fromWhole(220);
    return SupplierReceiptService::receiptDocument(
        SupplierPaymentReceipt::of(balance, payment, shop, QStringLiteral("Kamran Traders")));
}

} // namespace

using DocumentMaker = std::function<std::shared_ptr<const PagedDocument>()>;
// addColumn and QFETCH find a column's type through Qt's meta-type system. The rows hold makers
// instead of documents, so a receipt is built when its row runs, not while the table is filled.
Q_DECLARE_METATYPE(DocumentMaker)

// What the print dialog hands over gets the document itself: its own pages, painted by the routine
// that writes its PDF, as text and lines.
class SystemDocumentPrinterTest : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> folder;

private slots:
    // Runs before every test and every data row, so the files counted or read in one row cannot
    // come from another.
    void init() { folder.emplace(); }
    void cleanup() {
        // Runs after a failed check too, so a picker left by a test that returned early does not
        // reach the next one.
        DocumentPrinter::install(nullptr);
        folder.reset();
    }

    void printsTheDocumentAsItsPdfHasIt_data() {
        QTest::addColumn<DocumentMaker>("document");
        QTest::addColumn<QString>("mustShow");
        QTest::newRow("58 mm roll") << DocumentMaker([] {
            return saleReceipt(QStringLiteral("58mm Thermal"), 3);
        }) << QStringLiteral("Received Cash");
        // "Item 060" is the last line of the sale, so finding it shows that the end of the roll
        // was printed and not cut off.
        QTest::newRow("80 mm roll, longer than the paper")
            << DocumentMaker([] { return saleReceipt(QStringLiteral("80mm Thermal"), 60); })
            << QStringLiteral("Item 060");
        QTest::newRow("A4") << DocumentMaker([] { return saleReceipt(QStringLiteral("A4"), 3); })
                            << QStringLiteral("Authorized Signatory");
        QTest::newRow("A4 over two pages")
            << DocumentMaker([] { return saleReceipt(QStringLiteral("A4"), 60); })
            << QStringLiteral("Authorized Signatory");
        QTest::newRow("supplier receipt on A5")
            << DocumentMaker(supplierReceipt) << QStringLiteral("(supplier owes us)");
    }

    // Printed to a file through the dialog, the document keeps its page sizes, its text and where the
    // text stands, whatever paper and margins were chosen there; the dialog is offered its paper.
    void printsTheDocumentAsItsPdfHasIt() {
        QFETCH(DocumentMaker, document);
        QFETCH(QString, mustShow);
        // Has to be installed before printing starts. The pointer is kept because the picker
        // records the paper it was offered and the files it chose.
        const std::shared_ptr<ScriptedPrinterPicker> picker = ScriptedPrinterPicker::install(folder->path());
        const std::shared_ptr<const PagedDocument> printed = document();
        QCOMPARE(runTask(DocumentPrinter::printWithInstalled(printed)), DocumentPrinter::Outcome::printed);
        // The reads below take the first file, so there must be exactly one.
        QCOMPARE(picker->files.size(), 1);

        const QByteArray printedPdf = printedFile(picker->files.first());
        const QByteArray documentPdf = printed->toPdf();
        const PdfPages onPaper = readPdf(printedPdf);
        const PdfPages asDocument = readPdf(documentPdf);
        // Without this, two unreadable PDFs with no pages would compare as equal, and
        // sizes.first() would be called on an empty list.
        QVERIFY(onPaper.count() >= 1);
        // The loop below indexes both files by the same page number, which is only valid once the
        // counts match.
        QCOMPARE(onPaper.count(), asDocument.count());
        QCOMPARE(onPaper.texts, asDocument.texts);
        QVERIFY(onPaper.allText().contains(mustShow));
        // The whole paper, margins included, in whole points. A width of 58 mm is about 164.4
        // points and comes back as 164, hence the tolerance of less than one point.
        const QSizeF proposed = picker->proposed.fullRectPoints().size();
        QVERIFY2(std::abs(proposed.width() - asDocument.sizes.first().width()) < 1 &&
                     std::abs(proposed.height() - asDocument.sizes.first().height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(proposed.width()).arg(proposed.height())));
        const QList<QRectF> printedBounds = printedTextBounds(printedPdf);
        const QList<QRectF> documentBounds = printedTextBounds(documentPdf);
        for (int page = 0; page < onPaper.count(); ++page) {
            // The page box to the point the printer writes it in.
            QVERIFY2(std::abs(onPaper.sizes[page].width() - asDocument.sizes[page].width()) < 1 &&
                         std::abs(onPaper.sizes[page].height() - asDocument.sizes[page].height()) < 1,
                     qPrintable(QStringLiteral("page %1: %2 x %3")
                                    .arg(page)
                                    .arg(onPaper.sizes[page].width())
                                    .arg(onPaper.sizes[page].height())));
            // Margins kept from the dialog would push the left and top edges in, and a page scaled
            // to other paper would move the bottom one.
            QVERIFY2(std::abs(printedBounds[page].left() - documentBounds[page].left()) < 1 &&
                         std::abs(printedBounds[page].top() - documentBounds[page].top()) < 1 &&
                         std::abs(printedBounds[page].bottom() - documentBounds[page].bottom()) < 1,
                     qPrintable(QStringLiteral("page %1: %2,%3 to %4 against %5,%6 to %7")
                                    .arg(page)
                                    .arg(printedBounds[page].left())
                                    .arg(printedBounds[page].top())
                                    .arg(printedBounds[page].bottom())
                                    .arg(documentBounds[page].left())
                                    .arg(documentBounds[page].top())
                                    .arg(documentBounds[page].bottom())));
        }
    }

    // A cancelled dialog prints nothing; a printer that does not start is a failure, not a print.
    void cancelledAndFailedPrints() {
        // One picker serves both of the first two prints with its answer changed in between, so
        // its count of questions runs on.
        const std::shared_ptr<ScriptedPrinterPicker> picker = ScriptedPrinterPicker::install(folder->path());
        picker->answer = ScriptedPrinterPicker::Answer::cancel;
        QCOMPARE(runTask(DocumentPrinter::printWithInstalled(supplierReceipt())),
                 DocumentPrinter::Outcome::cancelled);
        // A cancel must not leave even an empty file behind.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files).size(), 0);

        picker->answer = ScriptedPrinterPicker::Answer::unwritableFile;
        // Stays empty when nothing is thrown, so the comparison below also fails if the print
        // passes silently.
        QString failure;
        try {
            runTask(DocumentPrinter::printWithInstalled(supplierReceipt()));
        } catch (const AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, QStringLiteral("The printer could not be started"));
        // Once for the cancel and once for the unwritable file.
        QCOMPARE(picker->asked, 2);

        // With no picker there is nobody to ask, and printing has to throw instead of reporting a
        // cancel.
        DocumentPrinter::install(nullptr);
        failure.clear();
        try {
            runTask(DocumentPrinter::printWithInstalled(supplierReceipt()));
        } catch (const AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, QStringLiteral("No printer is set up"));
    }

    // The system dialog itself: its "Print to File (PDF)" sets the printer up, a cancel does not,
    // and a dialog that goes away with the window under it ends the wait.
    void theSystemDialog_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("print to file") << QStringLiteral("accept");
        QTest::newRow("cancel") << QStringLiteral("reject");
        QTest::newRow("window closed under it") << QStringLiteral("destroy parent");
    }

    void theSystemDialog() {
        QFETCH(QString, ending);
        // Turns null when the window is deleted, which the last row does in the middle of the
        // wait. The timer's check and the final delete both rely on that.
        QPointer<QWidget> window = new QWidget;
        window->show();
        QApplication::setActiveWindow(window);
        // The picker is given no parent, and the timer looks for the dialog among this window's
        // children, so the window must be active before setUp runs.
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QString path = QDir(folder->path()).filePath(QStringLiteral("chosen.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        // The ".pdf" ending makes QPrinter write PDF, and the name is set beforehand because
        // nobody types one into the dialog.
        printer.setOutputFileName(path);
        // The user answers once the dialog is up.
        QTimer user;
        // The dialog only comes up while runTask is waiting, so the timer keeps looking until it
        // is visible.
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = window ? window->findChild<QPrintDialog*>() : nullptr;
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            // Stopped before answering, so that no later tick answers a second time.
            user.stop();
            if (ending == QLatin1String("accept")) {
                dialog->accept();
            } else if (ending == QLatin1String("reject")) {
                dialog->reject();
            } else {
                // Takes the dialog down with its parent, without accept or reject being called.
                delete window;
            }
        });
        user.start();
        DialogPrinterPicker picker;
        const bool chosen = runTask(picker.setUp(printer), std::chrono::seconds(10));
        // A cancel and a vanished dialog both have to come back as false, the latter well within
        // the ten seconds allowed.
        QCOMPARE(chosen, ending == QLatin1String("accept"));
        if (chosen) {
            QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
            QCOMPARE(printer.outputFileName(), path);
        }
        // Does nothing in the row where the timer has already deleted the window.
        delete window;
    }
};

QTEST_MAIN(SystemDocumentPrinterTest)
#include "system_document_printer_test.moc"
