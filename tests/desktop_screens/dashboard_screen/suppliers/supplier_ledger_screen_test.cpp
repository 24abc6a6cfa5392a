/*
 * Exercises the supplier ledger screen end to end, from rows in a test database through the shared
 * ledger provider to the labels, table, dialogs and toasts a user would see. Most tests sign a
 * user in, store a supplier with any bills or payments, open the screen and wait for its content
 * page before checking anything. Loading and dialogs finish through the event loop, so checks that
 * depend on them poll with the QTRY macros. The database, the shell and the scripted printer are
 * set up afresh before each test, and the faked connection starts offline. Amounts and dates are
 * fixed, so the expected balances can be worked out by hand.
 */
#include "core/security/token_store.h"
#include "core/values/iso_date_time.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/suggestion_field.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_history_model.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_screen.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_payment_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_return_dialog.h"
#include "providers/app_providers.h"
#include "providers/supplier_ledger_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"
#include "services/supplier_receipt_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/scripted_printer_picker.h"
#include "support/shell_fixture.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {
// Inserts the supplier row straight into the table, with the id chosen by the caller, so tests can
// refer to supplier 5 or 6 by number. The returned object carries just the id and the two names;
// status and the other columns are set in the row alone. "Hamid" gives the full name "Hamid
// Traders" that the receipt tests look for.
Supplier screenSupplier(qint64 id, const QString& firstName) {
    Supplier supplier;
    supplier.id = SqlRows::insert(DatabaseService::db(), QStringLiteral("suppliers"),
                                  {{QStringLiteral("id"), id},
                                   {QStringLiteral("firstName"), firstName},
                                   {QStringLiteral("lastName"), QStringLiteral("Traders")},
                                   {QStringLiteral("status"), 1},
                                   {QStringLiteral("createdOn"), IsoDateTime::now()},
                                   {QStringLiteral("isSynced"), 0}});
    supplier.firstName = firstName;
    supplier.lastName = QStringLiteral("Traders");
    return supplier;
}

// Stores a bill with nothing paid on it: the amount due equals the total. The time is fixed at
// 9:00, which lets a test place a payment at the very same moment. The supplier row should exist
// first, as in the tests below.
qint64 screenBill(qint64 supplierId, const QString& reference, double total, const QDate& day) {
    Purchase bill;
    bill.supplierId = supplierId;
    bill.reference = reference;
    bill.totalAmount = Money::fromDouble(total);
    bill.dueAmount = Money::fromDouble(total);
    bill.purchaseDate = IsoDateTime::format(QDateTime(day, QTime(9, 0)));
    return LocalPurchaseService::instance().addPurchase(bill);
}
} // namespace

// Qt Test runs the private slots in order, calling init() before and cleanup() after each test,
// and for each data row of a test that has a matching _data slot. A row therefore starts with an
// empty ledger and can reuse supplier id 5.
class SupplierLedgerScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    // Created once with the test object and registered in initTestCase(), so it outlives each
    // shell; init() puts its state back to offline.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Owns the providers and the navigator for one test. Screens and ledger() refer into it, so
    // neither may be used after cleanup() resets it.
    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedPrinterPicker> picker;

    SupplierLedgerProvider& ledger() const { return shell->providers().supplierLedger(); }

    // The owner account is created in either case, because staff accounts and their rights hang
    // from it. A list that is exactly {"owner"} signs in as that owner; another list, such as
    // {"view", "edit"}, creates a staff user granted those actions on suppliers. A failed QVERIFY
    // marks the test as failed but returns from this helper only.
    void signIn(const QStringList& supplierRights) {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                                   QStringLiteral("owner"));
        qint64 id = owner;
        if (supplierRights != QStringList{QStringLiteral("owner")}) {
            id = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"),
                                       QStringLiteral("staff"), owner);
            ShellFixture::grantActions(owner, id, QStringLiteral("suppliers"), supplierRights);
        }
        QVERIFY(shell->signInAs(id));
    }

    // Returns before the ledger has loaded, so callers wait for "ledgerContent" before reading
    // figures or pressing buttons.
    SupplierLedgerScreen* openLedger(const Supplier& supplier) {
        auto* screen = new SupplierLedgerScreen(ledger(), shell->providers().user(),
                                                shell->providers().settings(), supplier);
        shell->navigator().push(screen);
        return screen;
    }

    // Tells which page of the stacked widget is in front, by object name: "ledgerLoading" or
    // "ledgerContent" in these tests. Comparing names keeps a failed check readable.
    static QString shownArea(SupplierLedgerScreen* screen) { return screen->area()->currentWidget()->objectName(); }

    template <typename Dialog> static Dialog* shownDialog() { return openDialog<Dialog>(); }

    // Records a payment of the amount through the screen's dialog.
    void payThroughTheDialog(SupplierLedgerScreen* screen, const QString& amount) {
        QTest::mouseClick(screen->paymentButton(), Qt::LeftButton);
        SupplierPaymentDialog* dialog = nullptr;
        // The dialog may open a few event loop turns after the click. The assignment sits inside
        // the polled condition so that the pointer which ended the wait is the one used below.
        QTRY_VERIFY((dialog = shownDialog<SupplierPaymentDialog>()) != nullptr);
        dialog->amountField()->setText(amount);
        dialog->submit();
    }

    // Takes the object name of the button to press, "receiptPrint" or "receiptNotNow". It also
    // waits for the question to disappear, so that a second payment in the same test can't pick up
    // the old dialog when it looks for a new one.
    void answerReceiptQuestion(const char* button) {
        MessageDialog* question = nullptr;
        QTRY_VERIFY((question = shownDialog<MessageDialog>()) != nullptr);
        QCOMPARE(question->objectName(), QStringLiteral("printReceiptQuestion"));
        QTest::mouseClick(question->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        QTRY_VERIFY(shownDialog<MessageDialog>() == nullptr);
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        // The stored data and the token are cleared before the shell is built, so the shell can't
        // start from the previous test's state.
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        shell = std::make_unique<ShellFixture>();
        picker = ScriptedPrinterPicker::install(env.path(QStringLiteral("printed")));
        // The scripted picker is given this folder for its output, so the folder has to exist
        // before a test prints.
        QDir().mkpath(env.path(QStringLiteral("printed")));
    }

    void cleanup() {
        // A test that fails midway returns early and can leave a dialog open. Those are closed
        // while the shell still exists, as they may refer to its providers, and so that the next
        // test doesn't find them.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget)) {
                widget->close();
            }
        }
        shell.reset();
        DocumentPrinter::install(nullptr);
    }

    // Each row gives one bill, one payment and what the balance card should show. The balance is
    // bill minus paid, and its sign is expressed by the direction text and the colour, not by the
    // number: 100 - 350 = -250 is expected as "Supplier owes us" with "250.00".
    void figuresAndDirection_data() {
        QTest::addColumn<double>("bill");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("colour");
        QTest::newRow("no records") << 0.0 << 0.0 << "Settled" << "0.00" << "#455a64";
        QTest::newRow("supplier owes 250") << 100.0 << 350.0 << "Supplier owes us" << "250.00" << "#00c853";
        QTest::newRow("we owe") << 100.0 << 40.0 << "We owe" << "60.00" << "#ef4444";
        // A difference of 0.004 is less than the two decimals shown. It has to count as settled,
        // in the neutral colour, and not as a debt of "0.00".
        QTest::newRow("0.004 over") << 100.0 << 99.996 << "Settled" << "0.00" << "#455a64";
    }

    void figuresAndDirection() {
        QFETCH(double, bill);
        QFETCH(double, paid);
        QFETCH(QString, direction);
        QFETCH(QString, shown);
        QFETCH(QString, colour);
        signIn({QStringLiteral("owner")});
        const Supplier supplier = screenSupplier(5, QStringLiteral("Hamid"));
        // The "no records" row stores neither bill nor payment, which is what brings up the empty
        // state checked at the end.
        if (bill > 0) {
            screenBill(5, QStringLiteral("PUR-1"), bill, QDate(2025, 3, 1));
            SupplierPayment payment;
            payment.supplierId = 5;
            payment.amount = Money::fromDouble(paid);
            // With a valid date and an invalid QTime, QDateTime falls back to midnight, so the
            // payment falls on 2 March, the day after the bill.
            payment.paymentDate = QDateTime(QDate(2025, 3, 2), QTime());
            LocalSupplierLedgerService::instance().addPayment(payment);
        }
        SupplierLedgerScreen* screen = openLedger(supplier);
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        QCOMPARE(screen->directionLabel()->text(), direction);
        // Figure 4 is the balance card and figure 0 the total of the bills. Each row that has a
        // bill uses 100, which is why the check on figure 0 can use a fixed text.
        QCOMPARE(screen->figure(4)->text(), shown);
        QVERIFY(screen->figure(4)->styleSheet().contains(colour));
        QCOMPARE(screen->figure(0)->text(), bill > 0 ? QStringLiteral("100.00") : QStringLiteral("0.00"));
        // The table and the empty notice exclude each other: one is visible exactly when the other
        // is not.
        QCOMPARE(screen->historyTable()->isVisible(), bill > 0);
        QCOMPARE(screen->findChild<QWidget*>(QStringLiteral("noLedgerActivity"))->isVisible(), bill == 0);
    }

    void statementWithRunningBalance() {
        signIn({QStringLiteral("owner")});
        const Supplier supplier = screenSupplier(5, QStringLiteral("Hamid"));
        screenBill(5, QStringLiteral("PUR-1"), 100, QDate(2025, 3, 1));
        SupplierPayment payment;
        payment.supplierId = 5;
        payment.amount = Money::fromWhole(30);
        payment.paymentDate = QDateTime(QDate(2025, 3, 2), QTime());
        LocalSupplierLedgerService::instance().addPayment(payment);
        SupplierCreditNote closed;
        closed.supplierId = 5;
        closed.amount = Money::fromWhole(10);
        // A closed credit note still gets its line in the statement but leaves the balance alone.
        // The expected run is 100, then 100 - 30 = 70, then 70 again, not 60.
        closed.status = QStringLiteral("Closed");
        closed.noteDate = QDateTime(QDate(2025, 3, 3), QTime());
        LocalSupplierLedgerService::instance().addCreditNote(closed);
        SupplierLedgerScreen* screen = openLedger(supplier);
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        const QAbstractItemModel* model = screen->historyModel();
        QCOMPARE(model->rowCount(), 3);
        const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
        // Oldest first: each balance is the one above plus its own change.
        QCOMPARE(cell(0, SupplierLedgerHistoryModel::date), QStringLiteral("01/03/2025"));
        QCOMPARE(cell(0, SupplierLedgerHistoryModel::change), QStringLiteral("+100.00"));
        QCOMPARE(cell(0, SupplierLedgerHistoryModel::balance), QStringLiteral("100.00"));
        // Reductions are written with the real minus sign U+2212, not the keyboard hyphen, so the
        // expected text is built from the code point.
        QCOMPARE(cell(1, SupplierLedgerHistoryModel::change), QString(QChar(0x2212)) + QStringLiteral("30.00"));
        QCOMPARE(cell(1, SupplierLedgerHistoryModel::balance), QStringLiteral("70.00"));
        QCOMPARE(cell(2, SupplierLedgerHistoryModel::date), QStringLiteral("03/03/2025"));
        // An entry that doesn't move the balance shows an em dash (U+2014) in place of an amount.
        QCOMPARE(cell(2, SupplierLedgerHistoryModel::change), QString(QChar(0x2014)));
        QCOMPARE(cell(2, SupplierLedgerHistoryModel::balance), QStringLiteral("70.00"));
        // A payment lowers what is owed and is drawn in the same green, 00C853, that the balance
        // card uses when the supplier owes us.
        QCOMPARE(model->index(1, SupplierLedgerHistoryModel::change).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(0xFF00C853));
    }

    // Bills paid on delivery: a bill and its payment on one day. The statement shows the bill, then
    // its payment, and its last balance is the one the cards show.
    void sameDayEntriesEndOnTheCardsBalance() {
        signIn({QStringLiteral("owner")});
        const Supplier supplier = screenSupplier(5, QStringLiteral("Hamid"));
        const auto pay = [](double amount, const QDate& day) {
            SupplierPayment payment;
            payment.supplierId = 5;
            payment.amount = Money::fromDouble(amount);
            // 9:00 is also the time screenBill() gives its bills, so the timestamps tie and can't
            // by themselves put the bill before its payment.
            payment.paymentDate = QDateTime(day, QTime(9, 0));
            LocalSupplierLedgerService::instance().addPayment(payment);
        };
        screenBill(5, QStringLiteral("PUR-1"), 1000, QDate(2025, 3, 4));
        pay(1340, QDate(2025, 3, 4));
        screenBill(5, QStringLiteral("PUR-2"), 2400, QDate(2025, 3, 5));
        pay(2400, QDate(2025, 3, 5));
        SupplierLedgerScreen* screen = openLedger(supplier);
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        const QAbstractItemModel* model = screen->historyModel();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            // The entry cell holds several lines of text; the part before the first line break is
            // its title, such as "Purchase PUR-1".
            rows << model->index(row, SupplierLedgerHistoryModel::entry)
                            .data()
                            .toString()
                            .section(QLatin1Char('\n'), 0, 0) +
                        QLatin1Char(' ') +
                        model->index(row, SupplierLedgerHistoryModel::balance).data().toString();
        }
        // Worked through: 1000, then 1000 - 1340 = -340, then -340 + 2400 = 2060, then 2060 - 2400
        // = -340. Balances in the statement keep their sign, with a plain hyphen, while the card
        // below shows 340.00 and states the direction in words.
        QCOMPARE(rows, (QStringList{"Purchase PUR-1 1000.00", "Payment -340.00", "Purchase PUR-2 2060.00",
                                    "Payment -340.00"}));
        QCOMPARE(screen->directionLabel()->text(), QStringLiteral("Supplier owes us"));
        QCOMPARE(screen->figure(4)->text(), QStringLiteral("340.00"));
    }

    void anotherSuppliersLedgerIsNeverShown() {
        signIn({QStringLiteral("owner")});
        screenSupplier(5, QStringLiteral("Hamid"));
        const Supplier b = screenSupplier(6, QStringLiteral("Bilal"));
        screenBill(5, QStringLiteral("PUR-A"), 100, QDate(2025, 3, 1));
        // The provider is shared between screens, so supplier 5's figures are already in it when
        // the page for supplier 6 is created.
        runTask(ledger().loadLedger(5));
        SupplierLedgerScreen* screen =
            new SupplierLedgerScreen(ledger(), shell->providers().user(), shell->providers().settings(), b);
        // Before its own load, B's page shows the loading state, not A's figures.
        QCOMPARE(shownArea(screen), QStringLiteral("ledgerLoading"));
        shell->navigator().push(screen);
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        // Supplier 6 has no bills; a 100.00 here would be supplier 5's bill showing through.
        QCOMPARE(screen->figure(0)->text(), QStringLiteral("0.00"));
        // Loading supplier 5 again behind the open page replaces what the provider holds. The page
        // must notice that the ledger is no longer its own and go back to loading.
        runTask(ledger().loadLedger(5));
        QCOMPARE(shownArea(screen), QStringLiteral("ledgerLoading"));
    }

    // The owner and a staff user with "edit" are offered the three buttons; "view" alone opens the
    // ledger but hides them.
    void actionsFollowTheRight_data() {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("offered");
        QTest::newRow("owner") << QStringList{"owner"} << true;
        QTest::newRow("edit") << QStringList{"view", "edit"} << true;
        QTest::newRow("view only") << QStringList{"view"} << false;
    }

    void actionsFollowTheRight() {
        QFETCH(QStringList, rights);
        QFETCH(bool, offered);
        signIn(rights);
        SupplierLedgerScreen* screen = openLedger(screenSupplier(5, QStringLiteral("Hamid")));
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        for (QPushButton* button : {screen->paymentButton(), screen->returnButton(), screen->creditNoteButton()}) {
            QCOMPARE(button->isVisible(), offered);
        }
        if (!offered) {
            // A press that reaches the screen anyway is tested again.
            runTask(screen->recordPayment());
            // The whole list is compared, so the refusal has to be the one and only toast.
            QCOMPARE(ShellFixture::toastMessages(),
                     QStringList{QStringLiteral("You don't have permission to edit suppliers.")});
            QVERIFY(shownDialog<SupplierPaymentDialog>() == nullptr);
        }
    }

    void aPaymentOffersItsReceipt() {
        signIn({QStringLiteral("owner")});
        const Supplier supplier = screenSupplier(5, QStringLiteral("Hamid"));
        screenBill(5, QStringLiteral("PUR-1"), 100, QDate(2025, 3, 1));
        SupplierLedgerScreen* screen = openLedger(supplier);
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        // Offline: recorded all the same.
        payThroughTheDialog(screen, QStringLiteral("40"));
        QTRY_VERIFY(ShellFixture::toastMessages().contains(QStringLiteral("Payment recorded")));
        MessageDialog* question = nullptr;
        QTRY_VERIFY((question = shownDialog<MessageDialog>()) != nullptr);
        // The sentence sits in one of several labels, so the texts are gathered and searched; on
        // failure they are printed joined by bars.
        QStringList texts;
        for (const QLabel* label : question->findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY2(texts.contains(QStringLiteral("Payment of 40.00 to Hamid Traders")), qPrintable(texts.join(u'|')));
        answerReceiptQuestion("receiptNotNow");
        // "Not now" must end the matter without the print dialog being asked for. Figure 2, the
        // total paid, already includes the payment by then.
        QCOMPARE(picker->asked, 0);
        QCOMPARE(screen->figure(2)->text(), QStringLiteral("40.00"));

        // The second payment brings the total paid to 110 against a bill of 100. The balance
        // crosses zero to -10, which the receipt must print with its sign and explain in words.
        payThroughTheDialog(screen, QStringLiteral("70"));
        answerReceiptQuestion("receiptPrint");
        // Printed through the dialog's "Print to File (PDF)": the payment, the supplier and the balance
        // after it.
        QTRY_COMPARE(picker->files.size(), 1);
        const QString receipt = picker->printedText();
        QVERIFY2(receipt.contains(QStringLiteral("70.00")) &&
                     receipt.contains(QStringLiteral("Hamid Traders")) &&
                     receipt.contains(QStringLiteral("-10.00")) &&
                     receipt.contains(QStringLiteral("(supplier owes us)")),
                 qPrintable(receipt));
        QCOMPARE(screen->directionLabel()->text(), QStringLiteral("Supplier owes us"));
    }

    // A printer that does not start is said so; a cancelled print dialog says nothing.
    void aReceiptThatIsNotPrinted() {
        signIn({QStringLiteral("owner")});
        const Supplier supplier = screenSupplier(5, QStringLiteral("Hamid"));
        // No bill is stored here: a payment can be recorded in advance, which is enough to bring
        // up the receipt question.
        SupplierLedgerScreen* screen = openLedger(supplier);
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        picker->answer = ScriptedPrinterPicker::Answer::cancel;
        payThroughTheDialog(screen, QStringLiteral("20"));
        answerReceiptQuestion("receiptPrint");
        QTRY_COMPARE(picker->asked, 1);
        // The absence of a toast can't be polled for, so a late message gets 50 ms to appear
        // before the list is compared.
        QTest::qWait(50);
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Payment recorded")});

        // Here the print dialog is accepted but its output file can't be written, so the job fails
        // to start. The payment itself is already recorded; the message is about the receipt
        // alone.
        picker->answer = ScriptedPrinterPicker::Answer::unwritableFile;
        payThroughTheDialog(screen, QStringLiteral("30"));
        answerReceiptQuestion("receiptPrint");
        QTRY_VERIFY(ShellFixture::toastMessages().contains(
            QStringLiteral("Failed to print receipt: The printer could not be started")));
        QVERIFY(picker->files.isEmpty());
    }

    // A return the stock cannot cover is refused while its dialog is still open, with what was typed;
    // one the store refuses anyway after the dialog closed is reported and stores nothing.
    void aReturnTheStockCannotCoverKeepsItsDialog() {
        signIn({QStringLiteral("owner")});
        const Supplier supplier = screenSupplier(5, QStringLiteral("Hamid"));
        const qint64 tea = addProduct(QStringLiteral("Tea"), 5);
        SupplierLedgerScreen* screen = openLedger(supplier);
        QTRY_COMPARE(shownArea(screen), QStringLiteral("ledgerContent"));
        QTest::mouseClick(screen->returnButton(), Qt::LeftButton);
        SupplierReturnDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<SupplierReturnDialog>()) != nullptr);
        // The suggestions come from a product list that loads after the dialog opens; typing
        // before that would leave no row to pick.
        QTRY_VERIFY(dialog->productsLoaded());
        // Each line passes the check as it is added; together they exceed the stock.
        for (int i = 0; i < 2; ++i) {
            QTest::keyClicks(dialog->productField(), QStringLiteral("tea"));
            dialog->productField()->pickRow(0);
            // Two lines of 3 make 6 against a stock of 5, while either line alone would fit.
            dialog->quantityField()->setText(QStringLiteral("3"));
            dialog->addLine();
        }
        QCOMPARE(dialog->lines().size(), 2);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Checked at once, without polling: the refusal comes while the click is being handled and
        // the dialog stays open.
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Tea: Only 5 in stock")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->lines().size(), 2);
        // The reason is also written into the second row, where the running quantity passes the
        // stock. It quotes the full stock of 5, not the 2 left after the first line.
        QCOMPARE(dialog->linesTable()->item(1, 0)->text(), QStringLiteral("Tea — Only 5 in stock"));

        // The store refuses what the dialog let through: the failure is shown and nothing is kept.
        failInsertsInto(DatabaseService::db(), QStringLiteral("supplier_returns"), QStringLiteral("1"));
        // With one line of 3 left the stock check passes, so the dialog closes and the insert
        // forced to fail above becomes the only obstacle.
        dialog->removeLine(1);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Toasts add up over a test, and the stock message from the first attempt is still in the
        // list, so the newest entry is the one to look at.
        QTRY_VERIFY(
            ShellFixture::toastMessages().last().startsWith(QStringLiteral("Failed to record return: ")));
        // Recording a return touches the stock, the return and its credit note together. After the
        // failure the quantity is still 5 and both tables are empty, so no part of it was left
        // behind.
        QCOMPARE(quantityOf(tea), 5);
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM supplier_returns")), 0);
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM supplier_credit_notes")),
                 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(SupplierLedgerScreenTest)
#include "supplier_ledger_screen_test.moc"
