/*
 * Tests the shift dialog from its widgets down to the stored shift, offline except for the last
 * test, which runs against a local development server. Each test starts with an emptied database,
 * a new shell and no toasts; it signs a user in, starts a shift through the provider or the start
 * form, and then works the dialog. Outcomes are read from the labels, the last toast and the rows
 * of the local services. The dialog deletes itself when closed, so the shared pointer to it is
 * guarded and has to be checked once a close may have happened.
 */
#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/badge_button.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/status_chip.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_screen.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/language_rows.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/shift_sales.h"
#include "support/shop_wallet.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Searches the label's style sheet for the theme colour's name and does not look at painted
// pixels. Success is tried first, so a sheet with both colours would count as green; "plain" means
// that neither was found.
QString colourOf(const QLabel* label) {
    return label->styleSheet().contains(AppTheme::success().name())  ? QStringLiteral("green")
           : label->styleSheet().contains(AppTheme::danger().name()) ? QStringLiteral("red")
                                                                     : QStringLiteral("plain");
}

} // namespace

// The shift dialog: the start form, the running shift with its figures and count, and the close
// behind a confirmation that neither Enter nor a silent server can get wrong.
class CashRegisterDialogTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // One monitor serves the whole class: initTestCase installs it as the global instance, and the
    // tests keep this pointer to switch the connection on and off.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Built anew in init and dropped in cleanup, so no provider carries a user or a shift into the
    // next test. The helpers below dereference it and work only between those two.
    std::unique_ptr<ShellFixture> shell;
    // Turns null by itself when the dialog is deleted, whether by its own close or together with
    // its parent, so cleanup can delete it without knowing which way a test ended.
    QPointer<CashRegisterDialog> dialog;

    ShiftProvider& shifts() const { return shell->providers().shift(); }
    // Dereferences both the current user and its id, so a user must be signed in before this is
    // called.
    qint64 userId() const { return *shell->providers().user().currentUser()->id; }

    // Shows the dialog with open(), which returns at once where exec() would block, so the test
    // can go on to type and click. The root window is the parent and would delete a dialog left
    // open.
    CashRegisterDialog* openRegister() {
        dialog = new CashRegisterDialog(shifts(), shell->providers().user(), &shell->root());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }

    // A shift of 1000 with one cash sale of 450 and one card sale of 300: the drawer should hold 1450.
    void runningShift() {
        // A failed check in here returns from this helper only: the calling test is marked as
        // failed but still runs on.
        QVERIFY(runTask(shifts().startShift(userId(), QStringLiteral("owner"), Money::fromWhole(1000))));
        sellInShift(userId(), 450, QStringLiteral("Cash"));
        sellInShift(userId(), 300, QStringLiteral("Card"));
    }

    // "Close Shift", and the question it asks.
    MessageDialog* askToClose() {
        // Null tells the caller that no question is on the screen, which is how a refused count is
        // recognised. The visibility check leaves out a box that is hidden but not yet deleted.
        // The search follows the click directly, so the box has to open without blocking.
        QTest::mouseClick(dialog->closeShiftButton(), Qt::LeftButton);
        auto* confirm = dialog->window()->findChild<MessageDialog*>(QStringLiteral("closeShiftConfirm"));
        return confirm != nullptr && confirm->isVisible() ? confirm : nullptr;
    }

    static QPushButton* confirmButton(MessageDialog* confirm, const char* name) {
        return confirm->findChild<QPushButton*>(QString::fromLatin1(name));
    }

private slots:
    // Runs once, before the first init, so the fake is already in place when the first shell is
    // built.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        // The database is emptied and the connection cut before the shell is built, so the shell
        // starts with no rows of an earlier test and offline.
        env.resetDatabase();
        monitor->setConnected(false);
        AppNotifier::reset();
        Lang::setCurrent(AppLanguage::en);
        shell = std::make_unique<ShellFixture>();
        OrderService::instance().init();
        shell->root().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell->root()));
    }

    // Runs after a failed check too. The dialog goes first because it was built on the shell's
    // providers. A push still under way then gets up to 20 seconds to end, since it belongs to the
    // shift provider that goes with the shell. The token is cleared so that an account from one
    // test is not used in the next.
    void cleanup() {
        Lang::setCurrent(AppLanguage::en);
        delete dialog.data();
        QTRY_VERIFY_WITH_TIMEOUT(!shifts().isPushing(), 20000);
        shell.reset();
        runTask(TokenStore::clear());
        AppNotifier::reset();
    }

    // What "Start Shift" does with the opening cash typed; a start turns the open dialog to the
    // running shift, with empty fields.
    void startTheShift_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("toastType");
        QTest::addColumn<QString>("cashInHand"); // empty: no shift started

        const int warning = int(AppNotifType::warning);
        const int error = int(AppNotifType::error);
        const int success = int(AppNotifType::success);
        // The amount is a good one, so the error can only come from the missing user.
        QTest::newRow("nobody signed in") << false << "100"
                                          << "User not found" << error << "";
        QTest::newRow("nothing typed") << true << ""
                                       << "Please enter cash in hand amount" << warning << "";
        // Blanks are not treated as an empty field here: they get "Invalid amount" and not the
        // request to enter something. The count at closing differs, where blanks mean not counted.
        QTest::newRow("blanks only") << true << "   "
                                     << "Invalid amount" << warning << "";
        QTest::newRow("letters") << true << "abc"
                                 << "Invalid amount" << warning << "";
        QTest::newRow("grouped digits") << true << "1,000"
                                        << "Invalid amount" << warning << "";
        // The words are those for unreadable text but the type is an error: "-5" can be read as an
        // amount and is refused for its value.
        QTest::newRow("negative") << true << "-5"
                                  << "Invalid amount" << error << "";
        // Zero is a valid opening amount, so an empty drawer must not be mistaken for a missing
        // entry.
        QTest::newRow("empty drawer") << true << "0"
                                      << "Shift started successfully!" << success << "Rs 0.00";
        QTest::newRow("some cash") << true << "1500.50"
                                   << "Shift started successfully!" << success << "Rs 1500.50";
    }

    void startTheShift() {
        QFETCH(bool, signedIn);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        QFETCH(int, toastType);
        QFETCH(QString, cashInHand);
        if (signedIn) {
            signInOwner(*shell);
        }
        openRegister();
        QVERIFY(!dialog->showsRunningShift());
        QCOMPARE(dialog->userLabel()->text(),
                 signedIn ? QStringLiteral("owner (Owner)") : QStringLiteral("Unknown (-)"));
        QVERIFY(dialog->openingCashField()->text().isEmpty());
        QCOMPARE(dialog->openingCashField()->placeholderText(), QStringLiteral("Enter opening cash amount"));

        QTest::keyClicks(dialog->openingCashField(), typed);
        QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
        // The start may finish after the click has returned, so the toast is waited for. Once it
        // is there, the rest must already be settled and is checked without waiting.
        QTRY_VERIFY(lastToast().has_value());
        QCOMPARE(lastToast()->message, toast);
        QCOMPARE(int(lastToast()->type), toastType);
        QVERIFY(dialog && dialog->isVisible());
        // A button left disabled after a refusal would block a second try. The check also holds
        // after a start, because a hidden button can still be enabled.
        QVERIFY(dialog->startButton()->isEnabled());

        const QList<ShiftModel> stored = LocalShiftService::instance().getAllShifts();
        // A refusal must leave no trace in the store and must keep the typed text, so that the
        // user can correct it.
        if (cashInHand.isEmpty()) {
            QVERIFY(stored.isEmpty());
            QVERIFY(!dialog->showsRunningShift());
            QCOMPARE(dialog->openingCashField()->text(), typed);
            return;
        }
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().isSynced, 0); // offline: only here
        QVERIFY(dialog->showsRunningShift());
        QVERIFY(!dialog->startButton()->isVisible());
        QCOMPARE(dialog->statusLabel()->text(), QStringLiteral("ACTIVE"));
        QCOMPARE(colourOf(dialog->statusLabel()), QStringLiteral("green"));
        // The expected text is made from the stored start time and not from the clock, so a minute
        // passing during the test does no harm. The fixed English locale keeps the month and AM/PM
        // independent of the machine's settings.
        QCOMPARE(dialog->startTimeLabel()->text(),
                 QLocale(QLocale::English)
                     .toString(stored.first().startTime, QStringLiteral("dd MMM yyyy, hh:mm AP")));
        QCOMPARE(dialog->cashInHandLabel()->text(), cashInHand);
        QCOMPARE(dialog->totalOrdersLabel()->text(), QStringLiteral("0"));
        // With no sales yet the total is just the opening cash, for example 1500.50 + 0.
        QCOMPARE(dialog->totalCashLabel()->text(), cashInHand);
        QVERIFY(dialog->countedCashField()->text().isEmpty());
        QCOMPARE(dialog->countedCashField()->placeholderText(),
                 QStringLiteral("Count the drawer (optional)"));
        QVERIFY(!dialog->varianceRow()->isVisible());
    }

    // The role word as the dialog names it: the three roles written exactly so, "-" for any other.
    void userAndRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("shown");
        QTest::newRow("owner") << "owner"
                               << "Owner";
        QTest::newRow("admin") << "admin"
                               << "Admin";
        QTest::newRow("staff") << "staff"
                               << "Staff";
        // The role is compared with its exact case, so "Owner" is not the known word "owner" and
        // falls back to the dash.
        QTest::newRow("capitalised") << "Owner"
                                     << "-";
    }

    void userAndRole() {
        QFETCH(QString, role);
        QFETCH(QString, shown);
        // The account is made with the row's role before it signs in, so the dialog finds the role
        // already set when it opens.
        const qint64 id =
            ShellFixture::addUser(QStringLiteral("sara@shop.test"), QStringLiteral("secret1"), role);
        QVERIFY(shell->signInAs(id));
        openRegister();
        QCOMPARE(dialog->userLabel()->text(), QStringLiteral("sara (") + shown + QLatin1Char(')'));
        QCOMPARE(dialog->roleLabel()->text(), shown);
    }

    // The running shift shows the figures of the moment it opens; later sales appear on "Refresh".
    // Other users' sales and card sales stay out of the cash.
    void runningFiguresAndRefresh() {
        signInOwner(*shell);
        runningShift();
        // Only the id has to differ from the signed-in user's. If this sale were counted, the
        // orders would read 3 and the cash sales Rs 1449.00.
        sellInShift(userId() + 1, 999, QStringLiteral("Cash")); // another cashier's
        openRegister();
        QVERIFY(dialog->showsRunningShift());
        QCOMPARE(dialog->cashInHandLabel()->text(), QStringLiteral("Rs 1000.00"));
        QCOMPARE(dialog->totalOrdersLabel()->text(), QStringLiteral("2"));
        QCOMPARE(dialog->cashSalesLabel()->text(), QStringLiteral("Rs 450.00"));
        QCOMPARE(dialog->totalSalesLabel()->text(), QStringLiteral("Rs 750.00"));
        QCOMPARE(dialog->totalCashLabel()->text(), QStringLiteral("Rs 1450.00"));
        // The figure shown must also agree with the provider's own sum, so that the dialog and the
        // provider cannot drift apart.
        QCOMPARE(dialog->totalCashLabel()->text(),
                 QStringLiteral("Rs ") + shifts().expectedCash().toString());

        sellInShift(userId(), 50, QStringLiteral("Cash"));
        QCOMPARE(dialog->totalOrdersLabel()->text(), QStringLiteral("2"));
        // After the refresh there are three orders, 450 + 50 = 500 in cash sales, and 1000 + 500 =
        // 1500 in the drawer.
        QTest::mouseClick(dialog->refreshButton(), Qt::LeftButton);
        QCOMPARE(dialog->totalOrdersLabel()->text(), QStringLiteral("3"));
        QCOMPARE(dialog->cashSalesLabel()->text(), QStringLiteral("Rs 500.00"));
        QCOMPARE(dialog->totalCashLabel()->text(), QStringLiteral("Rs 1500.00"));
        QVERIFY(dialog->countedCashField()->text().isEmpty()); // never filled in for the cashier
    }

    // The rows add up to "Total Cash Amount": the cash handed out for "Cash In" transfers has its own
    // row. Only this cashier's cash entries and transfers count; another's overlapping shift keeps its own.
    void rowsAddUpToTheTotal() {
        signInOwner(*shell);
        runningShift();
        // Taken after the shift has started, so the entries and transfers below all carry a time
        // later than its start.
        const QDateTime now = QDateTime::currentDateTime();
        // Writes a drawer entry straight to the local service, with no provider or dialog told
        // about it; the dialog opened later has to find it in the store. The amounts pass through
        // a double, and 75.5 is exact in binary.
        const auto drawer = [now](qint64 user, const char* type, double amount) {
            CashTransaction entry;
            entry.type = QString::fromLatin1(type);
            entry.amount = Money::fromDouble(amount);
            entry.createdOn = now;
            entry.userId = user;
            LocalCashTransactionService::instance().addTransaction(entry);
        };
        drawer(userId(), "cash_in", 200);
        drawer(userId(), "cash_out", 75.5);
        // Counted by mistake, this entry would turn the cash-out row into Rs 575.50.
        drawer(userId() + 1, "cash_out", 500);
        LocalDigitalBankingService::instance().init();
        DigitalTransaction payout;
        // The transfer has to name an existing account, so the wallet is stored first and the id
        // it gets is used here.
        payout.accountId =
            LocalDigitalBankingService::instance().addAccount(shopWallet(QStringLiteral("EasyPaisa"), 5000));
        payout.type = QStringLiteral("Cash In");
        payout.amount = Money::fromWhole(1000);
        payout.totalAmount = Money::fromWhole(1000);
        payout.createdOn = now;
        payout.userId = userId();
        LocalDigitalBankingService::instance().processTransaction(payout);
        // The same transfer goes in again with only the user changed. If it counted, the payouts
        // row would read Rs 2000.00 and the total would fall below zero.
        payout.userId = userId() + 1;
        LocalDigitalBankingService::instance().processTransaction(payout);

        openRegister();
        QCOMPARE(dialog->cashInLabel()->text(), QStringLiteral("Rs 200.00"));
        QCOMPARE(dialog->cashOutLabel()->text(), QStringLiteral("Rs 75.50"));
        QCOMPARE(dialog->transferPayoutsLabel()->text(), QStringLiteral("Rs 1000.00"));
        // 1000 + 450 + 200 − 75.50 − 1000
        QCOMPARE(dialog->totalCashLabel()->text(), QStringLiteral("Rs 574.50"));
        QCOMPARE(dialog->totalCashLabel()->text(), QStringLiteral("Rs ") + shifts().expectedCash().toString());
    }

    // The running shift as it opens, in either language: its state and the count's hint; then the
    // variance of the count against the cash the drawer should hold (1450).
    void variance_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption"); // empty: no variance line
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("colour");
        for (const bool urdu : {false, true}) {
            const char* language = urdu ? "Urdu" : "English";
            QTest::addRow("nothing counted, %s", language) << urdu << ""
                                                           << ""
                                                           << ""
                                                           << "";
            // Unreadable text hides the line. Taken as zero, it would show a shortfall of the
            // whole 1450.
            QTest::addRow("letters, %s", language) << urdu << "abc"
                                                   << ""
                                                   << ""
                                                   << "";
            // A variance of zero belongs to the "over" side: it has that caption and is green.
            QTest::addRow("exact, %s", language) << urdu << "1450"
                                                 << "Variance (over)"
                                                 << "Rs 0.00"
                                                 << "green";
            // 1425 − 1450 = −25, and the minus sign is kept in the amount although the caption
            // already says short.
            QTest::addRow("short, %s", language) << urdu << "1425"
                                                 << "Variance (short)"
                                                 << "Rs -25.00"
                                                 << "red";
            // The blanks around the figure are dropped, and 1460.5 − 1450 = 10.50.
            QTest::addRow("over, with blanks, %s", language) << urdu << " 1460.5 "
                                                             << "Variance (over)"
                                                             << "Rs 10.50"
                                                             << "green";
        }
    }

    void variance() {
        QFETCH(bool, urdu);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(QString, amount);
        QFETCH(QString, colour);
        signInOwner(*shell);
        runningShift();
        // Set before the dialog is built, so its texts are made in this language from the start.
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        openRegister();
        QCOMPARE(dialog->statusLabel()->text(), inLanguage(urdu, QStringLiteral("ACTIVE")));
        QCOMPARE(dialog->countedCashField()->placeholderText(),
                 inLanguage(urdu, QStringLiteral("Count the drawer (optional)")));
        QTest::keyClicks(dialog->countedCashField(), typed);
        QCOMPARE(dialog->varianceRow()->isVisible(), !caption.isEmpty());
        if (!caption.isEmpty()) {
            // Only the caption is translated; the amount is compared as it stands in both
            // languages.
            QCOMPARE(dialog->varianceCaption()->text(), inLanguage(urdu, caption));
            QCOMPARE(dialog->varianceAmount()->text(), amount);
            QCOMPARE(colourOf(dialog->varianceAmount()), colour);
        }
        // Cleared again: the line goes.
        dialog->countedCashField()->clear();
        QVERIFY(!dialog->varianceRow()->isVisible());
    }

    // "Close Shift", confirmed, closes with the count, or as not counted when the count is empty. A
    // count that is not an amount is refused before the question, as the opening cash is (a
    // warning), and so is one the shift holder refuses (an error: a negative count, a label's
    // figure): the shift stays open, and the dialog with the count to mend. Each case in both
    // languages.
    void closeTheShift_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("closingCash"); // "refused", "not counted" or the amount stored
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("refusal"); // and its figures, "|" apart
        const QString invalid = QStringLiteral("Invalid amount");
        // The sentence and the figures for %1 and %2 are kept in one string because only the
        // sentence is translated. None of the three parts may contain a "|".
        const QString notTaken = QStringLiteral("%1 is not taken: the till takes amounts below %2|Rs "
                                                "8961234953000.00|Rs 10000000.00");
        for (const bool urdu : {false, true}) {
            const char* language = urdu ? "Urdu" : "English";
            QTest::addRow("nothing counted, %s", language) << urdu << ""
                                                           << "not counted" << true << "";
            // Blanks are trimmed to nothing and count as no entry, so the shift can be closed
            // without a count.
            QTest::addRow("blanks only, %s", language) << urdu << "  "
                                                       << "not counted" << true << "";
            QTest::addRow("letters, %s", language) << urdu << "abc"
                                                   << "refused" << false << invalid;
            QTest::addRow("grouped with a comma, %s", language) << urdu << "1,500"
                                                                << "refused" << false << invalid;
            // Only blanks at the ends are forgiven. One between the digits makes the text
            // unreadable, while " 1500 " below is taken as 1500.
            QTest::addRow("grouped with a blank, %s", language) << urdu << "1 500"
                                                                << "refused" << false << invalid;
            QTest::addRow("with the currency, %s", language) << urdu << "Rs 1500"
                                                             << "refused" << false << invalid;
            QTest::addRow("a count, %s", language) << urdu << "1440.25"
                                                   << "1440.25" << true << "";
            QTest::addRow("a count with blanks, %s", language) << urdu << " 1500 "
                                                               << "1500" << true << "";
            // A counted zero differs from no count: the stored closing cash must be an amount of 0
            // and not empty.
            QTest::addRow("an empty drawer, %s", language) << urdu << "0"
                                                           << "0" << true << "";
            QTest::addRow("negative, %s", language) << urdu << "-1"
                                                    << "refused" << false << invalid;
            // Thirteen digits, as a scan into the field would leave them, do form a readable
            // amount, so it takes the upper limit to stop them.
            QTest::addRow("a label, %s", language) << urdu << "8961234953000"
                                                   << "refused" << false << notTaken;
            // The limit of 10000000.00 is itself not allowed, so this is the largest amount with
            // two decimals that passes.
            QTest::addRow("the most a till takes, %s", language) << urdu << "9999999.99"
                                                                 << "9999999.99" << true << "";
        }
    }

    void closeTheShift() {
        QFETCH(bool, urdu);
        QFETCH(QString, typed);
        QFETCH(QString, closingCash);
        QFETCH(bool, asked);
        QFETCH(QString, refusal);
        signInOwner(*shell);
        runningShift();
        // Read before the close, because afterwards there is no active shift to take the id from
        // and the stored row has to be found by it.
        const qint64 id = *shifts().activeShift()->id;
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        openRegister();
        QTest::keyClicks(dialog->countedCashField(), typed);
        MessageDialog* confirm = askToClose();
        QCOMPARE(confirm != nullptr, asked);
        if (confirm) {
            QCOMPARE(confirm->windowTitle(), inLanguage(urdu, QStringLiteral("Close Shift?")));
            // The texts of all labels in the box are gathered, so the check does not depend on
            // which label carries the question.
            QStringList texts;
            for (const QLabel* label : confirm->findChildren<QLabel*>()) {
                texts << label->text();
            }
            QVERIFY(texts.contains(
                inLanguage(urdu, QStringLiteral("Are you sure you want to close this shift?"))));
            QCOMPARE(confirmButton(confirm, "cancelCloseShift")->text(),
                     inLanguage(urdu, QStringLiteral("Cancel")));
            QCOMPARE(confirmButton(confirm, "confirmCloseShift")->text(),
                     inLanguage(urdu, QStringLiteral("Close Shift")));
            QTest::mouseClick(confirmButton(confirm, "confirmCloseShift"), Qt::LeftButton);
        }

        // There is no wait between the click and this read: the close must be in the local store
        // by the time the click has been handled.
        const ShiftModel stored = *LocalShiftService::instance().getShiftById(id);
        if (closingCash == QLatin1String("refused")) {
            QVERIFY(lastToast().has_value());
            // For the label row this gives the sentence and two figures, which fill %1 and then
            // %2. "Invalid amount" has no "|", so the list of figures is empty and the loop leaves
            // the translated words as they are.
            const QStringList words = refusal.split(QLatin1Char('|'));
            QString said = inLanguage(urdu, words.first());
            for (const QString& figure : words.mid(1)) {
                said = said.arg(figure);
            }
            QCOMPARE(lastToast()->message, said);
            // Unreadable is the dialog's own word; the holder's refusal is an error.
            QCOMPARE(lastToast()->type,
                     Money::parse(typed.trimmed()) ? AppNotifType::error : AppNotifType::warning);
            QVERIFY(dialog && dialog->isVisible());
            QVERIFY(dialog->showsRunningShift());
            QCOMPARE(dialog->countedCashField()->text(), typed);
            QVERIFY(shifts().activeShift());
            QCOMPARE(stored.status, QStringLiteral("active"));
            return;
        }
        // Deletion on close happens later, through the event loop, so the dialog may be gone
        // already or only hidden; both count as closed.
        QVERIFY(dialog.isNull() || !dialog->isVisible());
        QCOMPARE(lastToast()->message, inLanguage(urdu, QStringLiteral("Shift closed successfully!")));
        QCOMPARE(lastToast()->type, AppNotifType::success);
        QVERIFY(!shifts().activeShift());
        QCOMPARE(stored.status, QStringLiteral("closed"));
        // "not counted" is no amount, so parsing it gives an empty value and the stored count must
        // be empty as well. "0" gives an amount of zero, which is not the same.
        QCOMPARE(stored.closingCash, Money::parse(closingCash));
        QCOMPARE(stored.totalOrders, 2);
        // 450 in cash + 300 by card: total sales include the card sale, though it brings nothing
        // into the drawer.
        QCOMPARE(stored.totalSales, Money::fromWhole(750));
        QCOMPARE(stored.isSynced, 0);
    }

    // Anything but "Close Shift" in the question leaves the shift running and the dialog open.
    void answeringNoKeepsTheShift_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        // A cashier's habitual Return must not confirm the close, so the box may not treat "Close
        // Shift" as the answer to that key.
        QTest::newRow("Enter") << "enter";
        QTest::newRow("window closed") << "close";
    }

    void answeringNoKeepsTheShift() {
        QFETCH(QString, answer);
        signInOwner(*shell);
        runningShift();
        openRegister();
        QTest::keyClicks(dialog->countedCashField(), QStringLiteral("1400"));
        // Guarded because the box may delete itself once it is answered, and it is looked at again
        // after that.
        QPointer<MessageDialog> confirm = askToClose();
        QVERIFY(confirm);
        if (answer == QLatin1String("cancel")) {
            QTest::mouseClick(confirmButton(confirm, "cancelCloseShift"), Qt::LeftButton);
        } else if (answer == QLatin1String("escape")) {
            QTest::keyClick(confirm, Qt::Key_Escape);
        } else if (answer == QLatin1String("enter")) {
            QTest::keyClick(confirm, Qt::Key_Return);
        } else {
            confirm->close();
        }
        QTRY_VERIFY(confirm.isNull() || !confirm->isVisible());
        // Lets the event loop run a little longer, so that a close queued by the answer would have
        // happened before the shift is checked.
        QTest::qWait(20);
        QVERIFY(shifts().activeShift());
        QCOMPARE(LocalShiftService::instance().getAllShifts().first().status, QStringLiteral("active"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->countedCashField()->text(), QStringLiteral("1400"));
        // No toast at all: the answer has neither closed the shift nor been reported as a failure.
        QVERIFY(!lastToast().has_value());
    }

    // Over the till (Ctrl+S): Enter starts the shift from the opening cash, and after that no Enter,
    // wherever the focus is, closes it or even asks to.
    void enterNeverClosesTheShift() {
        signInOwner(*shell);
        auto* till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        // The shortcut is sent only once the header has started, and the dialog it brings up is
        // then waited for as well.
        QTRY_VERIFY(till->header()->hasStarted());
        QTest::keyClick(till, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(till->window()->findChild<CashRegisterDialog*>());
        dialog = till->window()->findChild<CashRegisterDialog*>();
        QVERIFY(dialog->isVisible());

        // focusWidget() names the widget that holds the focus inside the dialog even when its
        // window is not the active one, which hasFocus() would require.
        QCOMPARE(dialog->focusWidget(), dialog->openingCashField());
        QTest::keyClicks(dialog->openingCashField(), QStringLiteral("500"));
        QTest::keyClick(dialog->openingCashField(), Qt::Key_Return);
        QTRY_VERIFY(shifts().activeShift());
        QVERIFY(dialog->showsRunningShift());
        QCOMPARE(till->header()->shiftChip()->text(), QStringLiteral("Shift Active"));

        // Whether Enter, pressed on the widget, brought up the question.
        const auto enterAsks = [this](QWidget* target) {
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            return dialog->window()->findChild<MessageDialog*>() != nullptr;
        };
        // The start moves the focus from the opening cash to the count, so a second Return pressed
        // in haste lands in this field.
        QCOMPARE(dialog->focusWidget(), dialog->countedCashField());
        QTest::keyClicks(dialog->countedCashField(), QStringLiteral("480"));
        QVERIFY(!enterAsks(dialog->countedCashField()));
        // Push buttons in a QDialog are auto-default unless this is turned off, and Return then
        // clicks the one with the focus. So Return is tried with the focus on each of the two.
        for (QPushButton* button : {dialog->closeShiftButton(), dialog->refreshButton()}) {
            button->setFocus();
            QCOMPARE(dialog->focusWidget(), button);
            QVERIFY(!enterAsks(button));
        }
        // Sent to the dialog itself, the keys would press its default button if it had one that
        // asks.
        QVERIFY(!enterAsks(dialog));
        QVERIFY(dialog->isVisible());
        QVERIFY(shifts().activeShift());
        // Still a single row: the Returns have not started a second shift either.
        QCOMPARE(LocalShiftService::instance().getAllShifts().size(), 1);
        QCOMPARE(LocalShiftService::instance().getAllShifts().first().status, QStringLiteral("active"));
    }

    // The start form over the till after it has taken what a cashier and a scanner leave there (codes
    // scanned into it, a product's code and a figure typed slowly and left, a paste, clears by Ctrl+A
    // and Backspace, Start Shift pressed with nothing typed, Tab onto Start Shift and back): "1000"
    // typed and Enter start the shift with 1000, or the dialog says why not.
    void enterStartsTheShiftAfterWhatCameBefore_data() {
        QTest::addColumn<QString>("history"); // steps: scan:CODE, tabScan:CODE, slow:TEXT, paste:TEXT,
                                              // clear, Tab, Backtab, clickStart, clickField
        QTest::addColumn<QString>("said");    // empty: the shift starts with 1000
        const QString label = QStringLiteral("8961234953000");
        QTest::newRow("a fresh dialog") << ""
                                        << "";
        // Each scan ends with Return, the key that starts a shift, so the digits of a label must
        // not become the opening cash.
        QTest::newRow("13-digit scans") << "scan:" + label + " scan:8964001234567"
                                        << "";
        // Here the scan ends by moving the focus on, and yet the field must be empty and have the
        // focus again before the figure is typed.
        QTest::newRow("a scan ended by Tab") << "tabScan:" + label << "";
        // Typed slowly, the digits are an ordinary figure and stay in the field, so the row has to
        // clear them itself.
        QTest::newRow("a 7-digit label and a SKU typed slowly and left, then cleared")
            << "slow:1234565 clear slow:250100 clear"
            << "";
        QTest::newRow("a label pasted, then cleared") << "paste:" + label + " clear"
                                                      << "";
        // The click on the button gets a refusal and may take the focus away; the second click
        // brings it back to the field.
        QTest::newRow("Start Shift pressed with nothing typed") << "clickStart clickField"
                                                                << "";
        QTest::newRow("a figure, Tab onto Start Shift and back, cleared") << "slow:250 Tab Backtab clear"
                                                                          << "";
        // The steps run one after another in the same dialog, to show that nothing left over from
        // one of them spoils a later one.
        QTest::newRow("all of these in one dialog")
            << "scan:" + label + " scan:8964001234567 slow:1234565 slow:250100 clear paste:" + label +
                   " clear clickStart clickField slow:250 Tab Backtab clear tabScan:" + label
            << "";
        // This row does not clear the field, so the figure is added to what is there: "RICE-1" and
        // "1000" give "RICE-11000", which is no amount.
        QTest::newRow("letters left in the field") << "slow:RICE-1"
                                                   << "Invalid amount";
    }

    void enterStartsTheShiftAfterWhatCameBefore() {
        QFETCH(QString, history);
        QFETCH(QString, said);
        signInOwner(*shell);
        // Makes most of the codes in the table known to the shop: 8961234953000 is Biscuit's
        // label, 1234565 is Tea's and 250100 is Rice's own code. 8964001234567 belongs to none of
        // the three.
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Biscuit")).id, QStringLiteral("8961234953000"));
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Tea")).id, QStringLiteral("1234565"));
        storeShopProduct(QStringLiteral("Rice"), QStringLiteral("General"), 10, QStringLiteral("250100"));
        auto* till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        // The focus checks below use hasFocus(), which is true only in the active window, so being
        // exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&shell->root()));
        QTRY_VERIFY(till->header()->hasStarted());
        // All three products must be loaded before the dialog opens, so that the codes typed later
        // meet a till that knows them.
        QTRY_COMPARE(shell->providers().pos().products().size(), 3);
        clickInWindow(till->header()->shiftButton());
        dialog = till->window()->findChild<CashRegisterDialog*>();
        QVERIFY(dialog);
        QLineEdit* field = dialog->openingCashField();
        QTRY_VERIFY(field->hasFocus());
        TimedKeys keys(till->window());

        for (const QString& step : history.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A long pause before each step keeps its keys apart from those of the step before, so
            // that two steps are not taken for one run of keys.
            keys.wait(2000);
            // "scan:8961234953000" splits into "scan" and the code; a step without a colon gives
            // an empty text. Steps are parted by blanks, so their text cannot contain one.
            const QString what = step.section(QLatin1Char(':'), 0, 0);
            const QString text = step.section(QLatin1Char(':'), 1);
            if (what == QLatin1String("scan") || what == QLatin1String("tabScan")) {
                // The same quick run of keys serves both kinds of scan; only the closing key
                // differs, Return or Tab.
                keys.scan(text, TimedKeys::scannerGap,
                          what == QLatin1String("scan") ? Qt::Key_Return : Qt::Key_Tab);
            } else if (what == QLatin1String("slow")) {
                keys.type(text, 200);
            } else if (what == QLatin1String("paste")) {
                // The text reaches the field in one change through Ctrl+V, with no key press for
                // each digit, so the timing of keys cannot show where it came from.
                QGuiApplication::clipboard()->setText(text);
                keys.press(Qt::Key_V, TimedKeys::personGap, Qt::ControlModifier);
            } else if (what == QLatin1String("clear")) {
                keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);
                keys.press(Qt::Key_Backspace, TimedKeys::personGap);
            } else if (what == QLatin1String("Backtab")) {
                // Qt reports Shift+Tab as a key of its own together with the Shift modifier, so
                // both are given.
                keys.press(Qt::Key_Backtab, TimedKeys::personGap, Qt::ShiftModifier);
            } else if (what == QLatin1String("Tab")) {
                keys.press(Qt::Key_Tab, TimedKeys::personGap);
            } else {
                // This branch is for clickStart and clickField, but any unknown word in a row
                // would click the field too. The cast gives both sides of the choice one pointer
                // type.
                clickInWindow(what == QLatin1String("clickStart")
                                  ? static_cast<QWidget*>(dialog->startButton())
                                  : field);
            }
        }
        // The history alone must not have started a shift, and the focus must be back in the
        // field, or the figure typed next would go elsewhere.
        QVERIFY(!shifts().activeShift());
        QVERIFY(field->hasFocus());
        // Drops the toasts of the history, such as the request for an amount after clickStart, so
        // that the lists compared below hold only what the last Return brought.
        AppNotifier::reset();
        keys.wait(2000);

        keys.type(QStringLiteral("1000 Return"), 200);

        if (said.isEmpty()) {
            QTRY_VERIFY(shifts().activeShift());
            // Any digits left over from the history would show here as a different amount, for
            // example 2501000 after an uncleared 250.
            QCOMPARE(shifts().activeShift()->cashInHand, Money::fromWhole(1000));
            QCOMPARE(toastTexts(), QStringList{QStringLiteral("Shift started successfully!")});
        } else {
            // The toast is waited for first; only then does the missing shift mean that the Return
            // was handled and refused.
            QTRY_COMPARE(toastTexts(), QStringList{said});
            QVERIFY(!shifts().activeShift());
        }
    }

    // A server that does not answer: the close is stored, the dialog closes at once and the till
    // takes the next sale while the close is still on its way.
    void closeWithASilentServer() {
        auto server = std::make_unique<DevServerFixture>();
        const DevServerFixture::SignedIn account =
            server->createAccount(QStringLiteral("silent@shop.test"), QStringLiteral("secret1"));
        // The token is stored before the connection comes on, so whatever the connection sets off
        // already finds the account's token.
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        signInOwner(*shell);
        storeShopProduct(QStringLiteral("Tea"));
        auto* till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        QTRY_VERIFY(till->header()->hasStarted());
        QTRY_COMPARE(shell->providers().pos().products().size(), 1);

        till->header()->openShiftDialogShortcut();
        dialog = till->window()->findChild<CashRegisterDialog*>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->openingCashField(), QStringLiteral("1000"));
        QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
        // Waits until the start has reached the server and brought back its id. Otherwise a push
        // seen later could still be that of the start and would prove nothing about the close.
        QTRY_VERIFY_WITH_TIMEOUT(
            !shifts().isPushing() && shifts().activeShift() && shifts().activeShift()->serverId, 20000);
        const qint64 id = *shifts().activeShift()->id;

        DevFault silent;
        silent.delayMs = 10 * 60 * 1000; // longer than the test
        // Set only now, and only for this one path, so the start has been answered normally and
        // just the close is left hanging.
        server->faults().set(QStringLiteral("POST"), QStringLiteral("/shifts/close"), silent);
        MessageDialog* confirm = askToClose();
        QVERIFY(confirm);
        QTest::mouseClick(confirmButton(confirm, "confirmCloseShift"), Qt::LeftButton);
        // These checks do not wait: the dialog, the toast, the stored row and the header's chip
        // must all be right while the server is still silent.
        QVERIFY(dialog.isNull() || !dialog->isVisible());
        QCOMPARE(lastToast()->message, QStringLiteral("Shift closed successfully!"));
        QCOMPARE(LocalShiftService::instance().getShiftById(id)->status, QStringLiteral("closed"));
        QCOMPARE(till->header()->shiftChip()->text(), QStringLiteral("No Active Shift"));
        QVERIFY(shifts().isPushing());
        // Waits until the server has recorded the request, so the close is known to have been sent
        // and to be waiting for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(server->requests().cbegin(), server->requests().cend(),
                                             [](const DevRecordedRequest& request) {
                                                 return request.path.endsWith(QLatin1String("/shifts/close"));
                                             }),
                                 5000);

        // The till is free: Enter puts the first product in the cart.
        QTest::keyClick(till, Qt::Key_Return);
        QCOMPARE(shell->providers().pos().itemCount(), 1);
        // Still pushing after the product went in, so the till worked during the push and not just
        // after it. The row stays unsynced because no answer has come.
        QVERIFY(shifts().isPushing());
        QCOMPARE(LocalShiftService::instance().getShiftById(id)->isSynced, 0);

        // The server goes away: the close stays unsent for the next push, and nothing is left running.
        monitor->setConnected(false);
        // The connection is reported lost before the server is destroyed. The push then has to end
        // within 20 seconds, far sooner than the ten-minute delay.
        server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!shifts().isPushing(), 20000);
        // No request may outlive the test, since its reply could arrive after cleanup has taken
        // the shell away.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        QCOMPARE(LocalShiftService::instance().getShiftById(id)->isSynced, 0);
    }
};

QTEST_MAIN(CashRegisterDialogTest)
#include "cash_register_dialog_test.moc"
