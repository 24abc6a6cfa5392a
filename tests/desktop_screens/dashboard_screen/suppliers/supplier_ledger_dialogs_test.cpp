/*
 * Drives the dialogs for paying a supplier, entering a credit note and returning goods by setting
 * their fields and calling submit. Their result holds a value once the input is accepted and stays
 * empty after a refusal, so most checks read the result, the error label or the toasts. Suppliers
 * and bills are built in memory and handed to the dialogs, while the return dialog reads its
 * products and their stock from the database. Products must therefore be added before that dialog
 * is opened, and the tests wait until its catalogue has been read. One test passes a return on to
 * the ledger service and compares amounts there.
 */
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_field.h"
#include "desktop_screens/dashboard_screen/purchase/suggestion_field.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_credit_note_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_payment_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_return_dialog.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_supplier_ledger_service.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

namespace {
// Supplier 4 exists only in memory, as no test here inserts a row for it. The expected supplier
// ids and the ledger queries below use the same 4.
Supplier ledgerDialogSupplier() {
    Supplier supplier;
    supplier.id = 4;
    supplier.firstName = QStringLiteral("Hamid");
    supplier.lastName = QStringLiteral("Traders");
    return supplier;
}

// A bill on which nothing has been paid: total and due are the same amount. The return tests pass
// 0, since they use only the lines. The bill is not stored either.
Purchase dialogBill(qint64 id, const QString& reference, double due, const QList<PurchaseItem>& items = {}) {
    Purchase bill;
    bill.id = id;
    bill.supplierId = 4;
    bill.reference = reference;
    bill.totalAmount = Money::fromDouble(due);
    bill.dueAmount = Money::fromDouble(due);
    bill.items = items;
    return bill;
}

PurchaseItem dialogBillLine(qint64 productId, int quantity, double price) {
    PurchaseItem item;
    item.productId = productId;
    // Named after the id, for instance "P7", and so unlike the catalogue's "Tea". This lets a test
    // tell a line that came from a bill from one that was picked.
    item.productName = QStringLiteral("P%1").arg(productId);
    item.quantity = quantity;
    item.purchasePrice = Money::fromDouble(price);
    return item;
}
} // namespace

class SupplierLedgerDialogsTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

    // A return dialog whose catalogue has been read.
    std::unique_ptr<SupplierReturnDialog> returnDialog(const QList<Purchase>& bills = {}) {
        auto dialog = std::make_unique<SupplierReturnDialog>(ledgerDialogSupplier(), bills);
        dialog->show();
        // Waits for the read to end and gives null when it does not end in time. QVERIFY cannot be
        // used here, because it leaves the function with a plain return, so the callers check the
        // pointer.
        if (!QTest::qWaitFor([&] { return dialog->productsLoaded(); })) {
            return nullptr;
        }
        return dialog;
    }

    // Picks the first suggestion for the text.
    static void pick(SupplierReturnDialog& dialog, const QString& text) {
        // Types with key events, as a user would, so that the field builds its suggestions. Row 0
        // is taken, so the text must match the wanted product first.
        dialog.productField()->clear();
        QTest::keyClicks(dialog.productField(), text);
        dialog.productField()->pickRow(0);
    }

private slots:
    // The notifier is shared by the whole process, so it is reset along with the database;
    // otherwise toastTexts would still list messages of an earlier row.
    void init() {
        env.resetDatabase();
        AppNotifier::reset();
    }

    void cleanup() { AppNotifier::reset(); }

    // 0.001 is above zero as typed but rounds to no paisa at all, so it is refused like 0. The
    // amount column is read only for accepted rows.
    void amountMustBeAboveZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("amount");
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("0") << "0" << false << 0.0;
        QTest::newRow("-5") << "-5" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("less than a paisa") << "0.001" << false << 0.0;
        QTest::newRow("blanks around 12.5") << " 12.5 " << true << 12.5;
    }

    // The payment and the credit note dialogs read the amount alike.
    void amountMustBeAboveZero() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, amount);
        SupplierPaymentDialog payment(ledgerDialogSupplier(), {}, Money());
        payment.amountField()->setText(typed);
        payment.submit();
        QCOMPARE(payment.result().has_value(), accepted);
        // isHidden and not isVisible, because the dialogs are never shown here: isVisible would be
        // false in every row, whereas isHidden tells whether the label itself was hidden.
        QCOMPARE(payment.amountErrorLabel()->isHidden(), accepted);
        // The label holds its text from the start; accepting or refusing an amount only hides or
        // shows it.
        QCOMPARE(payment.amountErrorLabel()->text(), QStringLiteral("Enter an amount greater than 0"));
        SupplierCreditNoteDialog note(ledgerDialogSupplier());
        note.amountField()->setText(typed);
        note.submit();
        QCOMPARE(note.result().has_value(), accepted);
        QCOMPARE(note.amountErrorLabel()->isHidden(), accepted);
        if (accepted) {
            QCOMPARE(payment.result()->amount, Money::fromDouble(amount));
            QCOMPARE(payment.result()->supplierId, 4);
            QCOMPARE(note.result()->amount, Money::fromDouble(amount));
        }
    }

    // The balance is in paisa, so 25000 stands for 250.00. Only a balance the shop owes is filled
    // in; zero or a negative one leaves the field empty. The casts are needed because a test
    // column accepts only its exact type.
    void paymentPrefillFollowsTheBalance_data() {
        QTest::addColumn<qint64>("paisa");
        QTest::addColumn<QString>("shown");
        QTest::newRow("we owe 250") << qint64(25000) << "250.00";
        QTest::newRow("we owe 1234.5") << qint64(123450) << "1234.50";
        QTest::newRow("settled") << qint64(0) << "";
        QTest::newRow("they owe") << qint64(-1000) << "";
    }

    void paymentPrefillFollowsTheBalance() {
        QFETCH(qint64, paisa);
        QFETCH(QString, shown);
        SupplierPaymentDialog dialog(ledgerDialogSupplier(), {}, Money::fromMinorUnits(paisa));
        QCOMPARE(dialog.amountField()->text(), shown);
    }

    void aChosenBillSetsItsDue() {
        SupplierPaymentDialog dialog(ledgerDialogSupplier(),
                                     {dialogBill(12, QStringLiteral("PUR-00000012"), 1500), dialogBill(9, QStringLiteral("PUR-9"), 20.5)},
                                     Money::fromWhole(300));
        // One entry for "on account" comes before the bills, so a bill's position in the list is
        // its index in the passed list plus one.
        QCOMPARE(dialog.billChoice()->count(), 3);
        QCOMPARE(dialog.billChoice()->itemText(0), QStringLiteral("On account (no specific bill)"));
        QCOMPARE(dialog.billChoice()->itemText(1), QStringLiteral("PUR-00000012 · due 1500.00"));
        dialog.billChoice()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which stands for the user's choice, so it is
        // sent by hand. The due of 1500.00 then replaces the balance of 300.00 filled in at
        // opening.
        emit dialog.billChoice()->activated(1);
        QCOMPARE(dialog.amountField()->text(), QStringLiteral("1500.00"));
        // Paying more than is due is accepted here.
        dialog.amountField()->setText(QStringLiteral("1600"));
        dialog.methodChoice()->setCurrentIndex(1);
        // A note of blanks only is stored as no note.
        dialog.noteField()->setPlainText(QStringLiteral("  "));
        dialog.submit();
        QCOMPARE(dialog.result()->purchaseId, 12);
        QCOMPARE(dialog.result()->amount, Money::fromWhole(1600));
        QCOMPARE(dialog.result()->method, QStringLiteral("Bank"));
        QVERIFY(!dialog.result()->note);
        QVERIFY(dialog.result()->reference->startsWith(QLatin1String("SP-")));
        // The proposed reference is "SP-" followed by six characters.
        QCOMPARE(dialog.result()->reference->size(), 9);

        SupplierPaymentDialog onAccount(ledgerDialogSupplier(), {dialogBill(12, QStringLiteral("PUR-00000012"), 1500)},
                                        Money());
        // Only the signal is sent and the current index is left alone, so the due must follow the
        // index that the signal carries. Going back to "on account" drops the bill but leaves its
        // 1500.00 in the field.
        emit onAccount.billChoice()->activated(1);
        emit onAccount.billChoice()->activated(0);
        QCOMPARE(onAccount.amountField()->text(), QStringLiteral("1500.00"));
        // The proposed reference may be deleted; the payment then has none, and no new one is made
        // up at submit.
        onAccount.referenceField()->clear();
        onAccount.submit();
        QVERIFY(!onAccount.result()->purchaseId);
        QVERIFY(!onAccount.result()->reference);
    }

    // A chosen bill fills in its due only where the user typed nothing of their own: an empty amount,
    // the balance filled in at opening, or an earlier bill's due still standing. Bills: 1500 due
    // (first in the list) and 2400 due (second); "bills" are the positions chosen by keyboard, in
    // order.
    void aTypedAmountOutlastsTheBill_data() {
        // The balance is in whole units here, not in paisa as in the prefill test: 3000 opens the
        // dialog with 3000.00.
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QString>("typed"); // "" types nothing, "<clear>" empties the field
        QTest::addColumn<QList<int>>("bills");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typed before choosing") << qint64(0) << "1000" << QList<int>{2} << "1000";
        QTest::newRow("typed over the balance") << qint64(3000) << "1000" << QList<int>{2} << "1000";
        QTest::newRow("nothing typed, no balance") << qint64(0) << "" << QList<int>{2} << "2400.00";
        QTest::newRow("the balance still shown") << qint64(3000) << "" << QList<int>{2} << "2400.00";
        QTest::newRow("the balance cleared") << qint64(3000) << "<clear>" << QList<int>{2} << "2400.00";
        QTest::newRow("blanks only") << qint64(0) << "  " << QList<int>{2} << "2400.00";
        QTest::newRow("an earlier due still shown") << qint64(0) << "" << QList<int>{1, 2} << "2400.00";
        QTest::newRow("on account after a bill keeps its due")
            << qint64(0) << "" << QList<int>{1, 0} << "1500.00";
    }

    void aTypedAmountOutlastsTheBill() {
        QFETCH(qint64, balance);
        QFETCH(QString, typed);
        QFETCH(QList<int>, bills);
        QFETCH(QString, shown);
        // The bills get the ids 12 and 13 at positions 1 and 2, so that 11 plus the position gives
        // the id expected at the end.
        SupplierPaymentDialog dialog(
            ledgerDialogSupplier(),
            {dialogBill(12, QStringLiteral("PUR-12"), 1500), dialogBill(13, QStringLiteral("PUR-13"), 2400)},
            Money::fromWhole(balance));
        dialog.show();
        // The dialog is put on screen before the keyboard is used, since the combo box is given
        // the focus further down.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (typed == QLatin1String("<clear>")) {
            dialog.amountField()->selectAll();
            QTest::keyClick(dialog.amountField(), Qt::Key_Backspace);
        } else if (!typed.isEmpty()) {
            // Selecting everything makes the typed text replace the balance instead of being added
            // behind it.
            dialog.amountField()->selectAll();
            QTest::keyClicks(dialog.amountField(), typed);
        }
        QComboBox* billChoice = dialog.billChoice();
        billChoice->setFocus();
        for (const int bill : bills) {
            // The keyboard walks the list one entry at a time, each one chosen on the way.
            for (int step = 0; step < 3 && billChoice->currentIndex() != bill; ++step) {
                // Unlike setCurrentIndex, a key press counts as the user's choice. From position 0
                // to 2 it passes the first bill, so an untouched amount becomes 1500.00 and then
                // 2400.00. The limit of 3 steps ends the loop if the keys have no effect, and the
                // check below then fails.
                QTest::keyClick(billChoice, billChoice->currentIndex() < bill ? Qt::Key_Down : Qt::Key_Up);
            }
            QCOMPARE(billChoice->currentIndex(), bill);
        }
        QCOMPARE(dialog.amountField()->text(), shown);
        dialog.submit();
        QVERIFY(dialog.result());
        // Both sides go through Money, so that a typed "1000" and an amount written as "1000.00"
        // compare as equal.
        QCOMPARE(dialog.result()->amount.toString(), Money::parse(shown)->toString());
        // Position 0 is "on account" and must give no bill.
        QCOMPARE(dialog.result()->purchaseId,
                 bills.last() == 0 ? std::nullopt : std::optional<qint64>(11 + bills.last()));
    }

    void creditNoteAsSaved() {
        SupplierCreditNoteDialog dialog(ledgerDialogSupplier());
        // Read before submit, to show that the proposed reference is saved unchanged and not drawn
        // anew.
        const QString reference = dialog.referenceField()->text();
        QVERIFY(reference.startsWith(QLatin1String("CN-")));
        dialog.amountField()->setText(QStringLiteral("40"));
        dialog.dateField()->setDate(QDate(2025, 3, 3));
        QCOMPARE(dialog.dateField()->text(), QStringLiteral("03/03/2025"));
        dialog.submit();
        const SupplierCreditNote note = *dialog.result();
        QCOMPARE(note.amount, Money::fromWhole(40));
        // The reason was left empty, which is stored as none and not as an empty text.
        QVERIFY(!note.reason);
        QCOMPARE(note.reference, reference);
        QCOMPARE(note.status, QStringLiteral("Open"));
        QVERIFY(!note.returnId);
        // The field holds a date only; the note gets midnight of that day as its time.
        QCOMPARE(note.noteDate, QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
        QCOMPARE(note.supplierId, 4);
    }

    // An empty refusal marks a quantity that is accepted. Only whole numbers count, so 1.5 is
    // refused with the same words as 0, and the limit itself, 5 of 5, is allowed.
    void returnLinesAreCheckedOneByOne_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("0") << "0" << "Quantity must be greater than 0";
        QTest::newRow("-1") << "-1" << "Quantity must be greater than 0";
        QTest::newRow("1.5") << "1.5" << "Quantity must be greater than 0";
        QTest::newRow("letters") << "ab" << "Quantity must be greater than 0";
        QTest::newRow("more than the stock") << "6" << "Only 5 in stock";
        QTest::newRow("the whole stock") << "5" << "";
    }

    void returnLinesAreCheckedOneByOne() {
        QFETCH(QString, quantity);
        QFETCH(QString, refusal);
        addProduct(QStringLiteral("Tea"), 5);
        auto dialog = returnDialog();
        QVERIFY(dialog);
        // With no product picked, that is the first thing reported. The toast is cleared
        // afterwards, so the next comparison sees only what the quantity caused.
        dialog->addLine();
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Select a product first")});
        AppNotifier::reset();
        pick(*dialog, QStringLiteral("tea"));
        dialog->quantityField()->setText(quantity);
        dialog->addLine();
        QCOMPARE(toastTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        // A refused quantity adds no line.
        QCOMPARE(dialog->lines().size(), refusal.isEmpty() ? 1 : 0);
    }

    void returnLinesAndTheirTotal() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 5);
        const qint64 soap = addProduct(QStringLiteral("Soap Bar"), 5);
        // Gives the soap a purchase price of its own, which the dialog is expected to propose as
        // its unit cost. This has to happen before the catalogue is read.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET purchasePrice = 12.5 WHERE id = ?"),
                         {soap});
        auto dialog = returnDialog();
        QVERIFY(dialog);
        // Lines of one product are checked each on its own: 3 and 3 of a stock of 5 both pass.
        for (int i = 0; i < 2; ++i) {
            // Matching ignores case, and further down "ap b" finds "Soap Bar", so the text may
            // stand anywhere in the name.
            pick(*dialog, QStringLiteral("TEA"));
            dialog->quantityField()->setText(QStringLiteral("3"));
            dialog->unitCostField()->setText(QStringLiteral("10"));
            dialog->addLine();
            // Adding a line sets the entry fields back to quantity 1 and cost 0 with no product.
            // The soap below relies on that quantity of 1.
            QCOMPARE(dialog->quantityField()->text(), QStringLiteral("1"));
            QCOMPARE(dialog->unitCostField()->text(), QStringLiteral("0"));
            QVERIFY(dialog->productField()->text().isEmpty());
        }
        pick(*dialog, QStringLiteral("ap b"));
        QCOMPARE(dialog->unitCostField()->text(), QStringLiteral("12.50"));
        // A cost that is no number does not refuse the line; it is added with the product's
        // purchase price of 12.50.
        dialog->unitCostField()->setText(QStringLiteral("none"));
        dialog->addLine();
        QCOMPARE(dialog->lines().size(), 3);
        QCOMPARE(dialog->lines().at(2).unitCost, Money::fromDouble(12.5));
        // Two lines of 3 × 10 and one of 1 × 12.50 make 72.50. Removing the first line takes off
        // 30 and leaves 42.50.
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("72.50"));
        QCOMPARE(dialog->linesTable()->item(2, 3)->text(), QStringLiteral("12.50"));
        dialog->removeLine(0);
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("42.50"));
        QVERIFY(toastTexts().isEmpty());
        // Chosen on purpose, because a return is settled by credit note when nothing is clicked.
        dialog->settlementChip(ReturnSettlement::refund)->click();
        dialog->submit();
        const SupplierReturn back = *dialog->result();
        QCOMPARE(back.items.size(), 2);
        QCOMPARE(back.items.at(0).productId, tea);
        QCOMPARE(back.totalAmount, Money::fromDouble(42.5));
        QCOMPARE(back.settlement, ReturnSettlement::refund);
        QCOMPARE(back.supplierId, 4);
        QVERIFY(back.reference->startsWith(QLatin1String("SR-")));
    }

    // Costs typed with cents that are no exact binary fraction: the lines, the total on screen, the
    // return and the credit note it raises agree to the paisa. As doubles, 0.10 + 0.20 is
    // 0.30000000000000004 and 3 × 1.01 is 3.0300000000000002; a cost of 1.005 is read as 1.01.
    void returnTotalAndItsCreditAgreeToThePaisa_data() {
        // Worked through: 1.005 is read as 1.01 and 3 × 1.01 is 3.03, so the cost is rounded
        // before it is multiplied; rounding only the product of 3 × 1.005 would give 3.02 or 3.01
        // instead.
        QTest::addColumn<QStringList>("lines"); // quantity@cost, one product each
        QTest::addColumn<QString>("total");
        QTest::newRow("0.10 and 0.20") << QStringList{"1@0.10", "1@0.20"} << "0.30";
        QTest::newRow("3 at 1.005") << QStringList{"3@1.005"} << "3.03";
        QTest::newRow("3 at 0.10 and 6 at 0.05") << QStringList{"3@0.10", "6@0.05"} << "0.60";
        QTest::newRow("0.29, 1.15 and 4.35") << QStringList{"1@0.29", "1@1.15", "1@4.35"} << "5.79";
    }

    void returnTotalAndItsCreditAgreeToThePaisa() {
        QFETCH(QStringList, lines);
        QFETCH(QString, total);
        // One name for each line, by position, so a row can have three lines at most. The stock of
        // 10 set below covers the largest quantity, 6.
        const QStringList names{QStringLiteral("Tea"), QStringLiteral("Soap"), QStringLiteral("Rice")};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            addProduct(names.at(i), 10);
        }
        auto dialog = returnDialog();
        QVERIFY(dialog);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList parts = lines.at(i).split(QLatin1Char('@'));
            pick(*dialog, names.at(i));
            dialog->quantityField()->setText(parts.at(0));
            dialog->unitCostField()->setText(parts.at(1));
            dialog->addLine();
        }
        QCOMPARE(dialog->lines().size(), lines.size());
        QCOMPARE(dialog->totalLabel()->text(), total);
        dialog->submit();
        const Money expected = *Money::parse(total);
        QCOMPARE(dialog->result()->totalAmount, expected);

        LocalSupplierLedgerService& ledger = LocalSupplierLedgerService::instance();
        // The ledger service is set up here because no other test in this class uses it, and init
        // has just reset the database.
        ledger.init();
        ledger.addReturn(*dialog->result());
        // value(0) yields an empty return when the list has none, so a return that was not stored
        // fails the comparison instead of reading past the end.
        const SupplierReturn stored = ledger.getReturns(4).value(0);
        QCOMPARE(stored.totalAmount, expected);
        // Adds up the stored lines independently of the stored total, so that a difference between
        // the two would show.
        Money lineSum;
        for (const SupplierReturnItem& item : stored.items) {
            lineSum += item.totalCost();
        }
        QCOMPARE(lineSum, expected);
        // No settlement was clicked, so the return is settled by credit note, and storing it
        // raises that note for the same amount. The supplier's credit balance must match as well.
        QCOMPARE(ledger.getCreditNotes(4).value(0).amount, expected);
        QCOMPARE(ledger.getBalance(4).credit, expected);
    }

    void aBillReplacesTheLines() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 3);
        const qint64 soap = addProduct(QStringLiteral("Soap"), 9);
        // The bill has two lines for tea at different prices. Its quantities use up the stock
        // exactly, 2 + 1 of 3 and 9 of 9, so the submit further down is not refused.
        auto dialog = returnDialog({dialogBill(
            31, QStringLiteral("PUR-31"), 0,
            {dialogBillLine(tea, 2, 10), dialogBillLine(tea, 1, 5.5), dialogBillLine(soap, 9, 1)})});
        QVERIFY(dialog);
        pick(*dialog, QStringLiteral("tea"));
        dialog->addLine();
        QCOMPARE(dialog->lines().size(), 1);
        emit dialog->billChoice()->activated(1);
        // Three lines and not four: the tea picked by hand is gone. The two tea lines of the bill
        // are not merged, and 2 × 10 + 5.50 + 9 × 1 makes 34.50.
        QCOMPARE(dialog->lines().size(), 3);
        QCOMPARE(dialog->lines().at(0).quantity, 2);
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("34.50"));
        // Going back to no bill keeps the lines but drops the link, so the result names no
        // purchase.
        emit dialog->billChoice()->activated(0);
        QCOMPARE(dialog->lines().size(), 3);
        dialog->submit();
        QVERIFY(!dialog->result()->purchaseId);
        QCOMPARE(dialog->result()->settlement, ReturnSettlement::creditNote);

        auto linked = returnDialog({dialogBill(31, QStringLiteral("PUR-31"), 0, {dialogBillLine(tea, 2, 10)})});
        emit linked->billChoice()->activated(1);
        linked->submit();
        QCOMPARE(linked->result()->purchaseId, 31);
    }

    // A catalogue that cannot be read leaves the product field empty and says why; the lines can
    // still come from a bill.
    void aCatalogueNotReadIsSaid() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 3);
        // Renaming the table makes the read fail. productsLoaded must become true after a failed
        // read too, or returnDialog would give null and the check below would stop the test.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE products RENAME TO products_gone"));
        auto dialog = returnDialog({dialogBill(31, QStringLiteral("PUR-31"), 0, {dialogBillLine(tea, 2, 10)})});
        // Renamed back only after returnDialog has waited for the read to end; any earlier and the
        // read could still succeed.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE products_gone RENAME TO products"));
        QVERIFY(dialog);
        const QStringList toasts = toastTexts();
        QCOMPARE(toasts.size(), 1);
        // Only the beginning is compared, as the rest of the message depends on the database
        // error.
        QVERIFY2(toasts.first().startsWith(QStringLiteral("The products could not be read:\n")),
                 qPrintable(toasts.first()));
        // The bill brings its own product names and prices, so its line can be added without the
        // catalogue.
        emit dialog->billChoice()->activated(1);
        QCOMPARE(dialog->lines().size(), 1);
    }

    // A return the stock cannot cover is refused before the dialog closes: it stays open with every
    // line as typed, and each short line says how much is in stock. Once the lines fit, it saves.
    void aReturnTheStockCannotCoverStaysOpen_data() {
        // In the first two rows each line fits the stock of 5 on its own and only the sum, 3 + 3
        // or 4 + 2, goes beyond it. "%1" stands for the product id, which is known only once the
        // tea has been added.
        QTest::addColumn<QList<int>>("typed");  // units of Tea (stock 5) added one line at a time
        QTest::addColumn<QList<int>>("billed"); // units of Tea on the chosen bill (none: no bill)
        QTest::addColumn<bool>("productGone");  // Tea deleted after the dialog read it
        QTest::addColumn<QString>("shortLine"); // the product cell of a short line
        QTest::newRow("two lines of one product")
            << QList<int>{3, 3} << QList<int>() << false << "Tea — Only 5 in stock";
        QTest::newRow("a bill's line beyond the stock")
            << QList<int>() << QList<int>{4, 2} << false << "P%1 — Only 5 in stock";
        QTest::newRow("a product deleted since")
            << QList<int>{2} << QList<int>() << true << "Tea — Only 0 in stock";
    }

    void aReturnTheStockCannotCoverStaysOpen() {
        QFETCH(QList<int>, typed);
        QFETCH(QList<int>, billed);
        QFETCH(bool, productGone);
        QFETCH(QString, shortLine);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 5);
        addProduct(QStringLiteral("Soap"), 5);
        QList<PurchaseItem> billLines;
        for (const int units : billed) {
            billLines << dialogBillLine(tea, units, 10);
        }
        // The bill is passed in every row but chosen only where it has lines, so the other rows
        // keep the lines typed by hand.
        auto dialog = returnDialog({dialogBill(31, QStringLiteral("PUR-31"), 0, billLines)});
        QVERIFY(dialog);
        for (const int units : typed) {
            pick(*dialog, QStringLiteral("tea"));
            dialog->quantityField()->setText(QString::number(units));
            dialog->addLine();
        }
        if (!billed.isEmpty()) {
            emit dialog->billChoice()->activated(1);
        }
        // Deleted after the line was added, so the dialog still knows a stock of 5. Submit has to
        // look at the present stock, where a missing product counts as 0.
        if (productGone) {
            SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM products WHERE id = ?"),
                             {tea});
        }
        dialog->noteField()->setPlainText(QStringLiteral("Torn packs"));
        const QList<SupplierReturnItem> before = dialog->lines();
        AppNotifier::reset();
        dialog->submit();
        QVERIFY(!dialog->result());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->lines().size(), before.size());
        QCOMPARE(dialog->noteField()->toPlainText(), QStringLiteral("Torn packs"));
        // arg is called only where the placeholder exists, because Qt prints a warning when there
        // is nothing to replace.
        const QString expected = shortLine.contains(QLatin1String("%1")) ? shortLine.arg(tea) : shortLine;
        // Every line of the short product is marked, not just the one that crosses the limit: with
        // 3 and 3 of 5, both rows carry the text.
        for (int row = 0; row < dialog->lines().size(); ++row) {
            QCOMPARE(dialog->linesTable()->item(row, 0)->text(), expected);
        }
        QCOMPARE(toastTexts().size(), 1);
        // section takes the part behind the dash, such as "Only 5 in stock". The single toast ends
        // with it, even when two rows are marked.
        QVERIFY(toastTexts().first().endsWith(expected.section(QStringLiteral(" — "), 1)));

        // Lines that fit go through.
        if (productGone) {
            // The deleted tea can never fit, so it is replaced by one soap. In the other rows
            // removing the first line is enough: 3 or 2 units of 5 remain.
            dialog->removeLine(0);
            pick(*dialog, QStringLiteral("soap"));
            dialog->addLine();
        } else {
            dialog->removeLine(0);
        }
        // The mark has to leave the product cell once the lines fit, before the next submit.
        QVERIFY(!dialog->linesTable()->item(0, 0)->text().contains(QLatin1String("in stock")));
        dialog->submit();
        QVERIFY(dialog->result());
        // The note typed before the refusal is part of the accepted return.
        QCOMPARE(dialog->result()->note, std::optional<QString>(QStringLiteral("Torn packs")));
    }

    void aReturnNeedsALine() {
        // No product was added in this test, so the catalogue is read successfully but is empty.
        // That gives no toast of its own, and the one for the missing line stands alone.
        auto dialog = returnDialog();
        QVERIFY(dialog);
        dialog->submit();
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Add at least one product")});
        QVERIFY(!dialog->result());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->productField()->suggestions().isEmpty());
    }
};

QTEST_MAIN(SupplierLedgerDialogsTest)
#include "supplier_ledger_dialogs_test.moc"
