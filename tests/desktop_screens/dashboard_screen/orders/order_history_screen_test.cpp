#include "core/widgets/app_notifier.h"
#include "desktop_screens/dashboard_screen/orders/order_history_model.h"
#include "desktop_screens/dashboard_screen/orders/order_history_screen.h"
#include "services/database/database_service.h"
#include "services/order_service.h"
#include "services/receipt_service.h"
#include "support/held_reader.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

class CountingReceiptPrinter : public ReceiptPrinter {
public:
    QCoro::Task<bool> print(QByteArray) override {
        ++prints;
        co_return true;
    }
    int prints = 0;
};

// Orders n = 1..count, one minute apart; every third has no customer. Two share their time with the
// next one, so the order of equal times (by id) is exercised.
void storeHistoryOrders(int count) {
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int n = 1; n <= count; ++n) {
        Order order;
        order.orderNumber = QStringLiteral("ORD%1").arg(n, 4, 10, QLatin1Char('0'));
        order.customerName = n % 3 == 0 ? std::nullopt : std::optional<QString>(n % 2 ? "Sana Mir" : "Ali Raza");
        order.items = {QVariantMap{{"productName", "Tea"}, {"quantity", 1}, {"price", 10.0}, {"total", 10.0}}};
        order.subtotal = n;
        order.totalAmount = n + 0.1;
        order.paymentMethod = QStringLiteral("Cash");
        order.status = QStringLiteral("completed");
        order.createdOn = start.addSecs(60 * (n - n % 2));
        OrderService::instance().addOrder(order);
    }
}

} // namespace

class OrderHistoryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        environment.emplace();
        DatabaseService::instance().database();
        AppNotifier::reset();
    }
    void cleanup() {
        ReceiptService::setPrinter(nullptr);
        environment.reset();
    }

    // Scrolling reads page after page, newest first (equal times by the higher id), each order once.
    void pagesFollowTheNewestFirst() {
        storeHistoryOrders(130);
        OrderHistoryModel model;
        model.reload(QString());
        QCOMPARE(model.rowCount(), OrderHistoryModel::pageSize);
        while (model.canFetchMore({})) {
            model.fetchMore({});
        }
        QCOMPARE(model.rowCount(), 130);
        QCOMPARE(model.orderAt(0).orderNumber, QStringLiteral("ORD0130"));
        QCOMPARE(model.orderAt(1).orderNumber, QStringLiteral("ORD0129"));
        for (int row = 1; row < model.rowCount(); ++row) {
            const OrderService::HistoryRow& before = model.orderAt(row - 1);
            const OrderService::HistoryRow& after = model.orderAt(row);
            QVERIFY(before.createdOn > after.createdOn || (before.createdOn == after.createdOn && before.id > after.id));
            QCOMPARE(after.itemCount, 1);
        }
        QTRY_VERIFY(model.summary());
        QCOMPARE(model.summary()->count, 130);
        QCOMPARE(model.summary()->total, Money::parse(u"8528.00").value());
    }

    // The summary is added up on the database reader; that of a search typed over is dropped.
    void aSummaryOvertakenIsDropped() {
        storeHistoryOrders(30);
        OrderHistoryModel model;
        QSignalSpy summaries(&model, &OrderHistoryModel::summaryChanged);
        {
            HeldReader held;
            model.reload(QStringLiteral("sana"));
            QVERIFY(!model.summary());
            model.reload(QString());
        }
        QTRY_VERIFY(model.summary());
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(model.summary()->count, 30);
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("number, any case") << QStringLiteral("ord001") << qint64(10);
        QTest::newRow("customer, any case") << QStringLiteral("SANA") << qint64(10);
        QTest::newRow("blanks only") << QStringLiteral("   ") << qint64(30);
        QTest::newRow("leading blank counts") << QStringLiteral(" mir") << qint64(10);
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << qint64(0);
    }

    // The search waits for a pause in typing, then the cards and the list follow it.
    void search() {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        storeHistoryOrders(30);
        OrderHistoryScreen screen;
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::listPage));
        QTRY_COMPARE(screen.ordersCard()->text(), QStringLiteral("30"));
        QTest::keyClicks(screen.searchField(), text);
        QCOMPARE(screen.ordersCard()->text(), QStringLiteral("30"));
        QTRY_COMPARE(screen.ordersCard()->text(), QString::number(count));
        QCOMPARE(screen.model()->rowCount(), count);
        if (count == 0) {
            QCOMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::emptyPage));
            QCOMPARE(screen.emptyText()->text(), QStringLiteral("No matching orders"));
            QCOMPARE(screen.totalCard()->text(), QStringLiteral("Rs 0.00"));
        }
    }

    void noSalesYet() {
        OrderHistoryScreen screen;
        QCOMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::loadingPage));
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::emptyPage));
        QCOMPARE(screen.emptyText()->text(), QStringLiteral("No sales yet"));
        QTRY_COMPARE(screen.ordersCard()->text(), QStringLiteral("0"));
        QCOMPARE(screen.totalCard()->text(), QStringLiteral("Rs 0.00"));
    }

    // A reprint marks its order busy until the receipt is done, then says where it went.
    void reprint() {
        storeHistoryOrders(3);
        auto printer = std::make_shared<CountingReceiptPrinter>();
        ReceiptService::setPrinter(printer);
        OrderHistoryScreen screen;
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::listPage));
        screen.reprint(0, false);
        QTRY_COMPARE(printer->prints, 1);
        QTRY_VERIFY(!screen.busyOrder());
        QTRY_COMPARE(AppNotifier::queue().toasts().size(), 1);
        QCOMPARE(AppNotifier::queue().toasts().first().message, QStringLiteral("Receipt sent to printer"));
    }

private:
    std::optional<TestEnvironment> environment;
};

QTEST_MAIN(OrderHistoryScreenTest)
#include "order_history_screen_test.moc"
