#include "core/shell/app_routes.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_screen.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QPushButton>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Keys as the window system hands them over when the cashier (or a scanner) is quicker than the
// till: each goes to the window that held the keyboard when it was typed, here the till's, and none
// waits for what the key before it opens. Words are named keys ("F10", "Return", "Escape"); any
// other word is typed letter by letter.
void typeAhead(QWindow* window, const QString& keys) {
    static const QHash<QString, Qt::Key> named{{QStringLiteral("F3"), Qt::Key_F3},
                                               {QStringLiteral("F10"), Qt::Key_F10},
                                               {QStringLiteral("Return"), Qt::Key_Return},
                                               {QStringLiteral("Escape"), Qt::Key_Escape}};
    for (const QString& word : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (named.contains(word)) {
            QTest::keyClick(window, named.value(word));
            continue;
        }
        for (const QChar letter : word) {
            QTest::keyClick(window, letter.toLatin1());
        }
    }
}

} // namespace

// The till worked from the keyboard faster than its dialogs come up: what is typed right after the
// key or click that opens a dialog belongs to that dialog, and reaches it.
class TillTypedAheadTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;

    PosProvider& till() const { return shell->providers().pos(); }

    // The till in a window that has the keyboard, its products read and a shift open.
    PosScreen* openTill() {
        storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"), 50);
        auto* screen = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        if (screen == nullptr) {
            return nullptr;
        }
        shell->root().show();
        if (!QTest::qWaitForWindowActive(&shell->root()) ||
            !QTest::qWaitFor([this] { return !till().isLoading() && till().filteredCount() > 0; })) {
            return nullptr;
        }
        const qint64 userId = *shell->providers().user().currentUser()->id;
        if (!runTask(shell->providers().shift().startShift(userId, QStringLiteral("Owner"), Money()))) {
            return nullptr;
        }
        return screen;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(false);
        shell = std::make_unique<ShellFixture>();
        signInOwner(*shell);
    }

    void cleanup() { shell.reset(); }

    // Whole cash sales typed as one burst: the product's name and Enter, the pay key, the cash and
    // Enter (and Esc for the receipt before the next sale). The cash calculator takes the amount and
    // Enter, and the receipt its Esc, although neither had come up when they were typed: every sale is
    // stored and the cart is empty.
    void salesTypedAsOneBurst_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("cash"); // received by each sale, as stored
        QTest::newRow("one sale") << "F3 tea Return F10 500 Return" << QStringList{"500"};
        QTest::newRow("two of a product") << "F3 tea Return Return F10 240 Return" << QStringList{"240"};
        QTest::newRow("two sales, the receipt closed between")
            << "F3 tea Return F10 500 Return Escape F3 tea Return F10 200 Return" << QStringList{"500", "200"};
    }

    void salesTypedAsOneBurst() {
        QFETCH(QString, keys);
        QFETCH(QStringList, cash);
        PosScreen* screen = openTill();
        QVERIFY(screen);

        typeAhead(shell->root().windowHandle(), keys);

        QList<Order> orders = OrderService::instance().getAllOrders();
        std::sort(orders.begin(), orders.end(), [](const Order& a, const Order& b) { return *a.id < *b.id; });
        QCOMPARE(orders.size(), cash.size());
        for (qsizetype i = 0; i < cash.size(); ++i) {
            QCOMPARE(orders.at(i).cashReceived, *Money::parse(cash.at(i)));
        }
        QCOMPARE(till().itemCount(), 0);
        const CashCalculatorDialog* calculator = screen->window()->findChild<CashCalculatorDialog*>();
        QVERIFY(calculator == nullptr || !calculator->isVisible());
    }

    // Cash In / Out clicked, the other type maybe chosen with a click, and the amount typed at once
    // with Enter: the entry is stored with that type and amount, and the dialog closes.
    void aCashEntryTypedAtOnce_data() {
        QTest::addColumn<bool>("cashOut");
        QTest::addColumn<QString>("type");
        QTest::newRow("cash in") << false << "cash_in";
        QTest::newRow("cash out chosen first") << true << "cash_out";
    }

    void aCashEntryTypedAtOnce() {
        QFETCH(bool, cashOut);
        QFETCH(QString, type);
        PosScreen* screen = openTill();
        QVERIFY(screen);

        QTest::mouseClick(screen->header()->cashButton(), Qt::LeftButton);
        if (cashOut) {
            auto* dialog = screen->window()->findChild<CashTransactionDialog*>();
            QVERIFY(dialog);
            QTest::mouseClick(dialog->cashOutButton(), Qt::LeftButton);
        }
        typeAhead(shell->root().windowHandle(), QStringLiteral("250 Return"));

        QTRY_COMPARE(LocalCashTransactionService::instance().getAll().size(), 1);
        const CashTransaction entry = LocalCashTransactionService::instance().getAll().first();
        QCOMPARE(entry.type, type);
        QCOMPARE(entry.amount, Money::fromWhole(250));
        QTRY_VERIFY(!screen->window()->findChild<CashTransactionDialog*>());
    }
};

QTEST_MAIN(TillTypedAheadTest)
#include "till_typed_ahead_test.moc"
