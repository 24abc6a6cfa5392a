/*
 * Tests the cash register screen on the local services and their database: shifts, orders and cash
 * movements are stored first, then the screen is built and its figures are read back by name. Each
 * test has an environment of its own, made in init() and destroyed in cleanup() once no request is
 * in flight. Connectivity comes from a fake monitor set to offline, and there is no stored token.
 * The duration text and the filter are static functions, tested without a screen.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "desktop_screens/dashboard_screen/cash_register/cash_register_screen.h"
#include "desktop_screens/dashboard_screen/cash_register/shift_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "models/cash_transaction.h"
#include "providers/app_providers.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/database/database_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/toast_texts.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

// The end time decides the status, closed with one and active without. The stored totals, 7 and
// 70, match no figure expected below, so a screen that showed them instead of adding up the orders
// would fail.
ShiftModel registerShift(qint64 userId, const QString& name, const QDateTime& start, std::optional<QDateTime> end) {
    ShiftModel shift;
    shift.userId = userId;
    shift.userName = name;
    shift.cashInHand = Money::fromWhole(1000);
    shift.startTime = start;
    shift.endTime = end;
    shift.status = end ? QStringLiteral("closed") : QStringLiteral("active");
    shift.totalSales = Money::fromWhole(7);
    shift.totalOrders = 70;
    shift.createdOn = start;
    return shift;
}

// The order names a user and a time but no shift, so callers choose a time within the shift of the
// user it is meant for.
void registerOrder(qint64 userId, const QString& number, double total, const QString& method, const QDateTime& when) {
    Order order;
    order.userId = userId;
    order.orderNumber = number;
    order.totalAmount = Money::fromDouble(total);
    order.subtotal = Money::fromDouble(total);
    order.paymentMethod = method;
    order.status = QStringLiteral("completed");
    order.createdOn = when;
    OrderService::instance().addOrder(order);
}

} // namespace

class CashRegisterScreenTest : public QObject {
    Q_OBJECT

private slots:
    // The monitor is put in place once, before the first test, and is shared by them all; init()
    // therefore sets it offline again each time.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        environment.emplace();
        monitor->setConnected(false);
        runTask(TokenStore::clear());
    }
    // A request still running could come back after its environment is gone, so the test waits for
    // the count to reach zero before it destroys the environment.
    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        environment.reset();
    }

    // Leftover seconds are cut off, so 59 seconds read "0h 0m" and 7530 seconds "2h 5m". Hours run
    // on past a day: 93540 seconds are "25h 59m", not one day and a rest.
    void durations_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 seconds") << qint64(59) << "0h 0m";
        QTest::newRow("2h 5m") << qint64(2 * 3600 + 5 * 60 + 30) << "2h 5m";
        QTest::newRow("a day") << qint64(25 * 3600 + 59 * 60) << "25h 59m";
    }

    void durations() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
        // The third argument is the current time, here equal to the start. A closed shift measured
        // to now instead of to its end would come out as "0h 0m".
        QCOMPARE(CashRegisterScreen::durationText(start, start.addSecs(seconds), start), text);
        // An open shift runs to now.
        QCOMPARE(CashRegisterScreen::durationText(start, std::nullopt, start.addSecs(seconds)), text);
    }

    // Each row is tried on the same closed shift of "ali raza". The search finds part of a name in
    // either case, and both the search and the status have to match.
    void filter_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("passes");
        QTest::newRow("upper-case part of the name") << "RAZ" << "All" << true;
        QTest::newRow("other name") << "sana" << "All" << false;
        QTest::newRow("active filter, closed shift") << "" << "Active" << false;
        QTest::newRow("closed filter") << "" << "Closed" << true;
        QTest::newRow("empty choice is all") << "ali" << "" << true;
    }

    void filter() {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(bool, passes);
        const ShiftModel shift = registerShift(1, QStringLiteral("ali raza"), QDateTime::currentDateTime(),
                                               QDateTime::currentDateTime());
        QCOMPARE(ShiftTableModel::passes(shift, search, status), passes);
    }

    // With no shift stored, the list and the side panel each show their empty page, and the cards
    // are hidden rather than filled with zeros.
    void noShifts() {
        AppProviders providers(nullptr);
        CashRegisterScreen screen(FrameHolders::of(providers), providers.shift());
        QCOMPARE(screen.listArea()->currentIndex(), int(CashRegisterScreen::noShiftsPage));
        QCOMPARE(screen.sideArea()->currentIndex(), int(CashRegisterScreen::selectPage));
        QVERIFY(screen.cards()->isHidden());
    }

    // The newest shift is selected on opening; another user's shift shows that user's figures, worked
    // out at once, with the drawer's cash in and out in the total cash; the cards ignore the filter.
    void selectionShowsItsOwnFigures() {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("ali@shop.test"), QStringLiteral("secret1"),
                                                   QStringLiteral("owner"));
        ShellFixture::bindShop(owner);
        // Four hours ago. Sana's shift runs for the first hour after it; ali's begins two hours
        // after it and is still open, which makes it the newest.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-4 * 3600);
        LocalShiftService::instance().startShift(registerShift(99, QStringLiteral("Sana"), start, start.addSecs(3600)));
        LocalShiftService::instance().startShift(registerShift(owner, QStringLiteral("ali"), start.addSecs(7200), std::nullopt));
        // The first two orders fall in Sana's hour and the third in ali's shift, so each shift's
        // sales can be told apart.
        registerOrder(99, QStringLiteral("S1"), 100, QStringLiteral("Cash"), start.addSecs(60));
        registerOrder(99, QStringLiteral("S2"), 50, QStringLiteral("Card"), start.addSecs(120));
        registerOrder(owner, QStringLiteral("A1"), 30, QStringLiteral("Cash"), start.addSecs(7300));
        CashTransaction in;
        in.type = QStringLiteral("cash_in");
        in.amount = Money::fromWhole(20);
        // Five minutes into Sana's shift, so the 20 counts towards her drawer.
        in.createdOn = start.addSecs(300);
        LocalCashTransactionService::instance().addTransaction(in);

        AppProviders providers(nullptr);
        QVERIFY(runTask(
            providers.user().loginUser(QStringLiteral("ali@shop.test"), QStringLiteral("secret1"), false)));
        CashRegisterScreen screen(FrameHolders::of(providers), providers.shift());
        // The screen makes its first selection some time after it is built, so it is waited for;
        // the selections made by hand below are checked at once.
        QTRY_VERIFY(screen.selectedShift().has_value());
        QCOMPARE(screen.selectedShift()->userName, QStringLiteral("ali"));
        QCOMPARE(screen.figure("card:Total Sales")->text(), QStringLiteral("Rs 30.00"));
        QCOMPARE(screen.figure("Shift End")->text(), QStringLiteral("Still Active"));

        QCOMPARE(screen.model()->rowCount(), 2);
        // The newest shift comes first, so row 1 is Sana's.
        screen.selectShift(screen.model()->shiftAt(1));
        // 100 in cash and 50 by card make 150 from two orders.
        QCOMPARE(screen.figure("card:Total Sales")->text(), QStringLiteral("Rs 150.00"));
        QCOMPARE(screen.figure("card:Total Orders")->text(), QStringLiteral("2"));
        QCOMPARE(screen.figure("Cash Sales")->text(), QStringLiteral("Rs 100.00"));
        // The opening 1000, cash sales of 100 and the 20 put in make 1120; the card's 50 never
        // reached the drawer.
        QCOMPARE(screen.figure("Total Cash Amount")->text(), QStringLiteral("Rs 1120.00"));
        QCOMPARE(screen.figure("Duration")->text(), QStringLiteral("1h 0m"));

        screen.statusBox()->setCurrentText(QStringLiteral("Active"));
        QCOMPARE(screen.model()->rowCount(), 1);
        // The status choice still applies, and the only active shift is ali's, so searching for
        // Sana leaves nothing. The list turns to its empty page while the cards go on counting
        // both shifts.
        screen.searchField()->setText(QStringLiteral("SANA"));
        QCOMPARE(screen.listArea()->currentIndex(), int(CashRegisterScreen::noShiftsPage));
        QVERIFY(!screen.cards()->isHidden());
        QCOMPARE(screen.figure("card:Total Shifts")->text(), QStringLiteral("2"));
    }

    // A list or figures that could not be read are not passed off as the stored ones: the screen says
    // what could not be read, and why.
    void whatCouldNotBeReadIsSaid_data() {
        QTest::addColumn<QString>("broken"); // the table that cannot be read
        QTest::addColumn<QString>("told");
        QTest::newRow("the shifts") << "shifts" << "The shifts could not be read.";
        QTest::newRow("a shift's orders") << "orders" << "The shift's figures could not be worked out.";
    }

    // For the orders row the shift list can still be read, so the newest shift is selected and
    // only working out its figures fails.
    void whatCouldNotBeReadIsSaid() {
        QFETCH(QString, broken);
        QFETCH(QString, told);
        const qint64 owner = ShellFixture::addUser(QStringLiteral("ali@shop.test"), QStringLiteral("secret1"),
                                                   QStringLiteral("owner"));
        ShellFixture::bindShop(owner);
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        LocalShiftService::instance().startShift(registerShift(owner, QStringLiteral("ali"), start, std::nullopt));
        AppProviders providers(nullptr);
        QVERIFY(runTask(
            providers.user().loginUser(QStringLiteral("ali@shop.test"), QStringLiteral("secret1"), false)));
        // Renamed only after the shift is stored and the user signed in, since those steps need
        // the tables whole. Both %1 take the same name, so "shifts" becomes "shifts_away" and a
        // query for the old name fails.
        DatabaseService::db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(broken).toStdString());
        // Clears messages from the sign-in, so that the single toast expected is the screen's own.
        AppNotifier::reset();
        CashRegisterScreen screen(FrameHolders::of(providers), providers.shift());
        QTRY_COMPARE(toastTexts().size(), 1);
        // Only the first line is compared, together with its line break; the cause after it
        // depends on the database's wording.
        QVERIFY2(toastTexts().constFirst().startsWith(told + QLatin1Char('\n')), qPrintable(toastTexts().constFirst()));
    }

    // What was counted at the close shows beside the expected cash; a shift closed without a count
    // (at logout) says so, as does one still open.
    void theCountedCash_data() {
        QTest::addColumn<QString>("closedWith"); // "open", "no count" or the amount counted
        QTest::addColumn<QString>("shown");
        QTest::newRow("counted") << "980" << "Rs 980.00";
        QTest::newRow("an empty drawer counted") << "0" << "Rs 0.00";
        QTest::newRow("closed without a count") << "no count" << "Not counted";
        QTest::newRow("still open") << "open" << "Not counted";
    }

    // The shift has no orders and no cash movements, so the expected cash stays at the opening
    // 1000 whatever was counted.
    void theCountedCash() {
        QFETCH(QString, closedWith);
        QFETCH(QString, shown);
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        const qint64 id =
            LocalShiftService::instance().startShift(registerShift(7, QStringLiteral("Sana"), start, std::nullopt));
        if (closedWith != QLatin1String("open")) {
            // "no count" is not an amount, so parsing it gives no counted sum, while "0" is one.
            // That keeps an empty drawer that was counted apart from a drawer nobody counted.
            LocalShiftService::instance().closeShift(id, Money(), 0, Money::parse(closedWith));
        }
        AppProviders providers(nullptr);
        CashRegisterScreen screen(FrameHolders::of(providers), providers.shift());
        // Read back from the database, since the shift built above knows nothing of the close.
        // Nobody is signed in, so it is selected by hand.
        screen.selectShift(*LocalShiftService::instance().getShiftById(id));
        QCOMPARE(screen.figure("Total Cash Amount")->text(), QStringLiteral("Rs 1000.00"));
        QCOMPARE(screen.figure("Counted Cash")->text(), shown);
    }

private:
    // Optional so that init() can build a new environment and cleanup() destroy it for each test,
    // instead of one lasting as long as the test object.
    std::optional<TestEnvironment> environment;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
};

QTEST_MAIN(CashRegisterScreenTest)
#include "cash_register_screen_test.moc"
