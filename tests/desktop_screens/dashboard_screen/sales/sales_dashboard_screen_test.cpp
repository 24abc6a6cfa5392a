/*
 * Drives the sales dashboard from rows written to the local database through to the text on its
 * labels. The helpers store orders and drawer entries before a screen exists; the providers then
 * load them, and the tests wait on provider or model state before reading widgets. Each test
 * builds its screen on the frame's holders, which init creates after the environment and cleanup
 * drops before it. Providers are declared ahead of the screen that points to them, so the screen
 * is destroyed first.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/sales/sales_dashboard_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/dashboard_screen/widgets/recent_orders_model.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "providers/app_providers.h"
#include "providers/cash_transaction_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "providers/settings_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_cash_transaction_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

namespace {

// Searches the whole tree below root, hidden labels included; leaving the name out matches every
// label.
QStringList salesLabelTexts(const QWidget& root, const QString& name = QString()) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name)) {
        texts << label->text();
    }
    return texts;
}

// An order as the till stores it: a line of two teas at 120 less 15, and a top-up at 50.
void storeDiscountedOrder(const QVariant& customerName) {
    // The tea line is 2 x 120 - 15 = 225, and with the top-up of 50 the subtotal is 275. The
    // second item leaves out productId, lineDiscount and type, so the receipt is also tried on a
    // line without them.
    const QJsonArray items{
        QJsonObject{{"productId", 7},
                    {"productName", "Tea"},
                    {"price", 120.0},
                    {"quantity", 2},
                    {"lineDiscount", 15.0},
                    {"total", 225.0},
                    {"type", "product"}},
        QJsonObject{{"productName", "Top-up"}, {"price", 50.0}, {"quantity", 1}, {"total", 50.0}}};
    // The order's own discount stays 0 because the 15 is already inside the tea line's total. The
    // name is bound as a QVariant so that a test can store an order without one.
    SqlRows::execute(
        DatabaseService::db(),
        QStringLiteral("INSERT INTO orders (orderNumber, customerName, items, subtotal, shipping, tax, "
                       "discount, roundoff, totalAmount, paymentMethod, status, createdOn) VALUES "
                       "('ORD-1', ?, ?, 275, 0, 0, 0, 0, 275, 'Cash', 'completed', ?)"),
        {customerName, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)),
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))});
}

// Goes through the service rather than SQL, with the amount converted to Money and the entry
// stamped with the current time.
void storeDrawerEntry(const QString& type, double amount, const QString& note) {
    CashTransaction entry;
    entry.type = type;
    entry.amount = Money::fromDouble(amount);
    entry.note = note;
    entry.createdOn = QDateTime::currentDateTime();
    LocalCashTransactionService::instance().addTransaction(entry);
}

} // namespace

// The sales dashboard on screen: its figures, the cash card and the reprint of an order's receipt.
class SalesDashboardScreenTest : public QObject {
    Q_OBJECT

    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Rebuilt for each test, so entries stored by one do not count in the sums of the next.
    std::optional<TestEnvironment> environment;
    // The holders of the frame around the screen.
    std::unique_ptr<AppProviders> holders;

    // Dereferences the holders, so it may be called only between init and cleanup.
    FrameHolders frame() const { return FrameHolders::of(*holders); }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        environment.emplace();
        // The monitor is shared by all tests, so its state is set again before each one.
        monitor->setConnected(false);
        runTask(TokenStore::clear());
        holders = std::make_unique<AppProviders>(nullptr);
    }

    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        // The holders were created inside the environment and so must go before it.
        holders.reset();
        environment.reset();
    }

    void emptyShop() {
        SalesDashboardProvider sales;
        CashTransactionProvider cash;
        SalesDashboardScreen screen(frame(), &sales, &cash, nullptr);
        screen.show();
        // Waits for loading to begin first. Without this, the next wait could pass at once, before
        // the load had started, and the figures would be read too early.
        QTRY_VERIFY(sales.isLoading());
        QTRY_VERIFY(!sales.isLoading());
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("weeklyEarningValue"))->text(),
                 QStringLiteral("Rs 0.00"));
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("totalSalesCardValue"))->text(),
                 QStringLiteral("0+"));
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("noTransactionsText"))->isVisible());
        QTRY_VERIFY(screen.findChild<QLabel*>(QStringLiteral("noCashText")) != nullptr);
        QVERIFY(salesLabelTexts(screen).contains(QStringLiteral("48%")));
    }

    // Both sums cover every entry, in whole rupees; the list shows the first five.
    void cashCard() {
        // Cash in is 150.4 + 100 = 250.4, shown as 250. The refund counts as cash out: 150.5 + 3 x
        // 10 = 180.5, shown as 181. That makes six entries, one more than the list shows.
        storeDrawerEntry(QStringLiteral("cash_in"), 150.4, QStringLiteral("float"));
        storeDrawerEntry(QStringLiteral("cash_in"), 100, QStringLiteral("change"));
        storeDrawerEntry(QStringLiteral("refund"), 150.5, QStringLiteral("<b>not bold</b>"));
        for (int i = 0; i < 3; ++i) {
            storeDrawerEntry(QStringLiteral("cash_out"), 10, QStringLiteral("tea"));
        }
        SalesDashboardProvider sales;
        CashTransactionProvider cash;
        SalesDashboardScreen screen(frame(), &sales, &cash, nullptr);
        screen.show();
        // Six loaded entries prove the provider is done; the labels are then waited for
        // separately, since they may follow later.
        QTRY_COMPARE(cash.transactions().size(), 6);
        QTRY_COMPARE(screen.findChild<QLabel*>(QStringLiteral("cashInBoxValue"))->text(),
                     QStringLiteral("Rs 250"));
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("cashOutBoxValue"))->text(),
                 QStringLiteral("Rs 181"));
        QCOMPARE(screen.findChildren<QWidget*>(QStringLiteral("cashRow")).size(), 5);
        // A note shows as it was typed.
        for (const QLabel* label : screen.findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("<b>not bold</b>")) {
                // By default QLabel guesses the format and would render these tags as bold text,
                // so plain text has to be set explicitly.
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
    }

    void reprintOfAWalkInSale_data() {
        QTest::addColumn<QVariant>("customerName");
        QTest::addColumn<QString>("shown");
        // A missing name and an empty one are separate rows because both must fall back to the
        // same text.
        QTest::newRow("no name") << QVariant() << "Walk-in Customer";
        QTest::newRow("empty name") << QVariant(QString()) << "Walk-in Customer";
        QTest::newRow("a name") << QVariant(QStringLiteral("Sara")) << "Sara";
    }

    // Pressing a row's printer opens its receipt: the customer, and lines that add up to the stored
    // subtotal with their discounts.
    void reprintOfAWalkInSale() {
        QFETCH(QVariant, customerName);
        QFETCH(QString, shown);
        storeDiscountedOrder(customerName);
        SettingsProvider settings;
        SalesDashboardProvider sales;
        SalesDashboardScreen screen(frame(), &sales, nullptr, &settings);
        screen.resize(1440, 1024);
        screen.show();
        auto* table = screen.findChild<ListTableView*>(QStringLiteral("recentTransactionsTable"));
        QTRY_COMPARE(table->model()->rowCount(), 1);
        // The row can be in the model before the table is on screen, and the click below needs the
        // table's real geometry.
        QTRY_VERIFY(table->isVisible());
        const QModelIndex action = table->model()->index(0, RecentOrdersModel::actionColumn);
        // visualRect is in viewport coordinates, which is why the click goes to the viewport and
        // not to the table itself. The delegate supplies the icon's rectangle, so the test follows
        // its layout.
        const QRect icon = ListCellDelegate::actionRects(table->visualRect(action), 1).first();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, icon.center());
        ReceiptDialog* receipt = nullptr;
        // The search is repeated on every try until the dialog turns up as a descendant of the
        // screen, and the pointer is kept for the checks below.
        QTRY_VERIFY((receipt = screen.findChild<ReceiptDialog*>()) != nullptr);
        const QStringList texts = salesLabelTexts(*receipt);
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(QLatin1Char('|'))));
        // The tea line must show 225, after its discount, and not 2 x 120 = 240; otherwise the
        // lines would not add up to 275.
        QVERIFY(texts.contains(QStringLiteral("Rs 225.00")));
        QVERIFY(texts.contains(QStringLiteral("Rs 50.00")));
        QVERIFY(texts.contains(QStringLiteral("Rs 275.00")));
        receipt->close();
    }
};

QTEST_MAIN(SalesDashboardScreenTest)
#include "sales_dashboard_screen_test.moc"
