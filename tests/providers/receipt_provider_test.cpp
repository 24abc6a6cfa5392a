/*
 * Drives ReceiptProvider through its order mapping, printing and saving, with a recording printer
 * in place of a real one and a fresh TestEnvironment for each data row. Orders built by hand go
 * in; the tests then read back the provider's state, the PDFs the printer kept or the files
 * written to the downloads folder. The provider's calls are asynchronous, so runTask carries each
 * to its end before anything is compared. The printer is installed globally, which is why it has
 * to be in place before a provider prints and is removed again after each test.
 */
#include "core/network/connectivity_monitor.h"
#include "core/security/token_store.h"
#include "providers/receipt_provider.h"
#include "providers/settings_provider.h"
#include "services/receipt_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/pdf_pages.h"
#include "support/recording_document_printer.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The name is present but empty, not unset, so receipts made from this order exercise the fallback
// name. The line agrees with the totals: 2 x 10.00 = 20.00.
Order storedReceiptOrder() {
    Order order;
    order.id = 4;
    order.orderNumber = QStringLiteral("ORD1");
    order.customerName = QString();
    order.items = {OrderLine::fromJson(
        QJsonObject{{"productName", "Tea"}, {"quantity", 2}, {"price", 10.0}, {"total", 20.0}})};
    order.subtotal = Money::fromWhole(20);
    order.totalAmount = Money::fromWhole(20);
    order.paymentMethod = QStringLiteral("Cash");
    order.createdOn = QDateTime(QDate(2026, 1, 5), QTime(9, 7));
    return order;
}

} // namespace

class ReceiptProviderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // QtTest runs this before each data row, not just each function, so an outcome or failure set
    // on the printer in one row cannot leak into the next.
    void init() {
        environment.emplace();
        monitor->setConnected(false);
        printer = RecordingDocumentPrinter::install();
    }

    // Takes the global printer out first, then ends the environment whose folders the test wrote
    // to.
    void cleanup() {
        DocumentPrinter::install(nullptr);
        environment.reset();
    }

    void customerNames_data() {
        QTest::addColumn<bool>("sale"); // the sale just placed, or a stored order
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("printed");
        // Unset and empty are different inputs here: an optional without a value, and one that
        // holds an empty string. Both have to end in the same fallback.
        QTest::newRow("stored, unset") << false << std::optional<QString>() << "Walk in Customer";
        QTest::newRow("stored, empty") << false << std::optional<QString>(QString()) << "Walk in Customer";
        QTest::newRow("stored, named") << false << std::optional<QString>("Sana Mir") << "Sana Mir";
        QTest::newRow("sale, empty") << true << std::optional<QString>(QString()) << "";
        QTest::newRow("sale, named") << true << std::optional<QString>("Sana Mir") << "Sana Mir";
    }

    // A stored order without a name gets the history's fallback; the sale's name goes to the renderer
    // as it is, which prints its own fallback. The figures are the order's either way.
    void customerNames() {
        QFETCH(bool, sale);
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, printed);
        Order order = storedReceiptOrder();
        order.customerName = name;
        const OrderData data = sale ? ReceiptProvider::saleDataOf(order) : ReceiptProvider::orderDataOf(order);
        QCOMPARE(data.customerName, printed);
        QCOMPARE(data.orderNumber, order.orderNumber);
        QCOMPARE(data.date, order.createdOn);
        QCOMPARE(data.paymentMethod, order.paymentMethod);
        QCOMPARE(data.figures, ReceiptFigures::of(order));
    }

    void printing_data() {
        QTest::addColumn<QString>("printerAnswer"); // printed, cancelled, or a failure's text
        QTest::addColumn<bool>("badLine");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("printed") << "printed" << false << true << QString() << false;
        QTest::newRow("dialog cancelled") << "cancelled" << false << false << QString() << true;
        QTest::newRow("printer fails")
            << "Out of paper" << false << false << "Print failed: Out of paper" << false;
        QTest::newRow("line of the wrong kind")
            << "printed" << true << false << "Failed to generate receipt: " << false;
    }

    // True only when the printer took the receipt; a cancelled dialog is no failure and has no error
    // text; every ending lowers the busy flag.
    void printing() {
        // The one text column steers the fake: two reserved words choose an outcome, and other
        // text becomes the printer's failure message.
        QFETCH(QString, printerAnswer);
        QFETCH(bool, badLine);
        QFETCH(bool, result);
        QFETCH(QString, error);
        QFETCH(bool, cancelled);
        if (printerAnswer == QLatin1String("cancelled")) {
            printer->outcome = DocumentPrinter::Outcome::cancelled;
        } else if (printerAnswer != QLatin1String("printed")) {
            printer->failure = printerAnswer;
        }
        Order order = storedReceiptOrder();
        if (badLine) {
            // The price is text where a number belongs, so generating the receipt fails before a
            // printer is involved.
            order.items = {OrderLine::fromJson(QJsonObject{{"productName", "Tea"}, {"price", "ten"}})};
        }
        ReceiptProvider receipts(nullptr);
        QSignalSpy notified(&receipts, &ReceiptProvider::changed);
        QCOMPARE(runTask(receipts.printOrderReceipt(order)), result);
        QVERIFY(!receipts.isLoading());
        // A lower bound only: further notifications do not fail the test, fewer than three do.
        QVERIFY(notified.size() >= 3);
        QCOMPARE(receipts.printCancelled(), cancelled);
        QCOMPARE(receipts.error().has_value(), !error.isEmpty());
        if (!error.isEmpty()) {
            // Compares the beginning only, because the row for the bad line gives just the fixed
            // prefix and not the detail that follows it.
            QVERIFY2(receipts.error()->startsWith(error), qPrintable(*receipts.error()));
        }
        // A cancelled or failing printer was still asked once, though it printed nothing; the bad
        // line never gets that far, so its count stays 0.
        QCOMPARE(printer->asked, badLine ? 0 : 1);
        QCOMPARE(printer->printed.size(), result ? 1 : 0);
        if (result) {
            // The fallback name is looked for in capitals, as it stands on the printed page,
            // unlike the "Walk in Customer" of the order data.
            QVERIFY(readPdf(printer->printed[0]).allText().contains(QStringLiteral("WALK IN CUSTOMER")));
        }
    }

    // Saving twice gives two files in Downloads; a folder that cannot be made says so.
    void saving() {
        ReceiptProvider receipts(nullptr);
        QVERIFY(runTask(receipts.downloadOrderReceipt(storedReceiptOrder())));
        const QString first = *receipts.savedPath();
        // Puts the two saves at different moments; the order is the same both times, so its number
        // alone could not tell the files apart.
        QTest::qWait(2);
        QVERIFY(runTask(receipts.downloadOrderReceipt(storedReceiptOrder())));
        QVERIFY(*receipts.savedPath() != first);
        QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("receipt_ORD1_")));
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(ReceiptService::downloadsFolder()).absolutePath());

        // An ordinary file takes the place of the parent folder, so "blocker/Downloads" cannot be
        // created beneath it.
        QFile blocker(environment->path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The folder is set on ReceiptService itself, so the provider made earlier uses it for its
        // next save.
        ReceiptService::setDownloadsFolder(environment->path(QStringLiteral("blocker/Downloads")));
        QVERIFY(!runTask(receipts.downloadOrderReceipt(storedReceiptOrder())));
        QCOMPARE(receipts.error(), std::optional<QString>(QStringLiteral("Failed to save PDF to downloads folder")));
    }

    // The receipt follows the saved settings, not an edit still on the settings screen.
    void savedSettingsPrint() {
        SettingsProvider settings;
        settings.init();
        SettingsProvider::ReceiptEdit saved;
        saved.printerType = QStringLiteral("58mm Thermal");
        settings.updateReceipt(saved);
        QVERIFY(runTask(settings.saveReceipt()));
        runTask(settings.loadSettings(true));
        // This edit is passed to updateReceipt but never saved, so it must leave the printed page
        // alone.
        SettingsProvider::ReceiptEdit draft;
        draft.printerType = QStringLiteral("A4");
        settings.updateReceipt(draft);

        ReceiptProvider receipts(&settings);
        Order sale;
        sale.orderNumber = QStringLiteral("ORD2");
        sale.createdOn = QDateTime::currentDateTime();
        // The total of 25 is deliberately not 3 x 10 = 30: the receipt has to show the line's own
        // unit price, where dividing 25 by 3 would print 8.33.
        sale.items = {OrderLine::fromJson(
            QJsonObject{{"productName", "Milk"}, {"quantity", 3}, {"price", 10.0}, {"total", 25.0}})};
        sale.subtotal = Money::fromWhole(25);
        sale.totalAmount = Money::fromWhole(25);
        QVERIFY(runTask(receipts.generateAndPrintReceipt(sale)));
        const PdfPages pages = readPdf(printer->printed.last());
        // 58 mm in PDF points is 58 / 25.4 x 72 = 164.41; a page made from the A4 draft would be
        // about 595 wide.
        QVERIFY(qAbs(pages.sizes[0].width() - 164.41) < 0.01);
        QVERIFY(pages.allText().contains(QStringLiteral("3 x Rs 10.00")));
    }

private:
    std::optional<TestEnvironment> environment;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Shared with the installed printer, so the test can set its answer beforehand and read what
    // it recorded afterwards.
    std::shared_ptr<RecordingDocumentPrinter> printer;
};

QTEST_MAIN(ReceiptProviderTest)
#include "receipt_provider_test.moc"
