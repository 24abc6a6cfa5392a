/*
 * Tests the order history on a database of its own: first the paging model and the summary alone,
 * then the whole screen with its search, its empty and error pages and the reprint of a receipt.
 * init() builds a fresh environment and fresh holders for each test, and orders are stored before
 * the provider is loaded or the screen opened. The list is there as soon as a reload returns,
 * while the summary arrives later through the event loop, so tests compare the first directly and
 * wait for the second.
 */
#include "core/widgets/app_notifier.h"
#include "desktop_screens/dashboard_screen/orders/order_history_model.h"
#include "desktop_screens/dashboard_screen/orders/order_history_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "providers/app_providers.h"
#include "services/database/database_service.h"
#include "services/order_service.h"
#include "support/held_reader.h"
#include "support/scripted_printer_picker.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

// Orders n = 1..count, one minute apart; every third has no customer. Two share their time with the
// next one, so the order of equal times (by id) is exercised.
void storeHistoryOrders(int count) {
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int n = 1; n <= count; ++n) {
        Order order;
        order.orderNumber = QStringLiteral("ORD%1").arg(n, 4, 10, QLatin1Char('0'));
        // Of 30 orders each name gets ten and ten have no customer; the counts in search_data()
        // rest on this.
        order.customerName = n % 3 == 0 ? std::nullopt : std::optional<QString>(n % 2 ? "Sana Mir" : "Ali Raza");
        order.items = {OrderLine::fromJson(
            QJsonObject{{"productName", "Tea"}, {"quantity", 1}, {"price", 10.0}, {"total", 10.0}})};
        // The amounts come from n and not from the order line, so a sum tells which orders went
        // into it.
        order.subtotal = Money::fromDouble(n);
        order.totalAmount = Money::fromDouble(n + 0.1);
        order.paymentMethod = QStringLiteral("Cash");
        order.status = QStringLiteral("completed");
        // An odd n is rounded down to the even number before it: orders 2 and 3 both get 08:02,
        // orders 4 and 5 both 08:04, and order 1 stands alone at 08:00.
        order.createdOn = start.addSecs(60 * (n - n % 2));
        OrderService::instance().addOrder(order);
    }
}

} // namespace

class OrderHistoryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Comes first, so that the database is opened inside the new environment.
        environment.emplace();
        DatabaseService::instance().database();
        AppNotifier::reset();
        holders = std::make_unique<AppProviders>(nullptr);
    }
    void cleanup() {
        // The installed picker is global; the one from reprint() would otherwise stay for the next
        // test.
        DocumentPrinter::install(nullptr);
        // The holders go before the environment they were made in.
        holders.reset();
        environment.reset();
    }

    // Scrolling reads page after page, newest first (equal times by the higher id), each order once.
    void pagesFollowTheNewestFirst() {
        storeHistoryOrders(130);
        OrderHistoryProvider history;
        OrderHistoryModel model(&history);
        history.reload(QString());
        QCOMPARE(model.rowCount(), OrderHistoryProvider::pageSize);
        // A scrolling view does the same: it asks canFetchMore() and calls fetchMore() until
        // nothing is left.
        while (model.canFetchMore({})) {
            model.fetchMore({});
        }
        QCOMPARE(model.rowCount(), 130);
        QCOMPARE(model.orderAt(0).orderNumber, QStringLiteral("ORD0130"));
        // Order 129 shares its time with 128 and comes first by its higher id; 130 is alone at the
        // newest time.
        QCOMPARE(model.orderAt(1).orderNumber, QStringLiteral("ORD0129"));
        for (int row = 1; row < model.rowCount(); ++row) {
            const OrderHistoryProvider::Row& before = model.orderAt(row - 1);
            const OrderHistoryProvider::Row& after = model.orderAt(row);
            // The strict compare also catches an order listed twice where two pages meet, since
            // its time and id would be equal.
            QVERIFY(before.createdOn > after.createdOn || (before.createdOn == after.createdOn && before.id > after.id));
            QCOMPARE(after.itemCount, 1);
        }
        QTRY_VERIFY(history.summary());
        QCOMPARE(history.summary()->count, 130);
        // 1 + 2 + ... + 130 is 8515, and 130 times 0.1 adds 13.
        QCOMPARE(history.summary()->total, Money::parse(u"8528.00").value());
    }

    // The summary is added up on the database reader; that of a search typed over is dropped.
    void aSummaryOvertakenIsDropped() {
        storeHistoryOrders(30);
        OrderHistoryProvider history;
        QSignalSpy summaries(&history, &OrderHistoryProvider::summaryChanged);
        {
            // While the reader is held neither summary can finish, so the second reload surely
            // comes before the first one's result.
            HeldReader held;
            history.reload(QStringLiteral("sana"));
            QVERIFY(!history.summary());
            history.reload(QString());
        }
        QTRY_VERIFY(history.summary());
        // One signal for two reloads: the summary for "sana", which would have counted 10, was not
        // announced.
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(history.summary()->count, 30);
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        // Matches ORD0010 to ORD0019.
        QTest::newRow("number, any case") << QStringLiteral("ord001") << qint64(10);
        QTest::newRow("customer, any case") << QStringLiteral("SANA") << qint64(10);
        // Blanks alone are no search: no number or name holds three blanks in a row, yet all 30
        // orders stay.
        QTest::newRow("blanks only") << QStringLiteral("   ") << qint64(30);
        // The blank is found between the two words of "Sana Mir".
        QTest::newRow("leading blank counts") << QStringLiteral(" mir") << qint64(10);
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << qint64(0);
    }

    // The search waits for a pause in typing, then the cards and the list follow it.
    void search() {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        storeHistoryOrders(30);
        OrderHistoryScreen screen(FrameHolders::of(*holders));
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::listPage));
        QTRY_COMPARE(screen.ordersCard()->text(), QStringLiteral("30"));
        QTest::keyClicks(screen.searchField(), text);
        // Right after the last key the old count still stands, because the search has not run yet.
        QCOMPARE(screen.ordersCard()->text(), QStringLiteral("30"));
        QTRY_COMPARE(screen.ordersCard()->text(), QString::number(count));
        // Needs no waiting: the list is read before the summary that fills the card arrives.
        QCOMPARE(screen.model()->rowCount(), count);
        if (count == 0) {
            QCOMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::emptyPage));
            QCOMPARE(screen.emptyText()->text(), QStringLiteral("No matching orders"));
            QCOMPARE(screen.totalCard()->text(), QStringLiteral("Rs 0.00"));
        }
    }

    void noSalesYet() {
        OrderHistoryScreen screen(FrameHolders::of(*holders));
        // The first read has not finished when the constructor returns, so the loading page can be
        // seen before the event loop runs.
        QCOMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::loadingPage));
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::emptyPage));
        QCOMPARE(screen.emptyText()->text(), QStringLiteral("No sales yet"));
        QTRY_COMPARE(screen.ordersCard()->text(), QStringLiteral("0"));
        QCOMPARE(screen.totalCard()->text(), QStringLiteral("Rs 0.00"));
    }

    // Orders that cannot be read give the error with Retry, not an empty history; Retry reads again.
    void unreadableOrdersOfferRetry() {
        storeHistoryOrders(3);
        // Makes reading fail while the rows are kept for the Retry below; it must follow the
        // storing, which needs the table under its own name.
        DatabaseService::db().exec("ALTER TABLE orders RENAME TO orders_away");
        OrderHistoryScreen screen(FrameHolders::of(*holders));
        screen.resize(1200, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::errorPage));
        QCOMPARE(screen.area()->currentWidget()->objectName(), QStringLiteral("historyErrorPanel"));
        DatabaseService::db().exec("ALTER TABLE orders_away RENAME TO orders");
        auto* retry = screen.findChild<QPushButton*>(QStringLiteral("historyRetryButton"));
        QVERIFY(retry != nullptr);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::listPage));
        QCOMPARE(screen.model()->rowCount(), 3);
        QTRY_COMPARE(screen.ordersCard()->text(), QStringLiteral("3"));
    }

    void reprint_data() {
        QTest::addColumn<ScriptedPrinterPicker::Answer>("answer");
        QTest::addColumn<QString>("toast"); // none when empty
        QTest::newRow("printed to a file")
            << ScriptedPrinterPicker::Answer::printToFile << "Receipt sent to printer";
        QTest::newRow("dialog cancelled") << ScriptedPrinterPicker::Answer::cancel << QString();
        QTest::newRow("printer does not start") << ScriptedPrinterPicker::Answer::unwritableFile
                                                << "Print failed: The printer could not be started";
    }

    // The card's printer button marks its order busy while the print dialog is up; the mark goes in
    // every case, and only a print the printer took says it was sent.
    void reprint() {
        QFETCH(ScriptedPrinterPicker::Answer, answer);
        QFETCH(QString, toast);
        storeHistoryOrders(3);
        const std::shared_ptr<ScriptedPrinterPicker> picker =
            ScriptedPrinterPicker::install(environment->path({}));
        picker->answer = answer;
        // Keeps the picker waiting until released() is emitted, so that the busy mark can be
        // checked in between.
        picker->hold = true;
        OrderHistoryScreen screen(FrameHolders::of(*holders));
        screen.resize(1200, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_COMPARE(screen.area()->currentIndex(), int(OrderHistoryScreen::listPage));
        // Row 1 is ORD0002: orders 2 and 3 share their time, and 3 has the higher id.
        const QModelIndex second = screen.model()->index(1);
        // The printer button is reached by its place in the row's rectangle and not as a child
        // widget, so the click goes to the viewport.
        const QRectF card = OrderHistoryScreen::cardArea(screen.list()->visualRect(second));
        QTest::mouseClick(screen.list()->viewport(), Qt::LeftButton, {},
                          OrderHistoryScreen::actionArea(card, false).center().toPoint());
        QTRY_COMPARE(picker->asked, 1);
        QCOMPARE(screen.busyOrder(), std::optional<qint64>(screen.model()->orderAt(1).id));
        emit picker->released();
        QTRY_VERIFY(!screen.busyOrder());
        // Leaves time for a toast that should not come; without it the cancelled case could pass
        // before one appeared.
        QTest::qWait(50);
        QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(picker->files.size(), answer == ScriptedPrinterPicker::Answer::printToFile ? 1 : 0);
        // A file exists only when printing worked, and then it must be the receipt of the clicked
        // order.
        QCOMPARE(picker->printedText().contains(QStringLiteral("ORD0002")), !picker->files.isEmpty());
    }

private:
    std::optional<TestEnvironment> environment;
    // The holders of the frame around the screen.
    std::unique_ptr<AppProviders> holders;
};

// The .moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(OrderHistoryScreenTest)
#include "order_history_screen_test.moc"
