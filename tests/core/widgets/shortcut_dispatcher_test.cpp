/*
 * Sends key events to a real window and checks where each one ends: at the focused control, at an
 * open dialog or at the shortcuts. The outcome is read from the number of cart lines, from the
 * calls a FakeTillParts lists and from counters in the tests. Before each test a fresh cart of
 * three lines, an installed dispatcher acting on it and a window of three controls are built, and
 * afterwards they are taken down. The Enter handler is shared static state, so a test sets its own
 * and the cleanup clears it.
 */
#include "core/shell/app_actions.h"
#include "core/localization/app_language.h"
#include "core/shell/shortcut_context_manager.h"
#include "core/shell/shortcut_dispatcher.h"
#include "core/widgets/shortcut_guide_dialog.h"
#include "desktop_screens/pos/till_shortcuts.h"
#include "providers/pos_provider.h"
#include "support/fake_till_parts.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// A control that handles F2 itself, as a focused control nearer than the shortcuts may.
class OwnF2Widget : public QWidget {
public:
    using QWidget::QWidget;
    // Tells a key that reached this control from one a shortcut took before it.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F2) {
            ++presses;
            event->accept();
            return;
        }
        // The base class ignores keys it has no use for, which lets them travel on to the parent.
        QWidget::keyPressEvent(event);
    }
};

// A dialog that leaves Enter to the shell's Enter handler, as the till's service sale dialog does: a
// plain dialog takes Enter for its default button even when it has none.
class EnterToShellDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Leaves the key marked as unhandled, and returning here keeps QDialog from looking
            // for a button to click.
            event->ignore();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

// A text field with the X11 key bindings' Ctrl+K, delete to the end of the line (the test platform's
// bindings have no Ctrl+K).
class X11LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_K)) {
            // Selects from the cursor to the end, so that the deletion takes all of it; with the
            // cursor at 0 the field ends up empty.
            end(true);
            del();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

class ShortcutDispatcherTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        qInstallMessageHandler(quietDebug);
        pos = std::make_unique<PosProvider>();
        for (int i = 0; i < 3; ++i) {
            addLine(QStringLiteral("line %1").arg(i));
        }
        // The actions fetch the cart through a lambda each time they need it, so the cart must
        // exist for as long as keys can reach the dispatcher.
        dispatcher = std::make_unique<ShortcutDispatcher>();
        // The till counts as shown: what is tested here is which keys reach the shortcuts at all.
        dispatcher->setActions(AppActions::build(
            TillShortcuts::callbacks([this] { return pos.get(); }, [] { return true; })));
        dispatcher->install();

        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        search = new QLineEdit(window.get());
        plain = new QPushButton(QStringLiteral("Pay"), window.get());
        ownF2 = new OwnF2Widget(window.get());
        ownF2->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(search);
        layout->addWidget(plain);
        layout->addWidget(ownF2);
        window->show();
        // Keyboard focus takes effect only in an active window, so the focus is set after this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        plain->setFocus();
    }

    void cleanup() {
        // A handler may hold references to locals of the test that has just ended, so it must not
        // stay set.
        ShortcutContextManager::clearEnterHandler();
        // The dispatcher goes before the cart its actions use. Deleting the window also deletes
        // the three controls, whose raw pointers are stale until the next init().
        dispatcher.reset();
        window.reset();
        pos.reset();
        qInstallMessageHandler(nullptr);
    }

    void escClearsTheCart() {
        QTest::keyClick(plain, Qt::Key_Escape);
        QCOMPARE(pos->itemCount(), 0);
    }

    void backspaceAndDeleteRemoveTheLastLine() {
        QTest::keyClick(plain, Qt::Key_Backspace);
        QTest::keyClick(plain, Qt::Key_Delete);
        QCOMPARE(pos->itemCount(), 1);
        QCOMPARE(pos->cartItems().first().product.name, QStringLiteral("line 0"));
    }

    void aFocusedTextFieldKeepsItsKeys() {
        search->setFocus();
        // Backspace turns "milk" into "mil", and Delete after Home makes it "il"; the cart keeps
        // its lines throughout.
        QTest::keyClicks(search, QStringLiteral("milk"));
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClick(search, Qt::Key_Home);
        QTest::keyClick(search, Qt::Key_Delete);
        QCOMPARE(search->text(), QStringLiteral("il"));
        QCOMPARE(pos->itemCount(), 3);
        // Keys the field does not use still reach the shortcuts.
        QTest::keyClick(search, Qt::Key_F1);
        // F1 emptied the cart although the text field still had the focus.
        QCOMPARE(pos->itemCount(), 0);
    }

    // The till's Ctrl keys are commands, also from a text field that has a binding of its own for one.
    void aFocusedTextFieldLeavesTheCtrlKeys() {
        FakeTillParts till;
        auto* field = new X11LineEdit(window.get());
        window->layout()->addWidget(field);
        field->show();
        field->setFocus();
        field->setText(QStringLiteral("milk"));
        // From here the field's own Ctrl+K would delete the whole word, so text still reading
        // "milk" at the end proves that it never ran.
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_5, Qt::ControlModifier);
        // The service number counts from 0, so Ctrl+5 gives 4.
        QCOMPARE(till.calls, (QStringList{"calculator", "shift", "service:4"}));
        QCOMPARE(field->text(), QStringLiteral("milk"));
    }

    void enterInTheSearchFieldRunsTheEnterHandler() {
        int added = 0;
        ShortcutContextManager::setEnterHandler([&added] { ++added; }, window.get());
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("8901234567890"));
        QTest::keyClick(search, Qt::Key_Return);
        // The keypad's Enter has a key code and a modifier of its own, and must run the handler
        // just as Return does.
        QTest::keyClick(search, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(added, 2);
    }

    void checkoutHasTwoKeysAndEnterIsNotOne() {
        FakeTillParts till;
        QTest::keyClick(plain, Qt::Key_F10);
        QTest::keyClick(plain, Qt::Key_Return, Qt::ControlModifier);
        // F1 alone clears the cart; with Shift it must do nothing, hence the three lines still
        // there below.
        QTest::keyClick(plain, Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(till.calls, (QStringList{"placeOrder", "placeOrder"}));
        QCOMPARE(pos->itemCount(), 3);
    }

    void serviceKeysNeedTheTillShown() {
        // This press must leave no trace: the list below holds a single "service:0", from the
        // press made once the till parts exist.
        QTest::keyClick(plain, Qt::Key_1, Qt::ControlModifier); // no till: nothing
        FakeTillParts till;
        QTest::keyClick(plain, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(plain, Qt::Key_8, Qt::ControlModifier);
        QTest::keyClick(plain, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(plain, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(plain, Qt::Key_F3);
        QTest::keyClick(plain, Qt::Key_F2);
        QCOMPARE(till.calls, (QStringList{"service:0", "service:7", "calculator", "shift", "focusSearch",
                                          "selectCustomer"}));
    }

    void aControlThatHandlesAKeyKeepsIt() {
        FakeTillParts till;
        ownF2->setFocus();
        QTest::keyClick(ownF2, Qt::Key_F2);
        QCOMPARE(ownF2->presses, 1);
        // With the focus elsewhere F2 asks for "selectCustomer", so an empty list shows that the
        // shortcut did not run as well.
        QVERIFY(till.calls.isEmpty());
    }

    void holdingBackspaceRemovesOneLinePerRepeat() {
        for (int i = 0; i < 2; ++i) {
            // The last argument marks the event as an auto-repeat, as a held key sends it. Two of
            // them take the three lines down to one.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(plain, &repeat);
        }
        QCOMPARE(pos->itemCount(), 1);
    }

    void anOpenDialogHandlesEscAndItsDefaultButtonFirst() {
        QDialog dialog(window.get());
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        int accepted = 0;
        connect(&dialog, &QDialog::accepted, this, [&accepted] { ++accepted; });
        int entered = 0;
        // Return must click the default button and not get here, so this count has to stay 0 while
        // the dialog is accepted once.
        ShortcutContextManager::setEnterHandler([&entered] { ++entered; });

        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(accepted, 1);
        QCOMPARE(entered, 0);

        // The dialog does not use F1, Delete or F10 either; while it is over the till they leave the
        // cart alone.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_F1);
        QTest::keyClick(&dialog, Qt::Key_Delete);
        QCOMPARE(pos->itemCount(), 3);
        // Esc closes the dialog; had it gone on to the shortcuts, the cart would be empty.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(pos->itemCount(), 3);
    }

    void aDialogThatLeavesEnterToTheShellReachesTheHandler() {
        EnterToShellDialog dialog(window.get());
        auto* amount = new QLineEdit(&dialog);
        int added = 0;
        ShortcutContextManager::setEnterHandler([&added] { ++added; }, &dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        amount->setFocus();
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(added, 1);
        // Still open: Return ran the handler and did not accept the dialog.
        QVERIFY(dialog.isVisible());
    }

    void uninstalledDispatcherLeavesKeysAlone() {
        // Esc normally clears the cart, so three lines left show that the key no longer reaches
        // the actions.
        dispatcher->uninstall();
        QTest::keyClick(plain, Qt::Key_Escape);
        QCOMPARE(pos->itemCount(), 3);
    }

    void guideListsEveryShortcutAndCloses() {
        Lang::setCurrent(AppLanguage::ur); // the guide is shown as written
        ShortcutGuideDialog guide(window.get());
        guide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&guide));
        QCOMPARE(guide.findChild<QLabel*>(QStringLiteral("shortcutGuideTitle"))->text(),
                 QStringLiteral("Keyboard Shortcuts"));
        const QList<QLabel*> chips = guide.findChildren<QLabel*>(QStringLiteral("shortcutKeyChip"));
        QCOMPARE(chips.size(), 18);
        QCOMPARE(chips.first()->text(), QStringLiteral("F1"));
        QCOMPARE(chips.last()->text(), QStringLiteral("Ctrl+8"));
        const QList<QLabel*> descriptions =
            guide.findChildren<QLabel*>(QStringLiteral("shortcutDescription"));
        QCOMPARE(descriptions.first()->toolTip(), QStringLiteral("New Sale"));
        // Three to a row.
        QCOMPARE(chips[0]->parentWidget()->y(), chips[2]->parentWidget()->y());
        // Chips 0 to 2 fill the first row, so chip 3 has to sit lower.
        QVERIFY(chips[3]->parentWidget()->y() > chips[0]->parentWidget()->y());
        QVERIFY(guide.width() >= 360);

        QTest::mouseClick(guide.findChild<QPushButton*>(QStringLiteral("shortcutGuideCloseButton")),
                          Qt::LeftButton);
        QVERIFY(!guide.isVisible());
        // Closing only hid the guide, so the same object is shown again to try its second close
        // button.
        guide.show();
        QTest::mouseClick(guide.findChild<QToolButton*>(QStringLiteral("shortcutGuideCloseCircle")),
                          Qt::LeftButton);
        QVERIFY(!guide.isVisible());
        QCOMPARE(pos->itemCount(), 3);
        // The language is set for the whole program, not just for this guide, so it is put back.
        Lang::setCurrent(AppLanguage::en);
    }

private:
    // Adds a service line, whose title the cart then shows as the product name.
    void addLine(const QString& title) {
        PosProvider::ServiceLine line;
        line.title = title;
        line.price = Money::fromWhole(10);
        pos->addServiceToCart(line);
    }

    // The key log lines are checked elsewhere; here they would only fill the output.
    static void quietDebug(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Drops debug messages only; warnings and errors still reach stderr.
        if (type != QtDebugMsg) {
            fprintf(stderr, "%s\n", qPrintable(message));
        }
    }

    std::unique_ptr<PosProvider> pos;
    std::unique_ptr<ShortcutDispatcher> dispatcher;
    std::unique_ptr<QWidget> window;
    // The window owns these three controls as their parent, so they are valid only between init()
    // and cleanup().
    QLineEdit* search = nullptr;
    QPushButton* plain = nullptr;
    OwnF2Widget* ownF2 = nullptr;
};

QTEST_MAIN(ShortcutDispatcherTest)
#include "shortcut_dispatcher_test.moc"
