#include "core/shell/app_routes.h"
#include "support/currency_change_case.h"
#include "support/shown_amounts.h"

#include <QtTest>
#include <tuple>

// A screen open while the shop's currency changes (a save of the tax and currency card, or a restore
// whose settings hold another currency) writes every amount it shows with the new currency, without
// being opened again: its figures are written again, and its lists paint the rows they show again.
class AmountsFollowTheCurrencyTest : public QObject, public CurrencyChangeCase {
    Q_OBJECT

private slots:
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void everyAmountShownFollowsTheCurrency_data() {
        QTest::addColumn<QString>("route");
        // The screen's lists that show amounts.
        QTest::addColumn<QStringList>("amountLists");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("position");
        // An amount as the screen writes it in the new currency.
        QTest::addColumn<QString>("after");
        const QStringList till{QStringLiteral("productGrid"), QStringLiteral("cartView")};
        const QStringList recentOrders{QStringLiteral("recentTransactionsTable")};
        const QList<std::tuple<const char*, QString, QStringList>> screens{
            {"the till", AppRoutes::pos, till},
            {"the products list", AppRoutes::products, {QStringLiteral("productTable")}},
            {"the home dashboard", AppRoutes::dashboard, recentOrders},
            {"the sales dashboard", AppRoutes::salesDashboard, recentOrders},
            {"the sales history", AppRoutes::orderHistory, {QStringLiteral("historyList")}},
            {"the cash register", AppRoutes::cashRegister, {}},
            {"the mobile load services", AppRoutes::mobileLoad, {QStringLiteral("simTable")}},
        };
        const QString usd = QStringLiteral("USD \\d");
        for (const auto& [name, route, amountLists] : screens) {
            QTest::addRow("%s, a tax save", name) << route << amountLists << Change::taxSave << "USD"
                                                  << "Before Amount" << usd;
            QTest::addRow("%s, a restore", name) << route << amountLists << Change::restore << "USD"
                                                 << "Before Amount" << usd;
        }
        QTest::newRow("the till, the symbol after the amount")
            << AppRoutes::pos << till << Change::taxSave << "PKR"
            << "After Amount" << QStringLiteral("\\d PKR$");
    }

    void everyAmountShownFollowsTheCurrency() {
        QFETCH(QString, route);
        QFETCH(QStringList, amountLists);
        QFETCH(Change, change);
        QFETCH(QString, currency);
        QFETCH(QString, position);
        QFETCH(QString, after);
        const QString before = QStringLiteral("PKR \\d");
        setUpShop();
        QWidget* screen = openInWindow(route);
        QVERIFY(screen != nullptr);
        ShownAmounts shown;
        QTRY_VERIFY2(shown.shows(screen, before, amountLists),
                     qPrintable(shown.texts(screen).join(QStringLiteral(" | "))));

        shown.forget();
        changeCurrency(change, currency, position);
        QTRY_VERIFY2(shown.shows(screen, after, amountLists) &&
                         !ShownAmounts::matches(shown.texts(screen), before),
                     qPrintable(shown.texts(screen).join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(AmountsFollowTheCurrencyTest)
#include "amounts_follow_the_currency_test.moc"
