/*
 * Clicks through the side menu and the header's panels inside a running shell, and judges the
 * outcome by the route name, the navigator's depth, the page widget and the toasts. Each test row
 * starts from a reset database, no remembered user and a new shell. Tests that need a user then
 * write users and rights and restore the session before a screen is opened, since the screens are
 * gated by those rights. Where a guard would get in the way, the screen is built from the route
 * table and put straight on the navigator.
 */
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "desktop_screens/app_screens.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/dashboard_screen/widgets/header.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QtTest>
#include <memory>

// The side menu's permission gates and finance switch, and the header's profile.
class SideMenuTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Lives for one test row: init builds it and cleanup drops it, with its providers, navigator
    // and pages.
    std::unique_ptr<ShellFixture> shell;

    // Looked up anew at each call, because opening an entry changes the page and the new page has
    // a menu of its own.
    SideMenu* menu() const { return shell->page()->findChild<SideMenu*>(); }

    // Needs the shell that init built. The owner is added first in all cases, since another role
    // is added under the owner's id and gets its rights from it. For "owner" the list of modules
    // is ignored and no rights are written. For "staff" with sales and customers, two users, two
    // allowing rows and one denying row result.
    void signIn(const QString& role, const QStringList& viewable) {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        qint64 id = owner;
        if (role != QLatin1String("owner")) {
            id = ShellFixture::addUser(role + QStringLiteral("@shop.test"), QStringLiteral("secret1"), role,
                                       owner);
            for (const QString& module : viewable) {
                ShellFixture::grant(owner, id, module, true);
            }
            // A row that denies, which is not the same as having no row: the case "staff with a
            // row that denies" rests on it.
            ShellFixture::grant(owner, id, QStringLiteral("reports"), false);
        }
        // The restore below takes no id, so the user is named through this preference first.
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
    }

private slots:
    // The two preferences are removed before the shell is built, so its providers cannot start
    // with the user or the finance switch of the row before. The finance test counts on Mobile
    // Load being hidden at first.
    void init() {
        env.resetDatabase();
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        Preferences::instance().remove(QString::fromLatin1(SettingsProvider::financeKey));
        shell = std::make_unique<ShellFixture>();
    }

    // Runs after a failed test too, so the old screens are gone before the next init resets the
    // database.
    void cleanup() { shell.reset(); }

    // The test starts on the customers screen, so customers as the expected route means that the
    // click was refused.
    void entriesFollowTheViewRights_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("viewable");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expectedRoute");

        const QStringList sales{QStringLiteral("sales")};
        QTest::newRow("owner without rows")
            << "owner" << QStringList() << "Suppliers" << AppRoutes::suppliers;
        QTest::newRow("owner, reports") << "owner" << QStringList() << "Reports" << AppRoutes::reportsHub;
        QTest::newRow("staff with sales: Sales") << "staff" << sales << "Sales" << AppRoutes::salesDashboard;
        QTest::newRow("staff with sales: Sales History")
            << "staff" << sales << "Sales History" << AppRoutes::orderHistory;
        QTest::newRow("staff without sales")
            << "staff" << QStringList() << "Sales History" << AppRoutes::customers;
        QTest::newRow("staff with a row that denies")
            << "staff" << sales << "Reports" << AppRoutes::customers;
        // An admin is held to its rows, unlike the owner: the right to users does not open
        // Settings.
        QTest::newRow("admin holds only its rows")
            << "admin" << QStringList{QStringLiteral("users")} << "Settings" << AppRoutes::customers;
        QTest::newRow("admin with products: Add Product")
            << "admin" << QStringList{QStringLiteral("products")} << "Add Product"
            << AppRoutes::createProduct;
    }

    void entriesFollowTheViewRights() {
        QFETCH(QString, role);
        QFETCH(QStringList, viewable);
        QFETCH(QString, entry);
        QFETCH(QString, expectedRoute);
        // Customers is added to the rights in each row, because the test has to reach that guarded
        // screen before it clicks anything.
        signIn(role, viewable << QStringLiteral("customers"));
        shell->open(AppRoutes::customers);
        // Opens the Products group so that Add Product can be clicked. It must raise no toast even
        // for a user without that right, as the exact comparison below allows one message at most.
        QTest::mouseClick(menu()->entry(QStringLiteral("Products")), Qt::LeftButton);
        QTest::mouseClick(menu()->entry(entry), Qt::LeftButton);
        // In a refused row this holds at once, the route being customers already; the toast is
        // what tells a refusal from a click that did nothing.
        QTRY_COMPARE(shell->routeName(), expectedRoute);
        const bool refused = expectedRoute == AppRoutes::customers;
        QCOMPARE(ShellFixture::toastMessages(),
                 refused ? QStringList{QStringLiteral("You don't have permission to access this module.")}
                         : QStringList());
        // An entry replaces the screen; pushing it on top would give a depth of 2.
        QCOMPARE(shell->navigator().depth(), 1);
    }

    void withoutAUserNoEntryOpens() {
        // The route itself is guarded: the screen is placed directly.
        shell->navigator().pushAndRemoveAll(
            AppScreens::getRoutes(shell->providers()).value(AppRoutes::customers)(nullptr));
        // The widget itself is kept for comparison, since a route name would not show that the
        // screen had been rebuilt.
        QWidget* page = shell->page();
        QTest::mouseClick(menu()->entry(QStringLiteral("Dashboard")), Qt::LeftButton);
        QCOMPARE(shell->page(), page);
        QCOMPARE(ShellFixture::toastMessages(),
                 QStringList{QStringLiteral("You don't have permission to access this module.")});
        // Not even the entries that need no right.
        QTest::mouseClick(menu()->entry(QStringLiteral("Attendance")), Qt::LeftButton);
        QCOMPARE(shell->page(), page);
        QCOMPARE(shell->navigator().depth(), 1);
        // Looks for the message among the others, as the refusal from the first click may still be
        // in the list.
        QVERIFY(ShellFixture::toastMessages().contains(QStringLiteral("Session expired. Please sign in.")));
    }

    void financeSwitchShowsMobileLoadAtOnce() {
        signIn(QStringLiteral("owner"), {});
        shell->open(AppRoutes::dashboard);
        // The same button is held across the switch, so it has to appear in place, without the
        // screen being opened again.
        QPushButton* mobileLoad = menu()->entry(QStringLiteral("Mobile Load"));
        QVERIFY(mobileLoad->isHidden());
        shell->providers().settings().setFinanceEnabled(true);
        QVERIFY(!mobileLoad->isHidden());
        QTest::mouseClick(mobileLoad, Qt::LeftButton);
        QCOMPARE(shell->routeName(), AppRoutes::mobileLoad);
        // On its own screen the entry does nothing.
        QWidget* page = shell->page();
        QTest::mouseClick(menu()->entry(QStringLiteral("Mobile Load")), Qt::LeftButton);
        QCOMPARE(shell->page(), page);
        shell->providers().settings().setFinanceEnabled(false);
        // Asked of the menu on the Mobile Load screen, so the switch is seen to work both ways and
        // on more than one page.
        QVERIFY(menu()->entry(QStringLiteral("Mobile Load"))->isHidden());
    }

    void labelHighlightsItsEntry_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("profit and loss") << AppRoutes::profitLossReport << "Reports";
        QTest::newRow("add product opens its group") << AppRoutes::createProduct << "Products";
        QTest::newRow("employees highlight nothing") << AppRoutes::employees << "";
    }

    void labelHighlightsItsEntry() {
        QFETCH(QString, route);
        QFETCH(QString, highlighted);
        signIn(QStringLiteral("owner"), {});
        shell->open(route);
        QPushButton* entry = menu()->highlightedEntry();
        // No highlighted entry and an empty expectation both become an empty string, so they
        // compare equal. For the profit and loss route the name must be "sideMenu:Reports".
        QCOMPARE(entry ? entry->objectName() : QString(),
                 highlighted.isEmpty() ? QString() : "sideMenu:" + highlighted);
        if (route == AppRoutes::createProduct) {
            // isVisible also needs each parent to be shown, so this proves that the group is
            // unfolded without a click.
            QVERIFY(menu()->entry(QStringLiteral("Add Product"))->isVisible());
        }
    }

    // Logout from the menu or the header: the login form alone, no rights left, and with a PIN set the
    // PIN alone opens nothing.
    void logoutEndsOnTheLoginForm_data() {
        QTest::addColumn<bool>("fromHeader");
        QTest::newRow("side menu") << false;
        QTest::newRow("header") << true;
    }

    void logoutEndsOnTheLoginForm() {
        QFETCH(bool, fromHeader);
        ShellFixture::setPin(QStringLiteral("1357"));
        signIn(QStringLiteral("staff"), {QStringLiteral("suppliers"), QStringLiteral("customers")});
        shell->open(AppRoutes::customers);
        // A second screen is stacked so that the depth of 1 after logout shows the whole stack was
        // cleared.
        shell->navigator().pushNamed(AppRoutes::suppliers);
        QCOMPARE(shell->navigator().depth(), 2);
        if (fromHeader) {
            Header* header = shell->page()->findChild<Header*>();
            header->openProfile();
            QTest::mouseClick(
                header->profilePanel()->findChild<QPushButton*>(QStringLiteral("profileLogout")),
                Qt::LeftButton);
        } else {
            QTest::mouseClick(menu()->entry(QStringLiteral("Logout")), Qt::LeftButton);
        }
        QTRY_COMPARE(shell->routeName(), AppRoutes::login);
        // Becomes null if the login screen is deleted while the test waits below.
        const QPointer<LoginScreen> login = qobject_cast<LoginScreen*>(shell->page());
        QVERIFY(login);
        QCOMPARE(shell->navigator().depth(), 1);
        QVERIFY(!shell->providers().user().currentUser());
        QVERIFY(shell->providers().user().permissions().isEmpty());
        // Without this wait the last check could pass before the login screen had decided whether
        // to redirect. If the screen is deleted meanwhile, the wait ends and the comparison with a
        // null pointer fails.
        QTRY_VERIFY(!login || login->redirectDecided());
        QCOMPARE(shell->page(), login.data());
    }

    // The initial is the name's first character in capitals and the badge is the whole role in
    // capitals, so "<b>zara</b>" gives "<".
    void headerProfile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("badge");
        QTest::newRow("owner") << "ayesha"
                               << "owner"
                               << "A"
                               << "OWNER";
        QTest::newRow("other role in capitals") << "bilal"
                                                << "cashier"
                                                << "B"
                                                << "CASHIER";
        // Names, addresses and roles come from the server: shown as typed, never as markup.
        QTest::newRow("markup in the name") << "<b>zara</b>"
                                            << "<i>boss</i>"
                                            << "<"
                                            << "<I>BOSS</I>";
    }

    void headerProfile() {
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(QString, initial);
        QFETCH(QString, badge);
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        // The owner row leaves two owners in the database; the preference below picks the one with
        // the row's name.
        const qint64 id = role == QLatin1String("owner")
                              ? ShellFixture::addUser(name + "@shop.test", "secret1", role)
                              : ShellFixture::addUser(name + "@shop.test", "secret1", role, owner);
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
        // Placed directly, because the other roles hold no rights here and the header is what is
        // tested, not the route's guard.
        shell->navigator().pushAndRemoveAll(
            AppScreens::getRoutes(shell->providers()).value(AppRoutes::dashboard)(nullptr));
        Header* header = shell->page()->findChild<Header*>();
        QCOMPARE(header->findChild<QPushButton*>(QStringLiteral("profileButton"))->text(), initial);
        header->openProfile();
        QCOMPARE(header->profilePanel()->findChild<QLabel*>(QStringLiteral("profileRole"))->text(), badge);
        QCOMPARE(header->profilePanel()->findChild<QLabel*>(QStringLiteral("profileEmail"))->text(),
                 name + "@shop.test");
        QCOMPARE(header->profilePanel()->findChild<QLabel*>(QStringLiteral("profileName"))->text(), name);
        for (const QLabel* label : header->profilePanel()->findChildren<QLabel*>()) {
            // text() returns the raw string however it is drawn, so the comparisons above would
            // not notice markup. A QLabel left on its default format would show "<b>zara</b>" in
            // bold.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        header->profilePanel()->hide();
    }

    // With nobody signed in the header falls back to "U", "User" and "ADMIN", and the e-mail label
    // is absent, not just empty.
    void headerWithoutAUser() {
        shell->navigator().pushAndRemoveAll(
            AppScreens::getRoutes(shell->providers()).value(AppRoutes::dashboard)(nullptr));
        Header* header = shell->page()->findChild<Header*>();
        QCOMPARE(header->findChild<QPushButton*>(QStringLiteral("profileButton"))->text(),
                 QStringLiteral("U"));
        header->openProfile();
        QCOMPARE(header->profilePanel()->findChild<QLabel*>(QStringLiteral("profileName"))->text(),
                 QStringLiteral("User"));
        QCOMPARE(header->profilePanel()->findChild<QLabel*>(QStringLiteral("profileRole"))->text(),
                 QStringLiteral("ADMIN"));
        QVERIFY(!header->profilePanel()->findChild<QLabel*>(QStringLiteral("profileEmail")));
        header->profilePanel()->hide();
    }

    void addNewTileReplacesTheScreen() {
        signIn(QStringLiteral("owner"), {});
        shell->open(AppRoutes::dashboard);
        Header* header = shell->page()->findChild<Header*>();
        header->openAddNew();
        QTest::mouseClick(header->addNewPanel()->findChild<QPushButton*>(QStringLiteral("addNew:Barcode")),
                          Qt::LeftButton);
        QTRY_COMPARE(shell->routeName(), AppRoutes::printBarcode);
        // The dashboard stood alone at depth 1, so a tile that pushed its screen would leave 2.
        QCOMPARE(shell->navigator().depth(), 1);
    }
};

// Supplies the main function and the QApplication that widgets need. The .moc is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SideMenuTest)
#include "side_menu_test.moc"
