#include "core/network/api_client.h"
#include "core/network/connectivity_monitor.h"
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/values/money.h"
#include "desktop_screens/dashboard_screen/cash_register/cash_register_screen.h"
#include "desktop_screens/dashboard_screen/cash_register/shift_table_model.h"
#include "providers/app_providers.h"
#include "providers/shift_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/give_up_accounts.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/tea_sale.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QStringList>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Two sales of one Tea by the seller, rung up now: one of Rs 250 waiting to be sent, and one of
// Rs 100 the server refused. Tea is a product of the catalogue that the server knows. Answers the
// refused sale's local id.
qint64 storeTwoSales(qint64 seller) {
    const qint64 refused = storeRefusedRow(QStringLiteral("orders"), seller);
    const Order given = *OrderService::instance().getOrderById(refused);
    const qint64 teaServerId = given.items.constFirst().lenient().productId.value_or(0);
    const Product tea = storeShopProduct(QStringLiteral("Tea"));
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = ? WHERE id = ?"),
                     {teaServerId, *tea.id});
    Order sale = given;
    sale.id.reset();
    sale.serverId.reset();
    sale.orderNumber = QStringLiteral("ORD-KEPT");
    sale.subtotal = sale.totalAmount = sale.cashReceived = Money::fromWhole(250);
    sale.createdOn = QDateTime::currentDateTime();
    OrderService::instance().addOrder(sale);
    return refused;
}

// What the page shows under each name: a label's text by its object name (a figure of the cash
// register screen by its caption); "best sellers" stands for the badges of the home dashboard's best
// sellers, "history rows" for the number of sales the history lists, "low stock rows" for the number
// of products the low stocks list shows, "side" for what the cash register screen shows beside its
// list and "shift rows" for the shifts it lists.
QStringList shownFigures(QWidget* page, const QStringList& names) {
    QStringList shown;
    for (const QString& name : names) {
        if (name == QLatin1String("best sellers")) {
            QStringList badges;
            for (const QLabel* label : page->findChildren<QLabel*>()) {
                if (label->text().endsWith(QLatin1String(" Sold"))) {
                    badges << label->text();
                }
            }
            shown << badges.join(QLatin1Char('|'));
        } else if (name == QLatin1String("low stock rows")) {
            const auto* table = page->findChild<QTableView*>(QStringLiteral("lowStockTable"));
            shown << (table ? QString::number(table->model()->rowCount()) : QStringLiteral("<no table>"));
        } else if (name == QLatin1String("history rows")) {
            const auto* list = page->findChild<QListView*>(QStringLiteral("historyList"));
            shown << (list ? QString::number(list->model()->rowCount()) : QStringLiteral("<no list>"));
        } else if (auto* register_ = qobject_cast<CashRegisterScreen*>(page);
                   register_ && name == QLatin1String("side")) {
            shown << (register_->sideArea()->currentIndex() == CashRegisterScreen::detailPage
                          ? QStringLiteral("a shift")
                          : QStringLiteral("none chosen"));
        } else if (register_ && name == QLatin1String("shift rows")) {
            shown << QString::number(register_->model()->rowCount());
        } else if (register_) {
            const QLabel* figure = register_->figure(name);
            shown << (figure ? figure->text() : QStringLiteral("<no %1>").arg(name));
        } else {
            const auto* label = page->findChild<QLabel*>(name);
            shown << (label ? label->text() : QStringLiteral("<no %1>").arg(name));
        }
    }
    return shown;
}

// The server refused the create of this row for its content.
void refuse(const QString& table, qint64 id) {
    IdempotencyKey::renew(table, id, QStringLiteral("2026-01-02T09:00:00.000"));
    IdempotencyKey::noteRefusal(table, id, QStringLiteral("The row cannot be taken (422)"));
}

} // namespace

// Refused changes given up while a screen that counts them is open: its figures leave them at once,
// without the screen being opened again.
class GiveUpOpenScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(false); // nothing is sent meanwhile
        runTask(TokenStore::clear());
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        shell.reset();
    }

    // The owner's open shift holds a sale of Rs 250 and one of Rs 100 the server refused; the refused
    // one is given up with the screen open. Beside it, two products low on stock, one of them refused
    // by the server and given up with the low stocks list open.
    void theOpenScreensFiguresLeaveWhatWasGivenUp_data() {
        QTest::addColumn<QString>("givenUp");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("the home dashboard") << "orders" << AppRoutes::dashboard
                                            << QStringList{"todaySalesCardValue", "todayOrdersCardValue",
                                                           "monthlySalesCardValue", "best sellers"}
                                            << QStringList{"Rs 350.00", "2", "Rs 350.00", "2 Sold"}
                                            << QStringList{"Rs 250.00", "1", "Rs 250.00", "1 Sold"};
        QTest::newRow("the sales dashboard")
            << "orders" << AppRoutes::salesDashboard
            << QStringList{"weeklyEarningValue", "totalSalesCardValue"} << QStringList{"Rs 350.00", "2+"}
            << QStringList{"Rs 250.00", "1+"};
        QTest::newRow("the sales history")
            << "orders" << AppRoutes::orderHistory
            << QStringList{"historyOrdersValue", "historyTotalValue", "history rows"}
            << QStringList{"2", "Rs 350.00", "2"} << QStringList{"1", "Rs 250.00", "1"};
        QTest::newRow("the cash register's selected shift")
            << "orders" << AppRoutes::cashRegister
            << QStringList{"card:Total Sales", "card:Total Orders", "Cash Sales", "Total Cash Amount"}
            << QStringList{"Rs 350.00", "2", "Rs 350.00", "Rs 850.00"}
            << QStringList{"Rs 250.00", "1", "Rs 250.00", "Rs 750.00"};
        QTest::newRow("the cash register, its selected shift given up")
            << "shifts" << AppRoutes::cashRegister << QStringList{"side", "shift rows"}
            << QStringList{"a shift", "1"} << QStringList{"none chosen", "0"};
        QTest::newRow("the low stocks list, a product given up")
            << "products" << AppRoutes::lowStocks << QStringList{"low stock rows"} << QStringList{"2"}
            << QStringList{"1"};
    }

    void theOpenScreensFiguresLeaveWhatWasGivenUp() {
        QFETCH(QString, givenUp);
        QFETCH(QString, route);
        QFETCH(QStringList, names);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        AppProviders& providers = shell->providers();
        QVERIFY(signInToGiveUp(providers.user(), QStringLiteral("owner")));
        const qint64 owner = *providers.user().currentUser()->id;
        QVERIFY(runTask(providers.shift().startShift(owner, QStringLiteral("owner"), Money::fromWhole(500))));
        if (givenUp == QLatin1String("orders")) {
            storeTwoSales(owner);
        } else if (givenUp == QLatin1String("shifts")) {
            refuse(givenUp, *providers.shift().activeShift()->id);
        } else {
            storeShopProduct(QStringLiteral("Rice"));
            storeRefusedRow(QStringLiteral("products"));
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE products SET quantity = 2, quantityAlert = 5"));
        }
        SyncManager& manager = providers.syncManager();
        manager.refreshPendingCount();
        QTRY_COMPARE(manager.refusedChanges().size(), 1);

        QWidget* page = shell->open(route);
        QVERIFY(page != nullptr);
        QTRY_COMPARE(shownFigures(page, names), before);
        QCOMPARE(manager.giveUp(manager.refusedChanges()), 1);
        QTRY_COMPARE(shownFigures(page, names), after);
        QCOMPARE(shell->page(), page); // the same screen, not opened again
    }

    // The till's open shift follows a give-up by itself: a sale given up leaves its figures (the
    // drawer's expected cash), and a shift given up is no longer the open one.
    void theTillsOpenShiftFollowsAGiveUp_data() {
        QTest::addColumn<QString>("givenUp");
        QTest::newRow("a sale of the shift") << "orders";
        QTest::newRow("the shift itself") << "shifts";
    }

    void theTillsOpenShiftFollowsAGiveUp() {
        QFETCH(QString, givenUp);
        AppProviders& providers = shell->providers();
        QVERIFY(signInToGiveUp(providers.user(), QStringLiteral("owner")));
        const qint64 owner = *providers.user().currentUser()->id;
        ShiftProvider& shift = providers.shift();
        QVERIFY(runTask(shift.startShift(owner, QStringLiteral("owner"), Money::fromWhole(500))));
        if (givenUp == QLatin1String("orders")) {
            storeTwoSales(owner);
        } else {
            refuse(givenUp, *shift.activeShift()->id);
        }
        shift.refreshSummary();
        QVERIFY(shift.activeShift().has_value());
        QCOMPARE(shift.expectedCash(), Money::fromWhole(givenUp == QLatin1String("orders") ? 850 : 500));
        SyncManager& manager = providers.syncManager();
        manager.refreshPendingCount();
        QTRY_COMPARE(manager.refusedChanges().size(), 1);
        QCOMPARE(manager.giveUp(manager.refusedChanges()), 1);
        if (givenUp == QLatin1String("orders")) {
            QVERIFY(shift.activeShift().has_value());
            QCOMPARE(shift.expectedCash(), Money::fromWhole(750));
            QCOMPARE(shift.shiftSummary().totalOrders, 1);
        } else {
            QVERIFY(!shift.activeShift().has_value());
            QCOMPARE(shift.expectedCash(), Money());
        }
    }

private:
    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
};

QTEST_MAIN(GiveUpOpenScreenTest)
#include "give_up_open_screen_test.moc"
