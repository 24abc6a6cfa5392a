#include "core/shell/app_routes.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_screen.h"
#include "support/cart_line_fields.h"
#include "support/currency_change_case.h"
#include "support/field_symbols.h"
#include "support/shown_amounts.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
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

    // A cart line's price or discount field open for typing as the currency changes writes the new
    // one before the figure, with room for all of it ("USD " is wider than "PKR "); it stays open
    // with its figure and the keys.
    void anOpenCartFieldWritesTheNewCurrency_data() {
        QTest::addColumn<bool>("price");
        QTest::addColumn<Change>("change");
        QTest::newRow("the price, a tax save") << true << Change::taxSave;
        QTest::newRow("the price, a restore") << true << Change::restore;
        QTest::newRow("the discount, a tax save") << false << Change::taxSave;
        QTest::newRow("the discount, a restore") << false << Change::restore;
    }

    void anOpenCartFieldWritesTheNewCurrency() {
        QFETCH(bool, price);
        QFETCH(Change, change);
        setUpShop();
        auto* till = qobject_cast<PosScreen*>(openInWindow(AppRoutes::pos));
        QVERIFY(till != nullptr);
        QTRY_COMPARE(till->orderList()->cartView()->model()->rowCount(), 1);
        const QPointer<QLineEdit> field = clickCartLineField(*till, 0, price);
        QVERIFY(field);
        const QString shownFigure = field->text();
        FieldSymbols symbols;
        symbols.watch(till->orderList()->cartView()->viewport(), {field->objectName()});
        QTRY_COMPARE(symbols.shown(), symbols.each(QStringLiteral("PKR")));

        symbols.forget();
        changeCurrency(change, QStringLiteral("USD"), QStringLiteral("Before Amount"));
        QTRY_COMPARE(symbols.shown(), symbols.each(QStringLiteral("USD")));
        QVERIFY(field && field->hasFocus());
        QCOMPARE(field->text(), shownFigure);
    }
};

QTEST_MAIN(AmountsFollowTheCurrencyTest)
#include "amounts_follow_the_currency_test.moc"
