/*
 * Checks the route table and the guard that decides whether a route may be opened. A route name
 * leads through the table to an optional module, and NavigationGuard::check() weighs that route
 * against two functions given to it, one telling whether somebody is signed in and one answering
 * for a single right. check() returns an empty optional when the route opens and the text of the
 * refusal otherwise, which is why the tests compare the negated has_value() with "allowed". The
 * session comes first: with nobody signed in, the permission test is not called. Each guard test
 * builds its own guard, so nothing carries over between them.
 */
#include "core/shell/app_routes.h"
#include "core/shell/navigation_guard.h"

#include <QSet>
#include <QtTest>

namespace {

// The rights of one user as a permission test: a set of "module:action" words.
NavigationGuard::PermissionTest grants(const QStringList& rights, QStringList* asked = nullptr) {
    // The rights are captured by value and stay valid after grants() returns. "asked" is captured
    // as a pointer, so the caller's list must live as long as the function is used.
    return [rights, asked](const QString& module, const QString& action) {
        if (asked) {
            // Each question is recorded before it is answered, so refused rights show up in the
            // list too.
            asked->append(module + QLatin1Char(':') + action);
        }
        // The whole word must match: "customers:edit" does not answer a question for
        // "customers:view".
        return rights.contains(module + QLatin1Char(':') + action);
    };
}

} // namespace

// The data rows spell out route names and modules as plain text instead of using the AppRoutes
// constants, so a name changed in the table fails here.
class AppRoutesTest : public QObject {
    Q_OBJECT

private slots:
    void tableHasEveryNamedRouteOnce() {
        const QList<AppRoute>& table = AppRoutes::table();
        // The row count and the count of different names are checked separately: 36 rows with only
        // 35 names would mean one name is used twice. A new route changes both numbers.
        QCOMPARE(table.size(), 36);
        QSet<QString> names;
        for (const AppRoute& route : table) {
            names.insert(route.name);
        }
        QCOMPARE(names.size(), 36);
        // The splash route has a name constant but no row in the table, so loops over table() do
        // not cover it.
        QVERIFY(!names.contains(AppRoutes::splash));
        QCOMPARE(table.first().name, QStringLiteral("/"));
        QCOMPARE(table.first().screen, QStringLiteral("LoginScreen"));
        QCOMPARE(table.last().name, QStringLiteral("/dailySalesReportScreen"));
        // Two route names may share one screen; only the names must differ. Both lookups are
        // dereferenced, so both routes must exist.
        QCOMPARE(AppRoutes::find(AppRoutes::posCategory)->screen,
                 AppRoutes::find(AppRoutes::category)->screen);
        // An unknown name gives a null pointer, which a caller must check before using the result.
        QCOMPARE(AppRoutes::find(QStringLiteral("/nowhere")), nullptr);
    }

    // Comparing sets works in both directions: a route with a module outside this list fails, and
    // so does a listed module that no route uses.
    void modulesAreThePermissionModules() {
        const QSet<QString> permissionModules{
            "dashboard", "products",  "purchases", "low_stocks",    "category", "barcode",  "sales",
            "customers", "suppliers", "employees", "cash_register", "users",    "settings", "reports"};
        QSet<QString> used;
        for (const AppRoute& route : AppRoutes::table()) {
            if (route.module) {
                used.insert(*route.module);
            }
        }
        QCOMPARE(used, permissionModules);
    }

    // An empty module stands for an empty optional. The rows also cover two names without a table
    // row, "splash" and "/nowhere".
    void moduleOfRoute_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("module"); // empty: open to anyone

        QTest::newRow("login") << "/"
                               << "";
        QTest::newRow("registration") << "/remoteRegisterScreen"
                                      << "";
        QTest::newRow("forgot password") << "/forgot-password"
                                         << "";
        QTest::newRow("verify code") << "/verify-code"
                                     << "";
        QTest::newRow("reset password") << "/reset-password"
                                        << "";
        // The till, attendance and mobile load have no module, so no right is asked for, but
        // guardNeedsASignedInUserPastTheWayIn shows that they still need a session.
        QTest::newRow("till") << "/pos-screen"
                              << "";
        QTest::newRow("attendance") << "/attendanceScreen"
                                    << "";
        QTest::newRow("mobile load") << "/mobileLoadScreen"
                                     << "";
        QTest::newRow("splash") << "splash"
                                << "";
        // moduleOf() does not tell an unknown route from one without a module: both give an empty
        // optional. Where the difference matters, find() shows it.
        QTest::newRow("unknown") << "/nowhere"
                                 << "";
        QTest::newRow("dashboard") << "/dashboard-screen"
                                   << "dashboard";
        QTest::newRow("pos category") << "/posCategoryScreen"
                                      << "category";
        QTest::newRow("category") << "/categoryScreen"
                                  << "category";
        QTest::newRow("products") << "/product-screen"
                                  << "products";
        QTest::newRow("create product") << "/createProductScreen"
                                        << "products";
        // The module is low_stocks and not products, so this list and the product screens can be
        // granted separately.
        QTest::newRow("low stocks") << "/lowStocksScreen"
                                    << "low_stocks";
        QTest::newRow("print barcode") << "/printBarcodeScreen"
                                       << "barcode";
        QTest::newRow("customers") << "/customersScreen"
                                   << "customers";
        QTest::newRow("employees") << "/employeesScreen"
                                   << "employees";
        // The form has the same module as its list. That it also needs the add right does not show
        // in moduleOf(); the guard tests below cover it.
        QTest::newRow("add employee") << "/addEmployeeScreen"
                                      << "employees";
        QTest::newRow("suppliers") << "/suppliersScreen"
                                   << "suppliers";
        QTest::newRow("purchases") << "/purchaseListScreen"
                                   << "purchases";
        QTest::newRow("users") << "/userScreen"
                               << "users";
        QTest::newRow("add user") << "/addUserScreen"
                                  << "users";
        QTest::newRow("cash register") << "/cashRegisterScreen"
                                       << "cash_register";
        QTest::newRow("sales dashboard") << "/salesDashboardScreen"
                                         << "sales";
        QTest::newRow("order history") << "/orderHistoryScreen"
                                       << "sales";
        QTest::newRow("settings") << "/settingsScreen"
                                  << "settings";
        QTest::newRow("reports hub") << "/reportsHubScreen"
                                     << "reports";
        QTest::newRow("report builder") << "/reportBuilderScreen"
                                        << "reports";
        QTest::newRow("sales report") << "/salesReportScreen"
                                      << "reports";
        QTest::newRow("inventory report") << "/inventoryReportScreen"
                                          << "reports";
        // The report belongs to reports, although the purchase list itself belongs to purchases:
        // the kind of screen decides, not the data on it.
        QTest::newRow("purchase report") << "/purchaseReportScreen"
                                         << "reports";
        QTest::newRow("invoice report") << "/invoiceReportScreen"
                                        << "reports";
        QTest::newRow("supplier report") << "/supplierReportScreen"
                                         << "reports";
        QTest::newRow("profit and loss") << "/profitLossReportScreen"
                                         << "reports";
        QTest::newRow("customers report") << "/customersReportScreen"
                                          << "reports";
        QTest::newRow("daily sales") << "/dailySalesReportScreen"
                                     << "reports";
    }

    void moduleOfRoute() {
        QFETCH(QString, route);
        QFETCH(QString, module);
        // value_or() turns the empty optional into an empty string, so routes with and without a
        // module go through one comparison.
        QCOMPARE(AppRoutes::moduleOf(route).value_or(QString()), module);
    }

    void guardAsksForTheViewRightOfTheRoutesModule_data() {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("view right opens") << QStringList{"customers:view"} << "/customersScreen" << true;
        QTest::newRow("other module's right") << QStringList{"customers:view"} << "/suppliersScreen" << false;
        // Neither edit nor add includes view: a user holding both is still refused the screen.
        QTest::newRow("edit without view")
            << QStringList{"customers:edit", "customers:add"} << "/customersScreen" << false;
        QTest::newRow("no rights") << QStringList{} << "/reportsHubScreen" << false;
        QTest::newRow("sales right opens history")
            << QStringList{"sales:view"} << "/orderHistoryScreen" << true;
        QTest::newRow("open route without rights") << QStringList{} << "/" << true;
        QTest::newRow("till without rights") << QStringList{} << "/pos-screen" << true;
        QTest::newRow("attendance without rights") << QStringList{} << "/attendanceScreen" << true;
    }

    void guardAsksForTheViewRightOfTheRoutesModule() {
        QFETCH(QStringList, rights);
        QFETCH(QString, route);
        QFETCH(bool, allowed);
        // Declared before the guard, so the list outlives the function in the guard that holds a
        // pointer to it.
        QStringList asked;
        NavigationGuard guard;
        guard.setPermissionTest(grants(rights, &asked));
        // Somebody is signed in for every row, so only the rights can lead to a refusal.
        guard.setSessionTest([] { return true; });
        const std::optional<QString> refusal = guard.check(route);
        QCOMPARE(!refusal.has_value(), allowed);
        if (refusal) {
            QCOMPARE(*refusal, QStringLiteral("You don't have permission to access this module."));
        }
        if (const std::optional<QString> module = AppRoutes::moduleOf(route)) {
            // The list must hold exactly one question, whether the answer was yes or no:
            // "/customersScreen" gives just "customers:view". Asking twice or asking for another
            // right fails here.
            QCOMPARE(asked, QStringList{*module + QStringLiteral(":view")});
        } else {
            // For a route without a module the guard must not call the permission test at all.
            QVERIFY(asked.isEmpty());
        }
    }

    void aFormThatOnlyAddsNeedsTheAddRight_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("allowed");

        // Each pair of form and list gets the same four sets of rights, eight rows in all. The
        // module is part of the row name, as in "users: view only", which keeps the names apart.
        for (const auto& [form, list, module] :
             {std::tuple<QString, QString, QString>{"/addEmployeeScreen", "/employeesScreen", "employees"},
              std::tuple<QString, QString, QString>{"/addUserScreen", "/userScreen", "users"}}) {
            QTest::addRow("%s: view only", qPrintable(module))
                << form << list << module << QStringList{module + ":view"} << false;
            QTest::addRow("%s: view and add", qPrintable(module))
                << form << list << module << QStringList{module + ":view", module + ":add"} << true;
            // The add right does not replace the view right: the form needs both.
            QTest::addRow("%s: add without view", qPrintable(module))
                << form << list << module << QStringList{module + ":add"} << false;
            // The add right must be for the form's own module; "customers:add" does not open the
            // employee or user form.
            QTest::addRow("%s: another module's add", qPrintable(module))
                << form << list << module << QStringList{module + ":view", "customers:add"} << false;
        }
    }

    void aFormThatOnlyAddsNeedsTheAddRight() {
        QFETCH(QString, form);
        QFETCH(QString, list);
        QFETCH(QString, module);
        QFETCH(QStringList, rights);
        QFETCH(bool, allowed);
        NavigationGuard guard;
        guard.setPermissionTest(grants(rights));
        guard.setSessionTest([] { return true; });
        // With "users:view" alone the form is refused while the list opens; with "users:add" alone
        // both are refused.
        QCOMPARE(!guard.check(form).has_value(), allowed);
        // The list itself needs only the view right.
        QCOMPARE(!guard.check(list).has_value(), rights.contains(module + ":view"));
    }

    // Without a permission test the guard refuses instead of letting everything through: a route
    // is refused exactly when it has a module.
    void withoutAPermissionTestOnlyOpenRoutesPass() {
        NavigationGuard guard;
        guard.setSessionTest([] { return true; });
        QVERIFY(!guard.hasPermissionTest());
        for (const AppRoute& route : AppRoutes::table()) {
            QCOMPARE(guard.check(route.name).has_value(), route.module.has_value());
        }
    }

    void guardNeedsASignedInUserPastTheWayIn_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("allowed");

        // Nobody signed in: even rights that would open the route do not.
        QTest::newRow("module route, nobody") << "/customersScreen" << false << false;
        QTest::newRow("settings, nobody") << "/settingsScreen" << false << false;
        // The till has no module, yet it is refused here, so having no module does not make a
        // route open to somebody who has not signed in.
        QTest::newRow("till, nobody") << "/pos-screen" << false << false;
        QTest::newRow("attendance, nobody") << "/attendanceScreen" << false << false;
        QTest::newRow("mobile load, nobody") << "/mobileLoadScreen" << false << false;
        QTest::newRow("login, nobody") << "/" << false << true;
        QTest::newRow("registration, nobody") << "/remoteRegisterScreen" << false << true;
        QTest::newRow("forgot password, nobody") << "/forgot-password" << false << true;
        QTest::newRow("verify code, nobody") << "/verify-code" << false << true;
        QTest::newRow("reset password, nobody") << "/reset-password" << false << true;
        // Splash opens without a session although it has no row in the table.
        QTest::newRow("splash, nobody") << "splash" << false << true;
        QTest::newRow("module route, signed in") << "/customersScreen" << true << true;
        QTest::newRow("till, signed in") << "/pos-screen" << true << true;
    }

    void guardNeedsASignedInUserPastTheWayIn() {
        QFETCH(QString, route);
        QFETCH(bool, signedIn);
        QFETCH(bool, allowed);
        QStringList asked;
        NavigationGuard guard;
        // These rights cover both module routes in the rows, so a refusal can only come from the
        // missing session.
        guard.setPermissionTest(grants({"customers:view", "settings:view"}, &asked));
        guard.setSessionTest([signedIn] { return signedIn; });
        const std::optional<QString> refusal = guard.check(route);
        QCOMPARE(!refusal.has_value(), allowed);
        if (!signedIn) {
            // Holds for the routes that open as well: without a session the guard decides before
            // it asks for any right.
            QVERIFY(asked.isEmpty());
            if (refusal) {
                // The text differs from the one for a missing right, so the user learns that
                // signing in is what is needed.
                QCOMPARE(*refusal, QStringLiteral("Session expired. Please sign in."));
            }
        }
    }

    // A guard without a session test behaves as if nobody were signed in, even though its
    // permission test says yes to everything.
    void withoutASessionTestOnlyTheWayInOpens() {
        // Only names from the table belong here, because the loop below runs over the table;
        // splash is therefore left out.
        const QSet<QString> wayIn{"/", "/remoteRegisterScreen", "/forgot-password", "/verify-code",
                                  "/reset-password"};
        NavigationGuard guard;
        guard.setPermissionTest([](const QString&, const QString&) { return true; });
        for (const AppRoute& route : AppRoutes::table()) {
            // The comparison covers both sides, so a route added to the table is expected to need
            // a session unless it is also named in the set above.
            QCOMPARE(guard.check(route.name).has_value(), !wayIn.contains(route.name));
        }
    }
};

QTEST_GUILESS_MAIN(AppRoutesTest)
#include "app_routes_test.moc"
