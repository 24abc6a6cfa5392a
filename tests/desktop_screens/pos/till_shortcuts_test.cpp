/*
 * Checks the till's keyboard shortcuts at two levels. The earlier tests call the functions from
 * TillShortcuts::callbacks directly, with lambdas answering for the cart holder and for whether
 * the till is shown; the later ones send real key clicks to a page opened in a ShellFixture. Cart
 * keys are judged by the item count, keys for the till's parts by the calls FakeTillParts records,
 * and Enter by a counter in the handler given to ShortcutContextManager. That handler and the Qt
 * message handler outlive a test, so cleanup has to undo both.
 */
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/shell/shortcut_context_manager.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/pos/till_shortcuts.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/user_provider.h"
#include "support/fake_till_parts.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

void fillCart(PosProvider& pos, int lines) {
    for (int i = 0; i < lines; ++i) {
        PosProvider::ServiceLine line;
        line.title = QStringLiteral("line %1").arg(i);
        line.price = Money::fromWhole(10);
        pos.addServiceToCart(line);
    }
}

// Every key of the till, as the keyboard sends it.
struct TillKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
// Ctrl+1 and Ctrl+8 are the two ends of the service keys; the callbacks of the ones between are
// run in tillKeysReachTheShownParts.
const TillKey everyTillKey[] = {
    {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_F1, Qt::NoModifier},     {Qt::Key_Backspace, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_F2, Qt::NoModifier},     {Qt::Key_F3, Qt::NoModifier},
    {Qt::Key_F10, Qt::NoModifier},    {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Return, Qt::ControlModifier},
    {Qt::Key_K, Qt::ControlModifier}, {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_1, Qt::ControlModifier},
    {Qt::Key_8, Qt::ControlModifier},
};

} // namespace

class TillShortcutsTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Lives from init to cleanup. The reference cart() returns comes from its providers, so it
    // must not be kept beyond the test.
    std::unique_ptr<ShellFixture> shell;

    PosProvider& cart() const { return shell->providers().pos(); }

    // Signs in without the login form: the new user's id is stored as the current user first, then
    // the local session is restored.
    void signInOwner() {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), owner);
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
    }

    // The key log lines are checked elsewhere; in the window tests they would only fill the output.
    void quietenKeyLog() { testHandler = qInstallMessageHandler(quietDebug); }
    // Drops debug messages and passes the others on, so warnings still reach the handler that was
    // there before. It is static because Qt takes a plain function pointer. The null check covers
    // a message that arrives after the install but before testHandler is assigned.
    static void quietDebug(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && testHandler) {
            testHandler(type, context, message);
        }
    }
    // Holds the handler that quietDebug replaced; non-null also tells cleanup that there is
    // something to put back.
    static inline QtMessageHandler testHandler = nullptr;

private slots:
    void init() {
        env.resetDatabase();
        // Preferences are shared by the whole process, so a user remembered by the previous test
        // is removed before the new shell is built.
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::pinUserKey));
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() {
        // Installing a null handler would bring back Qt's default one in place of Qt Test's, so
        // tests that never called quietenKeyLog are left alone.
        if (testHandler) {
            qInstallMessageHandler(testHandler);
            testHandler = nullptr;
        }
        // The handlers set here capture a local counter by reference, which is gone once the test
        // function returns.
        ShortcutContextManager::clearEnterHandler();
        shell.reset();
    }

    void cartKeysActOnlyWhileTheTillIsShown() {
        PosProvider pos;
        bool shown = false;
        const ShortcutCallbacks till =
            TillShortcuts::callbacks([&pos] { return &pos; }, [&shown] { return shown; });
        // With shown false, four cart keys leave all 3 lines. The flag is captured by reference,
        // so the same callbacks come alive when it turns true below.
        fillCart(pos, 3);
        till.clearCart();
        till.newSale();
        till.removeLastItem();
        till.deleteItem();
        QCOMPARE(pos.itemCount(), 3);

        shown = true;
        till.removeLastItem();
        QCOMPARE(pos.itemCount(), 2);
        QCOMPARE(pos.cartItems().last().product.name, QStringLiteral("line 1"));
        till.deleteItem(); // the last line too, never a selected one
        QCOMPARE(pos.itemCount(), 1);
        QCOMPARE(pos.cartItems().first().product.name, QStringLiteral("line 0"));
        till.deleteItem();
        // Watches only from here, with the cart already empty, so the signals of the three
        // removals above are not counted.
        QSignalSpy changed(&pos, &PosProvider::changed);
        till.removeLastItem(); // empty cart: nothing, nobody told
        till.deleteItem();
        QCOMPARE(changed.count(), 0);

        // Filled again before each key, so clearCart and newSale must each empty a cart by
        // themselves.
        fillCart(pos, 2);
        till.clearCart();
        QCOMPARE(pos.itemCount(), 0);
        fillCart(pos, 2);
        till.newSale();
        QCOMPARE(pos.itemCount(), 0);
    }

    void cartKeysReadTheHolderWhenPressed() {
        std::unique_ptr<PosProvider> pos;
        // Built while pos is still null. Had the pointer been read now instead of at each press,
        // the last removal would find no cart and the count would stay 2, not 1.
        const ShortcutCallbacks till =
            TillShortcuts::callbacks([&pos] { return pos.get(); }, [] { return true; });
        till.clearCart(); // no holder yet: nothing
        till.removeLastItem();
        pos = std::make_unique<PosProvider>();
        fillCart(*pos, 2);
        till.removeLastItem();
        QCOMPARE(pos->itemCount(), 1);
    }

    void tillKeysReachTheShownParts_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("call");
        // The row name is only a label: "key" picks the callback by name, and "call" is the entry
        // FakeTillParts should record. No key is pressed in this test.
        QTest::newRow("F2") << "selectCustomer"
                            << "selectCustomer";
        QTest::newRow("F3") << "search"
                            << "focusSearch";
        QTest::newRow("F10") << "checkout"
                             << "placeOrder";
        QTest::newRow("Ctrl+K") << "openCalculator"
                                << "calculator";
        QTest::newRow("Ctrl+S") << "startShift"
                                << "shift";
        // Services are numbered from 0, so Ctrl+1 gives service:0 and Ctrl+8 gives service:7.
        QTest::newRow("Ctrl+1") << "easyLoad"
                                << "service:0";
        QTest::newRow("Ctrl+2") << "packageLoad"
                                << "service:1";
        QTest::newRow("Ctrl+3") << "digitalCashIn"
                                << "service:2";
        QTest::newRow("Ctrl+4") << "digitalCashOut"
                                << "service:3";
        QTest::newRow("Ctrl+5") << "bagService"
                                << "service:4";
        QTest::newRow("Ctrl+6") << "deliveryService"
                                << "service:5";
        QTest::newRow("Ctrl+7") << "installationService"
                                << "service:6";
        QTest::newRow("Ctrl+8") << "repairService"
                                << "service:7";
    }

    void tillKeysReachTheShownParts() {
        QFETCH(QString, key);
        QFETCH(QString, call);
        bool shown = true;
        const ShortcutCallbacks till =
            TillShortcuts::callbacks([] { return nullptr; }, [&shown] { return shown; });
        const QHash<QString, std::function<void()>> byName{{"selectCustomer", till.selectCustomer},
                                                           {"search", till.search},
                                                           {"checkout", till.checkout},
                                                           {"openCalculator", till.openCalculator},
                                                           {"startShift", till.startShift},
                                                           {"easyLoad", till.easyLoad},
                                                           {"packageLoad", till.packageLoad},
                                                           {"digitalCashIn", till.digitalCashIn},
                                                           {"digitalCashOut", till.digitalCashOut},
                                                           {"bagService", till.bagService},
                                                           {"deliveryService", till.deliveryService},
                                                           {"installationService", till.installationService},
                                                           {"repairService", till.repairService}};
        const std::function<void()> callback = byName.value(key);
        // QHash::value returns an empty function for an unknown name, so a mistyped row fails here
        // rather than throwing when called.
        QVERIFY(callback);
        const bool logsWhenAbsent = key == QLatin1String("selectCustomer");

        {
            // The scope matters: the parts exist only inside this block, so the call after it
            // finds none.
            FakeTillParts parts;
            callback();
            QCOMPARE(parts.calls, QStringList{call});

            // Another page in front of the till: its parts are not reached (F2 says so in the log).
            shown = false;
            if (logsWhenAbsent) {
                // Also an expectation: Qt Test fails the row if this message does not come. It
                // must be set before the call that logs.
                QTest::ignoreMessage(QtDebugMsg, "POS screen not mounted");
            }
            callback();
            // Still the single entry from the first call, so the second added nothing.
            QCOMPARE(parts.calls, QStringList{call});
            // Shown again, so that in the last call only the missing parts can stop the key.
            shown = true;
        }
        // The till is gone: the key does nothing.
        if (logsWhenAbsent) {
            QTest::ignoreMessage(QtDebugMsg, "POS screen not mounted");
        }
        callback();
        QCOMPARE(PosShortcutTargets::orderList(), nullptr);
    }

    void enterRunsTheHandlerOnlyOnTheTill() {
        bool shown = false;
        const ShortcutCallbacks till =
            TillShortcuts::callbacks([] { return nullptr; }, [&shown] { return shown; });
        int entered = 0;
        // Set before both presses, so only the shown flag decides between 0 and 1.
        ShortcutContextManager::setEnterHandler([&entered] { ++entered; });
        till.confirm();
        QCOMPARE(entered, 0);
        shown = true;
        till.confirm();
        QCOMPARE(entered, 1);
    }

    // The keys pressed in the window, on the page that is shown.
    void tillKeysDoNothingAwayFromTheTill_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("login") << "login";
        QTest::newRow("PIN lock on the way to the till") << "pinLock";
        QTest::newRow("management screen") << "dashboard";
    }

    void tillKeysDoNothingAwayFromTheTill() {
        QFETCH(QString, page);
        if (page == QLatin1String("login")) {
            shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
        } else if (page == QLatin1String("pinLock")) {
            signInOwner();
            ShellFixture::setPin(QStringLiteral("0407"));
            shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
            runTask(
                PinLockScreen::route(shell->page(), SignInHolders::of(shell->providers()), AppRoutes::pos));
            // Makes sure the lock really is the page in front; otherwise the keys would be tested
            // on the login form.
            QVERIFY(qobject_cast<PinLockScreen*>(shell->page()));
        } else {
            signInOwner();
            QVERIFY(shell->open(AppRoutes::dashboard));
        }
        quietenKeyLog();
        // Filled through the provider, since an empty cart could not show that a key had cleared
        // or shortened it.
        fillCart(cart(), 3);
        // Even a till part still registered (its page on its way out) is not reached.
        FakeTillParts parts;
        int entered = 0;
        ShortcutContextManager::setEnterHandler([&entered] { ++entered; });

        // The page is asked for again at each press, so a key always goes to whichever page is
        // shown at that moment.
        for (const TillKey& press : everyTillKey) {
            QTest::keyClick(shell->page(), press.key, press.modifiers);
        }
        QCOMPARE(cart().itemCount(), 3);
        QCOMPARE(parts.calls, QStringList());
        QCOMPARE(entered, 0);
    }

    void tillKeysActOnTheTill() {
        signInOwner();
        QWidget* till = shell->open(AppRoutes::pos);
        QVERIFY(till);
        quietenKeyLog();
        fillCart(cart(), 3);
        FakeTillParts parts;
        int entered = 0;
        ShortcutContextManager::setEnterHandler([&entered] { ++entered; });

        // Backspace and Delete each take one line, 3 to 2 to 1, which leaves a line for Escape to
        // clear further down.
        QTest::keyClick(till, Qt::Key_Backspace);
        QCOMPARE(cart().itemCount(), 2);
        QTest::keyClick(till, Qt::Key_Delete);
        QCOMPARE(cart().itemCount(), 1);
        QTest::keyClick(till, Qt::Key_F10);
        QTest::keyClick(till, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(till, Qt::Key_F3);
        // The list is compared whole and in the order pressed, so it also shows that Backspace and
        // Delete reached none of the parts.
        QCOMPARE(parts.calls, (QStringList{"placeOrder", "service:0", "focusSearch"}));
        QTest::keyClick(till, Qt::Key_Return);
        QCOMPARE(entered, 1);
        QTest::keyClick(till, Qt::Key_Escape);
        QCOMPARE(cart().itemCount(), 0);
        // Escape has just emptied the cart; without new lines F1 would pass even if it did
        // nothing.
        fillCart(cart(), 2);
        QTest::keyClick(till, Qt::Key_F1);
        QCOMPARE(cart().itemCount(), 0);
    }
};

QTEST_MAIN(TillShortcutsTest)
#include "till_shortcuts_test.moc"
