#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_digital_banking_service.h"
#include "services/order_service.h"
#include "support/offline_till.h"
#include "support/run_task.h"
#include "support/shop_wallet.h"

#include <QtTest>

namespace {

Money transferRupees(const QString& text) {
    return *Money::parse(text);
}

} // namespace

// A transfer of Rs 1,000 sold at the till, in each of its forms: the shop's account moves by its
// stored balance rule, the sale charges what the customer pays at the till, and the shift's expected
// cash follows the cash that physically moved (a cash-in is paid out of the drawer).
class TillTransferCashTest : public QObject {
    Q_OBJECT

    OfflineTill offline;
    const qint64 cashier = OfflineTill::cashier;

private slots:
    void initTestCase() { offline.install(); }
    void init() { offline.startCase(); }

    void oneTransfer_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("feeVia");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("account"); // change of the account's balance
        QTest::addColumn<QString>("total");   // the order's total amount
        QTest::addColumn<QString>("drawer");  // change of the expected cash

        // The customer sent 1,000 to the shop's account and is handed 1,000 in cash.
        QTest::newRow("cash in, no fee") << "Cash In" << "0" << "Cash" << "Cash" << "1000" << "0" << "-1000";
        QTest::newRow("cash in, fee in cash") << "Cash In" << "10" << "Cash" << "Cash" << "1000" << "10" << "-990";
        // The balance rule takes the fee off the account; the customer still pays it at the till.
        QTest::newRow("cash in, fee from the account")
            << "Cash In" << "10" << "Account" << "Cash" << "990" << "10" << "-990";
        QTest::newRow("cash in, fee paid by card") << "Cash In" << "10" << "Cash" << "Card" << "1000" << "10" << "-1000";
        // The shop sends 1,000 from its account; the customer pays it at the till.
        QTest::newRow("cash out, no fee") << "Cash Out" << "0" << "Cash" << "Cash" << "-1000" << "1000" << "1000";
        QTest::newRow("cash out, fee in cash")
            << "Cash Out" << "20" << "Cash" << "Cash" << "-1000" << "1020" << "1020";
        // The shop sends the amount less the fee: the fee stays on the account.
        QTest::newRow("cash out, fee from the account")
            << "Cash Out" << "20" << "Account" << "Cash" << "-980" << "1000" << "1000";
    }

    void oneTransfer() {
        QFETCH(QString, type);
        QFETCH(QString, fee);
        QFETCH(QString, feeVia);
        QFETCH(QString, payment);
        const qint64 walletId =
            LocalDigitalBankingService::instance().addAccount(shopWallet(QStringLiteral("EasyPaisa"), 5000));
        ShiftProvider shifts;
        shifts.init();
        QVERIFY(runTask(shifts.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(2000))));
        // A cash entry of the same shift keeps counting.
        CashTransaction entry;
        entry.type = QStringLiteral("cash_in");
        entry.amount = Money::fromWhole(50);
        entry.createdOn = QDateTime::currentDateTime();
        LocalCashTransactionService::instance().addTransaction(entry);

        PosProvider till;
        till.turnRoundoffOff(); // as the order panel has it
        PosProvider::ServiceLine line;
        line.title = type + QStringLiteral(" - EasyPaisa");
        line.transferAmount = Money::fromWhole(1000);
        line.fee = transferRupees(fee);
        line.feePaymentMethod = feeVia;
        line.paymentMode = QStringLiteral("Cash");
        line.accountId = walletId;
        line.digitalTxType = type;
        till.addServiceToCart(line);
        till.setPaymentMethod(payment);
        till.setCashReceived(till.totalPayable());
        const std::optional<Order> order = till.placeOrder(cashier);
        QVERIFY(order);
        QTRY_VERIFY(!till.isPushing());
        shifts.refreshSummary();

        QFETCH(QString, account);
        QFETCH(QString, total);
        QFETCH(QString, drawer);
        QCOMPARE(LocalDigitalBankingService::instance().getAccountById(walletId)->balance -
                     Money::fromWhole(5000),
                 transferRupees(account));
        QCOMPARE(OrderService::instance().getOrderById(*order->id)->totalAmount, transferRupees(total));
        QCOMPARE(shifts.expectedCash() - Money::fromWhole(2000) - Money::fromWhole(50), transferRupees(drawer));
        QCOMPARE(shifts.shiftSummary().totalSales, transferRupees(total));
        // Another cashier's shift open at the same time on this computer counts none of it.
        ShiftModel theirs;
        theirs.userId = cashier + 1;
        theirs.startTime = shifts.activeShift()->startTime;
        const ShiftSummary other = shifts.summaryOf(theirs);
        QCOMPARE(other.transferPayouts, Money());
        QCOMPARE(other.totalSales, Money());
    }
};

QTEST_GUILESS_MAIN(TillTransferCashTest)
#include "till_transfer_cash_test.moc"
