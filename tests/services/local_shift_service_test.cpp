/*
 * Tests LocalShiftService: starting, closing, listing and syncing cashiers' shifts, and the
 * summary that tells how much cash a drawer should hold. For the summary the tests record orders,
 * drawer entries and wallet transfers through their own services, at chosen moments around a fixed
 * window, and then ask for the totals of one user. The summary takes the window and the user
 * directly, so those tests store no shift at all. Other tests break rows or inserts on purpose to
 * check that an error is raised and that a pull leaves no partial result.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "models/order.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/forced_failure.h"
#include "support/shop_wallet.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalShiftService& shiftStore() {
    return LocalShiftService::instance();
}

// The window is fixed at twelve hours, so that entries can be placed at its bounds to the
// millisecond.
const QDateTime shiftStart(QDate(2026, 6, 1), QTime(9, 0));
const QDateTime shiftEnd(QDate(2026, 6, 1), QTime(21, 0));

// An open shift with 1000 in the drawer: no end time, no closing cash and no server id are set.
ShiftModel shift(qint64 userId, const QDateTime& start) {
    ShiftModel s;
    s.userId = userId;
    s.userName = QStringLiteral("Cashier");
    s.cashInHand = Money::fromWhole(1000);
    s.startTime = start;
    s.createdOn = start;
    return s;
}

// Counts on through all the tests of a run and is not reset with the database, so each order that
// sell makes has its own number.
int orderCounter = 0;

// The time, the user and the payment method decide whether and how an order counts in a summary;
// the order has no items because the summary takes its total as given.
void sell(qint64 userId, const QDateTime& at, double total, const QString& method) {
    Order order;
    order.orderNumber = QStringLiteral("ORD-%1").arg(++orderCounter);
    order.userId = userId;
    order.totalAmount = Money::fromDouble(total);
    order.paymentMethod = method;
    order.status = QStringLiteral("completed");
    order.createdOn = at;
    OrderService::instance().addOrder(order);
}

qint64 shiftRows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM shifts"));
}
} // namespace

class LocalShiftServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    void activeShiftIsTheLatestStart() {
        shiftStore().init();
        shiftStore().startShift(shift(1, shiftStart));
        // User 1 now has shifts from 9:00 and 10:00, and user 2 gets one from 11:00. The active
        // shift of user 1 must be the one from 10:00: the latest start, but only among that user's
        // own shifts.
        const qint64 later = shiftStore().startShift(shift(1, shiftStart.addSecs(3600)));
        shiftStore().startShift(shift(2, shiftStart.addSecs(7200)));
        QCOMPARE(shiftStore().getActiveShift(1)->id, later);
        QVERIFY(!shiftStore().getActiveShift(3));
        QCOMPARE(shiftStore().getUnsyncedShifts().size(), 3);
        QCOMPARE(shiftStore().getAllShifts().first().userId, 2); // latest start first
    }

    // The closing cash is stored with the close; the sync mark holds only for the status that was
    // sent, so a shift closed while its opening was on the way stays unsynced.
    void closingCashAndTheGuardedMark() {
        const qint64 id = shiftStore().startShift(shift(1, shiftStart));
        // The opening reaches the server while the shift is still active, so the status matches
        // and both the server id and the mark are stored.
        QVERIFY(shiftStore().markSyncedAs(id, 70, QStringLiteral("active")));
        QCOMPARE(shiftStore().getShiftById(id)->serverId, 70);
        QCOMPARE(shiftStore().getShiftById(id)->isSynced, 1);

        // The last argument is the counted cash, 123450 minor units or 1234.50. Closing clears the
        // sync mark, since the server knows only the opening so far.
        shiftStore().closeShift(id, Money::fromWhole(100), 2, Money::fromMinorUnits(123450));
        ShiftModel closed = *shiftStore().getShiftById(id);
        QCOMPARE(closed.closingCash, std::optional<Money>(Money::fromMinorUnits(123450)));
        QCOMPARE(closed.isSynced, 0);
        // This late answer names the status "active" while the row is already closed, so it is
        // refused. Accepting it would mark the shift synced, and the close would never be pushed.
        QVERIFY(!shiftStore().markSyncedAs(id, std::nullopt, QStringLiteral("active"))); // the opening's answer
        QCOMPARE(shiftStore().getShiftById(id)->isSynced, 0);
        QVERIFY(shiftStore().markSyncedAs(id, std::nullopt, QStringLiteral("closed")));
        closed = *shiftStore().getShiftById(id);
        QCOMPARE(closed.isSynced, 1);
        // Marking without a server id keeps the one stored with the opening.
        QCOMPARE(closed.serverId, 70);

        const qint64 uncounted = shiftStore().startShift(shift(2, shiftStart));
        shiftStore().closeShift(uncounted, Money(), 0);
        // Closing without a counted amount leaves the closing cash empty, not 0, so "not counted"
        // stays distinct from an empty drawer.
        QVERIFY(!shiftStore().getShiftById(uncounted)->closingCash);
    }

    // Unsynced shifts come earliest start first, whatever order they were stored in.
    void unsyncedShiftsComeInTheOrderTheyRan() {
        // The later shift is stored first, so a list in order of insertion would fail.
        const qint64 late = shiftStore().startShift(shift(1, shiftStart.addDays(1)));
        const qint64 early = shiftStore().startShift(shift(1, shiftStart));
        const QList<ShiftModel> unsynced = shiftStore().getUnsyncedShifts();
        QCOMPARE(unsynced.size(), 2);
        QCOMPARE(unsynced.at(0).id, early);
        QCOMPARE(unsynced.at(1).id, late);
    }

    // The expected drawer: opening cash + cash sales + cash in − cash out within the window, less the
    // cash paid out for "Cash In" transfers of the window (a "Cash Out" brings its cash as a sale).
    void expectedCashCountsTheDrawersCashInAndOut() {
        sell(1, shiftStart.addSecs(60), 450, QStringLiteral("Cash"));
        sell(1, shiftStart.addSecs(90), 300, QStringLiteral("Card"));
        // The user is left unset on these entries, and on the transfers below, so they count in
        // whichever shift their time falls in.
        const auto drawer = [](const QString& type, double amount, const QDateTime& at) {
            CashTransaction entry;
            entry.type = type;
            entry.amount = Money::fromDouble(amount);
            entry.createdOn = at;
            LocalCashTransactionService::instance().addTransaction(entry);
        };
        drawer(QStringLiteral("cash_in"), 200, shiftStart.addSecs(120));
        drawer(QStringLiteral("cash_out"), 75.5, shiftStart.addSecs(180));
        drawer(QStringLiteral("cash_out"), 999, shiftStart.addSecs(-60)); // before the shift
        // The wallet must exist before any transfer, because each record refers to it by this id.
        const qint64 walletId =
            LocalDigitalBankingService::instance().addAccount(shopWallet(QStringLiteral("EasyPaisa"), 5000));
        const auto transfer = [walletId](const QString& type, double amount, const QDateTime& at) {
            DigitalTransaction record;
            record.accountId = walletId;
            record.type = type;
            record.amount = Money::fromDouble(amount);
            // The fee of 10 must not enter the payouts: the two "Cash In" transfers in the window
            // add up to 100.10 + 20.20 = 120.30.
            record.fee = Money::fromWhole(10);
            record.totalAmount = Money::fromDouble(amount);
            record.createdOn = at;
            LocalDigitalBankingService::instance().processTransaction(record);
        };
        transfer(QStringLiteral("Cash In"), 100.10, shiftStart.addSecs(200));
        transfer(QStringLiteral("Cash In"), 20.20, shiftStart.addSecs(210));
        // This transfer leaves the expected cash unchanged: its cash would come in as a sale, and
        // no such sale is recorded here.
        transfer(QStringLiteral("Cash Out"), 500, shiftStart.addSecs(220));
        transfer(QStringLiteral("Cash In"), 700, shiftEnd.addSecs(60)); // after the shift
        const ShiftSummary summary = shiftStore().getShiftSummary(shiftStart, 1, shiftEnd);
        QCOMPARE(summary.cashIn, Money::fromWhole(200));
        QCOMPARE(summary.cashOut, Money::fromMinorUnits(7550));
        QCOMPARE(summary.transferPayouts, *Money::parse(QStringLiteral("120.30")));
        // 1000 opening + 450 cash sales + 200 cash in - 75.50 cash out - 120.30 payouts = 1454.20.
        // The card sale of 300 and the entries outside the window take no part.
        QCOMPARE(summary.expectedCash(Money::fromWhole(1000)), *Money::parse(QStringLiteral("1454.20")));
        QCOMPARE(summary.toMap().value(QStringLiteral("cashOut")).toDouble(), 75.5);
    }

    // Two cashiers' shifts overlap on one computer: a cash entry and a "Cash In" payout count in the
    // shift of the user who made them only; an entry of no known user (pulled from the server, or
    // recorded before the user was kept) counts in every shift it falls in.
    void overlappingShiftsCountTheirOwnCash() {
        const auto drawer = [](std::optional<qint64> userId, const QString& type, double amount) {
            CashTransaction entry;
            entry.type = type;
            entry.amount = Money::fromDouble(amount);
            entry.createdOn = shiftStart.addSecs(600);
            entry.userId = userId;
            LocalCashTransactionService::instance().addTransaction(entry);
        };
        drawer(1, QStringLiteral("cash_out"), 500);
        drawer(2, QStringLiteral("cash_in"), 40);
        drawer(std::nullopt, QStringLiteral("cash_in"), 7);
        const qint64 walletId =
            LocalDigitalBankingService::instance().addAccount(shopWallet(QStringLiteral("EasyPaisa"), 5000));
        const auto payout = [walletId](std::optional<qint64> userId, double amount) {
            DigitalTransaction record;
            record.accountId = walletId;
            record.type = QStringLiteral("Cash In");
            record.amount = Money::fromDouble(amount);
            record.totalAmount = Money::fromDouble(amount);
            record.createdOn = shiftStart.addSecs(900);
            record.userId = userId;
            LocalDigitalBankingService::instance().processTransaction(record);
        };
        // Both payouts happen at 9:15 and the drawer entries at 9:10, so all of them fall in both
        // windows below; only the user decides where they count.
        payout(2, 1000);
        payout(std::nullopt, 3);

        const ShiftSummary first = shiftStore().getShiftSummary(shiftStart, 1, shiftEnd);
        QCOMPARE(first.cashOut, Money::fromWhole(500));
        QCOMPARE(first.cashIn, Money::fromWhole(7));
        QCOMPARE(first.transferPayouts, Money::fromWhole(3));
        // 1000 + 7 - 500 - 3 = 504: the entries without a user are included, those of user 2 are
        // not.
        QCOMPARE(first.expectedCash(Money::fromWhole(1000)), *Money::parse(QStringLiteral("504")));
        const ShiftSummary second = shiftStore().getShiftSummary(shiftStart.addSecs(300), 2, shiftEnd);
        QCOMPARE(second.cashOut, Money());
        QCOMPARE(second.cashIn, Money::fromWhole(47));
        QCOMPARE(second.transferPayouts, Money::fromWhole(1003));
        // 2000 + 47 - 1003 = 1044, where 47 is 40 of user 2 plus the 7 without a user, and 1003 is
        // 1000 plus 3. The 7 and the 3 thus appear in both summaries, so the two can't simply be
        // added together.
        QCOMPARE(second.expectedCash(Money::fromWhole(2000)), *Money::parse(QStringLiteral("1044")));
        // The user is kept with the row.
        for (const CashTransaction& entry : LocalCashTransactionService::instance().getAll()) {
            if (entry.type == QLatin1String("cash_out")) {
                QCOMPARE(entry.userId, std::optional<qint64>(1));
            }
        }
    }

    void closeStampsItsOwnTime() {
        const qint64 id = shiftStore().startShift(shift(1, shiftStart));
        shiftStore().updateServerId(id, 30);
        // Synced first, so that the 0 expected after the close shows that closing clears the mark.
        shiftStore().updateSyncStatus(id);
        // closeShift takes no time from the caller, so the end can only be compared with the
        // clock; one second of slack keeps the check from depending on rounding.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(shiftStore().closeShift(id, Money::fromMinorUnits(150050), 12), 1);
        const ShiftModel closed = shiftStore().getAllShifts().first();
        QCOMPARE(closed.status, QStringLiteral("closed"));
        QVERIFY(closed.endTime && *closed.endTime >= before);
        QCOMPARE(closed.totalSales, Money::fromMinorUnits(150050));
        QCOMPARE(closed.totalOrders, 12);
        QCOMPARE(closed.serverId, 30);
        QCOMPARE(closed.isSynced, 0);
        QVERIFY(!shiftStore().getActiveShift(1));
        // Closing an unknown id is no error: it changes nothing and returns 0, so a caller has to
        // look at the count.
        QCOMPARE(shiftStore().closeShift(999, Money(), 0), 0);
    }

    // The window is inclusive at both ends, holds the user's orders of every status, and counts
    // "Cash" exactly.
    void summaryBoundaries() {
        sell(1, shiftStart, 100, QStringLiteral("Cash"));            // exactly at the start
        sell(1, shiftEnd, 50, QStringLiteral("Cash"));               // exactly at the end
        sell(1, shiftStart.addSecs(60), 30, QStringLiteral("cash")); // not "Cash"
        sell(1, shiftStart.addSecs(120), 20, QStringLiteral("Card"));
        sell(1, shiftStart.addMSecs(-1), 1000, QStringLiteral("Cash")); // before the start
        sell(1, shiftEnd.addMSecs(1), 1000, QStringLiteral("Cash"));    // after the end
        sell(2, shiftStart.addSecs(60), 1000, QStringLiteral("Cash"));  // another user
        const ShiftSummary summary = shiftStore().getShiftSummary(shiftStart, 1, shiftEnd);
        QCOMPARE(summary.totalOrders, 4);
        // 100 + 50 + 30 + 20 = 200 over four orders, with both bounds included. The cash part is
        // 100 + 50 = 150, since "cash" in small letters counts as a sale but not as cash. The
        // orders one millisecond outside would each add 1000.
        QCOMPARE(summary.totalSales, Money::fromWhole(200));
        QCOMPARE(summary.cashSales, Money::fromWhole(150));
        QCOMPARE(summary.toMap().value(QStringLiteral("totalOrders")).toLongLong(), 4);

        // A user without orders gets zeros, not an error.
        const ShiftSummary empty = shiftStore().getShiftSummary(shiftStart, 3, shiftEnd);
        QCOMPARE(empty.totalOrders, 0);
        QCOMPARE(empty.totalSales, Money());
        QCOMPARE(empty.cashSales, Money());

        // Without an end the window reaches to now.
        sell(5, QDateTime::currentDateTime().addSecs(-5), 70, QStringLiteral("Cash"));
        // The order is five seconds old and the window starts a minute ago, so it is found only if
        // the missing end is taken as the present.
        QCOMPARE(shiftStore().getShiftSummary(QDateTime::currentDateTime().addSecs(-60), 5).totalSales, Money::fromWhole(70));
    }

    // Totals in paisa add up to the paisa: as REALs, 10.10 + 20.20 + 30.30 is 60.599999999999994.
    void summaryAddsAmountsExactly() {
        sell(1, shiftStart.addSecs(60), 10.10, QStringLiteral("Cash"));
        sell(1, shiftStart.addSecs(120), 20.20, QStringLiteral("Cash"));
        sell(1, shiftStart.addSecs(180), 30.30, QStringLiteral("Card"));
        const ShiftSummary summary = shiftStore().getShiftSummary(shiftStart, 1, shiftEnd);
        // In minor units the sum is 1010 + 2020 + 3030 = 6060, of which the two cash sales make
        // 3030.
        QCOMPARE_EQ(summary.totalSales, Money::fromMinorUnits(6060));
        QCOMPARE_EQ(summary.cashSales, Money::fromMinorUnits(3030));
        QCOMPARE(summary.totalOrders, 3);
    }

    void summaryRefusesATotalThatIsNotANumber() {
        // A valid order stands beside the broken one, so the summary must fail as a whole and not
        // return 40 as if the other order didn't exist.
        sell(1, shiftStart.addSecs(60), 40, QStringLiteral("Cash"));
        // Written by SQL because an Order can't carry a total that is text. The time is formatted
        // by IsoDateTime so that it falls in the window, and the UPDATE works because SQLite keeps
        // text it can't convert even in a numeric column.
        SqlRows::execute(
            DatabaseService::instance().database(),
            QStringLiteral(
                "INSERT INTO orders (userId, orderNumber, items, subtotal, shipping, tax, discount, "
                "roundoff, totalAmount, paymentMethod, status, createdOn) "
                "VALUES (1, 'NULLTOTAL', '[]', 0, 0, 0, 0, 0, 0, 'Cash', 'completed', ?)"),
            {IsoDateTime::format(shiftStart.addSecs(120))});
        // A total that is not a number fails the summary with its words.
        SqlRows::execute(
            DatabaseService::instance().database(),
            QStringLiteral("UPDATE orders SET totalAmount = 'lots' WHERE orderNumber = 'NULLTOTAL'"));
        // Caught by hand because the start of the message is checked too, which
        // QVERIFY_THROWS_EXCEPTION does not do.
        try {
            shiftStore().getShiftSummary(shiftStart, 1, shiftEnd);
            QFAIL("a total that is not a number must fail the summary");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QLatin1String("Shift summary failed: ")));
        }
    }

    void unreadableRowFailsTheList() {
        shiftStore().startShift(shift(1, shiftStart));
        // With one shift stored, the UPDATE needs no condition.
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE shifts SET cashInHand = 'much'"));
        try {
            shiftStore().getAllShifts();
            QFAIL("an unreadable row must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QLatin1String("Get shifts failed: ")));
        }
        // The lookup of the active shift must throw as well: an empty result would look as if the
        // cashier had no open shift, and a second one might be started.
        QVERIFY_THROWS_EXCEPTION(AppError, shiftStore().getActiveShift(1));
    }

    void pullStoresEveryShiftAgain() {
        ShiftModel pulled = shift(1, shiftStart);
        pulled.serverId = 70;
        pulled.isSynced = 1;
        // The same shift comes twice in one list and once more in a second pull, which gives three
        // rows: a repeated server id is neither refused nor merged.
        shiftStore().insertFullShifts({pulled, pulled});
        shiftStore().insertFullShifts({pulled});
        QCOMPARE(shiftRows(), 3); // nothing but the id is unique
        QVERIFY(shiftStore().getUnsyncedShifts().isEmpty());
        QCOMPARE(shiftStore().getAllShifts().first().serverId, 70);

        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("shifts"),
                        QStringLiteral("NEW.serverId = 99"));
        ShiftModel bad = pulled;
        bad.serverId = 99;
        // The valid shift comes first in the list and is inserted before the one with server id 99
        // fails, so a count that stays at 3 proves that it was taken back.
        QVERIFY_THROWS_EXCEPTION(AppError, shiftStore().insertFullShifts({pulled, bad}));
        QCOMPARE(shiftRows(), 3);
    }

private:
    TestEnvironment env;
};

// Runs the tests with a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(LocalShiftServiceTest)
#include "local_shift_service_test.moc"
