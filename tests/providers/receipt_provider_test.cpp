#include "core/connectivity_monitor.h"
#include "core/token_store.h"
#include "providers/receipt_provider.h"
#include "providers/settings_provider.h"
#include "services/receipt_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/pdf_pages.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Takes the document instead of showing the print dialog; answers as told.
class RecordingReceiptPrinter : public ReceiptPrinter {
public:
    QCoro::Task<bool> print(QByteArray pdf) override {
        printed.append(pdf);
        co_return answer;
    }
    QList<QByteArray> printed;
    bool answer = true;
};

Order storedReceiptOrder() {
    Order order;
    order.id = 4;
    order.orderNumber = QStringLiteral("ORD1");
    order.customerName = QString();
    order.items = {QVariantMap{{"productName", "Tea"}, {"quantity", 2}, {"price", 10.0}, {"total", 20.0}}};
    order.subtotal = 20;
    order.totalAmount = 20;
    order.paymentMethod = QStringLiteral("Cash");
    order.createdOn = QDateTime(QDate(2026, 1, 5), QTime(9, 7));
    return order;
}

} // namespace

class ReceiptProviderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        environment.emplace();
        monitor->setConnected(false);
        printer = std::make_shared<RecordingReceiptPrinter>();
        ReceiptService::setPrinter(printer);
    }

    void cleanup() {
        ReceiptService::setPrinter(nullptr);
        environment.reset();
    }

    void orderLines_data() {
        QTest::addColumn<QVariantMap>("line");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("name");
        QTest::newRow("whole") << QVariantMap{{"productName", "Tea"}, {"quantity", 3}, {"price", 10.0}, {"total", 25.0}}
                               << qint64(3) << 10.0 << 25.0 << "Tea";
        QTest::newRow("no quantity") << QVariantMap{{"productName", "Tea"}, {"price", 4.5}} << qint64(1) << 4.5 << 4.5
                                     << "Tea";
        QTest::newRow("fraction cut") << QVariantMap{{"quantity", 2.7}, {"price", 1.1}} << qint64(2) << 1.1 << 2.2
                                      << "";
        QTest::newRow("null quantity") << QVariantMap{{"quantity", QVariant()}, {"total", 9.0}} << qint64(1) << 0.0
                                       << 9.0 << "";
    }

    void orderLines() {
        QFETCH(QVariantMap, line);
        QFETCH(qint64, quantity);
        QFETCH(double, price);
        QFETCH(double, total);
        QFETCH(QString, name);
        const QList<ReceiptItem> items = ReceiptProvider::convertOrderItems({line});
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].quantity, quantity);
        QCOMPARE(items[0].price, price);
        QCOMPARE(items[0].total, total);
        QCOMPARE(items[0].productName, name);
    }

    // Printing: true after the dialog whatever the user chose there; false without an error when the
    // dialog could not be shown; a line of the wrong kind is a generation failure.
    void printing() {
        ReceiptProvider receipts(nullptr);
        QSignalSpy notified(&receipts, &ReceiptProvider::changed);
        QVERIFY(runTask(receipts.printOrderReceipt(storedReceiptOrder())));
        QCOMPARE(printer->printed.size(), 1);
        QVERIFY(!receipts.isLoading());
        QVERIFY(notified.size() >= 3);
        const QString text = readPdf(printer->printed[0]).allText();
        QVERIFY(text.contains(QStringLiteral("WALK IN CUSTOMER")));

        printer->answer = false;
        QVERIFY(!runTask(receipts.printOrderReceipt(storedReceiptOrder())));
        QVERIFY(!receipts.error());

        Order broken = storedReceiptOrder();
        broken.items = {QVariantMap{{"productName", "Tea"}, {"price", "ten"}}};
        QVERIFY(!runTask(receipts.printOrderReceipt(broken)));
        QVERIFY(receipts.error()->startsWith(QStringLiteral("Failed to generate receipt: ")));
        QVERIFY(!receipts.isLoading());
        QCOMPARE(printer->printed.size(), 2);
    }

    // Saving twice gives two files in Downloads; a folder that cannot be made says so.
    void saving() {
        ReceiptProvider receipts(nullptr);
        QVERIFY(runTask(receipts.downloadOrderReceipt(storedReceiptOrder())));
        const QString first = *receipts.savedPath();
        QTest::qWait(2);
        QVERIFY(runTask(receipts.downloadOrderReceipt(storedReceiptOrder())));
        QVERIFY(*receipts.savedPath() != first);
        QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("receipt_ORD1_")));
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(ReceiptService::downloadsFolder()).absolutePath());

        QFile blocker(environment->path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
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
        SettingsProvider::ReceiptEdit draft;
        draft.printerType = QStringLiteral("A4");
        settings.updateReceipt(draft);

        ReceiptProvider receipts(&settings);
        ReceiptProvider::Sale sale;
        sale.orderNumber = QStringLiteral("ORD2");
        sale.date = QDateTime::currentDateTime();
        CartItem line;
        line.product.name = QStringLiteral("Milk");
        line.product.salePrice = 10;
        line.quantity = 3;
        line.lineDiscount = 5;
        sale.cartItems = {line};
        sale.subtotal = 25;
        sale.totalAmount = 25;
        QVERIFY(runTask(receipts.generateAndPrintReceipt(sale)));
        const PdfPages pages = readPdf(printer->printed.last());
        QVERIFY(qAbs(pages.sizes[0].width() - 164.41) < 0.01);
        QVERIFY(pages.allText().contains(QStringLiteral("3 x Rs 10.00")));
    }

private:
    std::optional<TestEnvironment> environment;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::shared_ptr<RecordingReceiptPrinter> printer;
};

QTEST_MAIN(ReceiptProviderTest)
#include "receipt_provider_test.moc"
