/*
 * Follows a key press through the shortcut code: AppShortcuts turns a key combination into an
 * AppIntent, and AppActions::build() turns a set of callbacks into a map from intent to action,
 * where an action logs a line and runs its callback. The other tests cover state shared by the
 * whole process: the till part held by PosShortcutTargets and the single Enter handler in
 * ShortcutContextManager. Whatever a test leaves there would reach the next one, so each
 * registration has to be undone. Expected log lines are announced with ignoreMessage() before the
 * call that writes them, and a line that never comes fails the test.
 */
#include "core/shell/app_actions.h"
#include "core/shell/app_shortcuts.h"
#include "core/shell/pos_shortcut_targets.h"
#include "core/shell/shortcut_context_manager.h"
#include "support/fake_till_parts.h"

#include <QtTest>

// Lets QVariant hold an AppIntent, which addColumn and QFETCH need for the typed column below. The
// macro must stand outside any namespace.
Q_DECLARE_METATYPE(AppIntent)

namespace {

// Marks "no shortcut" in the integer columns. Intents are numbered from 0 up, so -1 cannot be
// mistaken for one.
const int noIntent = -1;

} // namespace

class AppShortcutsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failure. The
    // handlers capture local variables by reference, so one left registered would refer to
    // variables that are gone.
    void cleanup() { ShortcutContextManager::clearEnterHandler(); }

    void tableBindsNineteenCombinationsToEighteenIntents() {
        const QList<ShortcutBinding> bindings = AppShortcuts::getShortcuts();
        // Checkout is the intent with two combinations, F10 and Ctrl+Enter, so 19 bindings leave
        // 18 different intents.
        QCOMPARE(bindings.size(), 19);
        QSet<int> intents;
        for (const ShortcutBinding& binding : bindings) {
            intents.insert(static_cast<int>(binding.intent));
        }
        QCOMPARE(intents.size(), AppShortcuts::intentCount);
    }

    // Keys, modifiers and intents are kept as plain integers, so that one column can hold either
    // an intent or noIntent.
    void keyGivesIntent_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("intent");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const auto intent = [](AppIntent value) {
            return static_cast<int>(value);
        };
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << intent(AppIntent::clearCart);
        QTest::newRow("F1") << int(Qt::Key_F1) << none << intent(AppIntent::newSale);
        QTest::newRow("F2") << int(Qt::Key_F2) << none << intent(AppIntent::selectCustomer);
        QTest::newRow("F3") << int(Qt::Key_F3) << none << intent(AppIntent::search);
        QTest::newRow("F10") << int(Qt::Key_F10) << none << intent(AppIntent::checkout);
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << intent(AppIntent::confirm);
        // The keypad's Enter is a different key code from Return and comes with KeypadModifier
        // set. Both differences must be ignored for it to act like the main Enter key, with and
        // without Ctrl.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << intent(AppIntent::confirm);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << intent(AppIntent::checkout);
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << int(ctrl | Qt::KeypadModifier) << intent(AppIntent::checkout);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << intent(AppIntent::removeLastItem);
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << intent(AppIntent::deleteItem);
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << intent(AppIntent::openCalculator);
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << intent(AppIntent::startShift);
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << intent(AppIntent::easyLoad);
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << ctrl << intent(AppIntent::packageLoad);
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << ctrl << intent(AppIntent::digitalCashIn);
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << ctrl << intent(AppIntent::digitalCashOut);
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << ctrl << intent(AppIntent::bagService);
        QTest::newRow("Ctrl+6") << int(Qt::Key_6) << ctrl << intent(AppIntent::deliveryService);
        QTest::newRow("Ctrl+7") << int(Qt::Key_7) << ctrl << intent(AppIntent::installationService);
        QTest::newRow("Ctrl+8") << int(Qt::Key_8) << ctrl << intent(AppIntent::repairService);
        // From here on the rows expect no intent. Modifiers must match exactly: an extra Shift or
        // Ctrl turns F1 into an unbound combination instead of being ignored.
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << noIntent;
        QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << ctrl << noIntent;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << noIntent;
        // Ctrl+Enter is checkout, but adding Shift must not still trigger it.
        QTest::newRow("Ctrl+Shift+Enter") << int(Qt::Key_Return) << int(ctrl | Qt::ShiftModifier) << noIntent;
        // A digit has an intent only together with Ctrl, so typing a number does not start a
        // service.
        QTest::newRow("plain 1") << int(Qt::Key_1) << none << noIntent;
        QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << noIntent;
        QTest::newRow("Ctrl+Shift+1") << int(Qt::Key_1) << int(ctrl | Qt::ShiftModifier) << noIntent;
        // The digits stop at 8; this row checks the first one past the end.
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << ctrl << noIntent;
        QTest::newRow("K alone") << int(Qt::Key_K) << none << noIntent;
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << noIntent;
        QTest::newRow("F4") << int(Qt::Key_F4) << none << noIntent;
    }

    void keyGivesIntent() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, intent);
        const std::optional<AppIntent> found = AppShortcuts::intentFor(
            QKeyCombination(Qt::KeyboardModifiers(modifiers), static_cast<Qt::Key>(key)));
        // An empty optional becomes noIntent, so bound and unbound keys go through the same
        // comparison.
        QCOMPARE(found ? static_cast<int>(*found) : noIntent, intent);
    }

    void eachActionLogsItsKeyThenRunsItsCallback_data() {
        QTest::addColumn<AppIntent>("intent");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("esc") << AppIntent::clearCart << "[ESC] → Clear All Items";
        QTest::newRow("f1") << AppIntent::newSale << "[F1] → New Sale";
        QTest::newRow("f2") << AppIntent::selectCustomer << "[F2] → Select Customer";
        QTest::newRow("f3") << AppIntent::search << "[F3] → Focus Search";
        // Both keys are named in one line because the action is called without arguments and
        // cannot tell which of them was pressed.
        QTest::newRow("checkout") << AppIntent::checkout << "[F10 / Ctrl+Enter] → Checkout";
        QTest::newRow("enter") << AppIntent::confirm << "[Enter] → Confirm / Add Item";
        QTest::newRow("backspace") << AppIntent::removeLastItem << "[Backspace] → Remove Last Item";
        QTest::newRow("delete") << AppIntent::deleteItem << "[Delete] → Remove Selected Item";
        QTest::newRow("ctrl+k") << AppIntent::openCalculator << "[Ctrl+K] → Open Calculator";
        QTest::newRow("ctrl+s") << AppIntent::startShift << "[Ctrl+S] → Start Shift";
        QTest::newRow("ctrl+1") << AppIntent::easyLoad << "[Ctrl+1] → Easy Load";
        QTest::newRow("ctrl+2") << AppIntent::packageLoad << "[Ctrl+2] → Package Load";
        QTest::newRow("ctrl+3") << AppIntent::digitalCashIn << "[Ctrl+3] → Digital Cash In";
        QTest::newRow("ctrl+4") << AppIntent::digitalCashOut << "[Ctrl+4] → Digital Cash Out";
        QTest::newRow("ctrl+5") << AppIntent::bagService << "[Ctrl+5] → Bag Service";
        QTest::newRow("ctrl+6") << AppIntent::deliveryService << "[Ctrl+6] → Delivery Service";
        QTest::newRow("ctrl+7") << AppIntent::installationService
                                << "[Ctrl+7] → Installation Service";
        QTest::newRow("ctrl+8") << AppIntent::repairService << "[Ctrl+8] → Repair Service";
    }

    void eachActionLogsItsKeyThenRunsItsCallback() {
        QFETCH(AppIntent, intent);
        QFETCH(QString, logLine);
        QList<AppIntent> ran;
        ShortcutCallbacks callbacks;
        // The position in this array must equal the number of the intent, since the loop below
        // casts the index to AppIntent. Checkout stands at index 1, so its callback records the
        // intent numbered 1. If the enum is reordered or extended, this list has to follow.
        std::function<void()>* byIntent[] = {&callbacks.newSale,
                                             &callbacks.checkout,
                                             &callbacks.confirm,
                                             &callbacks.deleteItem,
                                             &callbacks.removeLastItem,
                                             &callbacks.selectCustomer,
                                             &callbacks.clearCart,
                                             &callbacks.openCalculator,
                                             &callbacks.startShift,
                                             &callbacks.search,
                                             &callbacks.easyLoad,
                                             &callbacks.packageLoad,
                                             &callbacks.digitalCashIn,
                                             &callbacks.digitalCashOut,
                                             &callbacks.bagService,
                                             &callbacks.deliveryService,
                                             &callbacks.installationService,
                                             &callbacks.repairService};
        // Each callback keeps its own copy of i; a reference would refer to a loop variable that
        // no longer exists when the action runs. "ran" is shared by reference so that all
        // callbacks write to one list.
        for (int i = 0; i < AppShortcuts::intentCount; ++i) {
            *byIntent[i] = [&ran, i] {
                ran.append(static_cast<AppIntent>(i));
            };
        }
        const AppActionMap actions = AppActions::build(callbacks);
        // Every intent needs an entry: the lookup with at() below throws for one that is missing.
        QCOMPARE(static_cast<int>(actions.size()), AppShortcuts::intentCount);
        QCOMPARE(actions.begin()->first, AppIntent::newSale);

        // Must come before the action runs, because the message is matched at the moment it is
        // logged.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(logLine));
        actions.at(intent)();
        // One entry with the right value shows that the action ran its own callback, ran it once
        // and ran no other.
        QCOMPARE(ran, QList<AppIntent>{intent});
    }

    void anActionWithoutCallbackOnlyLogs() {
        // The callbacks are empty std::function objects, and calling one of those throws, so an
        // action has to test its callback before running it.
        const AppActionMap actions = AppActions::build(ShortcutCallbacks{});
        QTest::ignoreMessage(QtDebugMsg, "[F3] → Focus Search");
        actions.at(AppIntent::search)();
    }

    void aPartThatDetachesIsNotReachedAndCannotDetachAnother() {
        FakeTillParts first;
        FakeTillParts second; // the newest registration holds the slots
        // The second part has taken over the slot, so detaching the first must change nothing.
        // Without that check, an old screen closing late would cut off the new one.
        PosShortcutTargets::detachScreen(&first);
        // The cast gives both sides the same pointer type, which QCOMPARE requires.
        QCOMPARE(PosShortcutTargets::screen(), static_cast<PosScreenTarget*>(&second));
        // Now the part that holds the slot detaches, and the slot becomes null; it does not go
        // back to the first part.
        PosShortcutTargets::detachScreen(&second);
        QCOMPARE(PosShortcutTargets::screen(), nullptr);
    }

    void enterRunsTheOneRegisteredHandler() {
        // With no handler set, Enter is only logged and nothing is called.
        QTest::ignoreMessage(QtDebugMsg, "No Enter handler registered");
        ShortcutContextManager::triggerEnter();

        QStringList ran;
        ShortcutContextManager::setEnterHandler([&ran] { ran << QStringLiteral("till"); });
        ShortcutContextManager::triggerEnter();
        // Setting a handler replaces the one before; they are not stacked. The next Enter
        // therefore adds "dialog" and not a second "till".
        ShortcutContextManager::setEnterHandler([&ran] { ran << QStringLiteral("dialog"); });
        ShortcutContextManager::triggerEnter();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ran, (QStringList{"till", "dialog"}));

        // The dialog closes: no handler until the till registers again.
        ShortcutContextManager::clearEnterHandler();
        QVERIFY(!ShortcutContextManager::hasEnterHandler());
        QTest::ignoreMessage(QtDebugMsg, "No Enter handler registered");
        ShortcutContextManager::triggerEnter();
        // Still two entries: after clearing, Enter reaches neither the dialog's handler nor the
        // till's earlier one.
        QCOMPARE(ran.size(), 2);
    }

    void enterHandlerGoesWithItsOwner() {
        int ran = 0;
        // Held by a unique_ptr so that the owner can be destroyed in the middle of the test.
        auto owner = std::make_unique<QObject>();
        ShortcutContextManager::setEnterHandler([&ran] { ++ran; }, owner.get());
        ShortcutContextManager::triggerEnter();
        // Destroying the owner must remove the handler without a call to clearEnterHandler(), so a
        // closed window cannot be reached by Enter.
        owner.reset();
        QVERIFY(!ShortcutContextManager::hasEnterHandler());
        QTest::ignoreMessage(QtDebugMsg, "No Enter handler registered");
        ShortcutContextManager::triggerEnter();
        QCOMPARE(ran, 1);
    }

    void aHandlerMayReplaceItselfWhileRunning() {
        QStringList ran;
        // The handler still uses its captured "ran" after it has registered its successor, so
        // triggerEnter() must keep the running function alive until it returns, even though it is
        // no longer the registered one.
        ShortcutContextManager::setEnterHandler([&ran] {
            ShortcutContextManager::setEnterHandler([&ran] { ran << QStringLiteral("second"); });
            ran << QStringLiteral("first");
        });
        ShortcutContextManager::triggerEnter();
        ShortcutContextManager::triggerEnter();
        // The new handler waits for the next Enter: the first call adds only "first", the second
        // only "second".
        QCOMPARE(ran, (QStringList{"first", "second"}));
    }

    void guideListsEighteenKeysWithoutEsc() {
        const QList<ShortcutGuideEntry> entries = AppShortcuts::guideEntries();
        QCOMPARE(entries.size(), 18);
        QCOMPARE(entries.first().keyLabel, QStringLiteral("F1"));
        QCOMPARE(entries.first().description, QStringLiteral("New Sale"));
        QCOMPARE(entries.last().keyLabel, QStringLiteral("Ctrl+8"));
        // The guide has its own wording: Ctrl+8 is "Repair" here but "Repair Service" in the log
        // line, so the two texts are checked separately.
        QCOMPARE(entries.last().description, QStringLiteral("Repair"));
        for (const ShortcutGuideEntry& entry : entries) {
            QVERIFY(!entry.keyLabel.contains(QLatin1String("Esc")));
        }
    }
};

// Key codes and modifiers are plain QtCore values here, so the tests run without a window system.
QTEST_GUILESS_MAIN(AppShortcutsTest)
#include "app_shortcuts_test.moc"
