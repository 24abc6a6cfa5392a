/*
 * Drives the service sale dialog through its widgets and checks what it chooses, shows, refuses
 * and hands over. Helpers build one fixed shop offer and turn a handed-over service line into a
 * single string, so a data row can state a whole expected line as text. Most tests open the dialog
 * with a callback that records lines in a list shared by the test object, while the focus test
 * sends them to a real till provider. The toast queue and the Enter handler are static state that
 * outlives a dialog, so they are reset around each test row. The table-driven tests replay user
 * steps in a fixed order, because earlier choices in the form overwrite later fields.
 */
#include "core/shell/shortcut_context_manager.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/pos/service_sale_dialog.h"
#include "support/toast_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// A missing number is a real case here: the drop-down then shows the name followed by a blank, as
// choicesReshapeTheForm() checks with "Zong ".
Sim offeredSim(qint64 id, const QString& name, const std::optional<QString>& number) {
    Sim sim;
    sim.id = id;
    sim.name = name;
    sim.number = number;
    sim.balance = Money::fromWhole(5000);
    return sim;
}

// A package without a SIM id is an unlinked one. The id does not decide which list the package
// appears in: shopOffer() places it under a SIM by hand.
SimPackage offeredPackage(qint64 id, const QString& name, double price, std::optional<qint64> simId) {
    SimPackage package;
    package.id = id;
    package.name = name;
    package.price = Money::fromDouble(price);
    package.simId = simId;
    return package;
}

DigitalAccount offeredAccount(qint64 id, const QString& bank, const QString& title) {
    DigitalAccount account;
    account.id = id;
    account.bankName = bank;
    account.accountTitle = title;
    account.accountNumber = QStringLiteral("0300");
    return account;
}

// Two SIMs; Jazz has packages at 50 and 100 and, like every SIM, the unlinked one at 75; Zong has
// one at 149.50. Two accounts, newest first.
ServiceSaleDialog::Offer shopOffer() {
    // The rows below refer to these entries by position, so reordering a list changes what they
    // choose. Accounts and SIMs count from 0, but the package drop-down puts "No Package" first,
    // so entry n is package n - 1 of the SIM's list.
    ServiceSaleDialog::Offer offer;
    offer.sims = {offeredSim(1, QStringLiteral("Jazz"), QStringLiteral("0300-1111111")),
                  offeredSim(2, QStringLiteral("Zong"), std::nullopt)};
    // The same package goes into both lists, at a different place in each: entry 2 of the
    // drop-down under Jazz, entry 1 under Zong. Both lists are kept in rising price: 50, 75, 100
    // and 75, 149.50.
    const SimPackage all = offeredPackage(30, QStringLiteral("All nets"), 75, std::nullopt);
    offer.packagesBySim.insert(1, {offeredPackage(11, QStringLiteral("Jazz 50"), 50, 1), all,
                                   offeredPackage(12, QStringLiteral("Jazz 100"), 100, 1)});
    offer.packagesBySim.insert(2, {all, offeredPackage(21, QStringLiteral("Zong week"), 149.50, 2)});
    offer.accounts = {offeredAccount(7, QStringLiteral("EasyPaisa"), QStringLiteral("Corner Shop")),
                      offeredAccount(8, QStringLiteral("JazzCash"), QStringLiteral("Owner"))};
    return offer;
}

// A line written out with the fields it carries, in a fixed order.
QString describeServiceLine(const PosProvider::ServiceLine& line) {
    // Title, description and price are present in each line, while the optional fields are added
    // only when set. Comparing the whole string therefore also catches a field that should have
    // stayed unset: a bag at 30 must give exactly "Bag ; Bag ; 30.00", with nothing after the
    // price.
    QStringList parts{line.title, line.description, line.price.toString()};
    if (line.simId) {
        parts << QStringLiteral("sim %1").arg(*line.simId);
    }
    if (line.packageId) {
        parts << QStringLiteral("package %1").arg(*line.packageId);
    }
    if (line.accountId) {
        parts << QStringLiteral("account %1").arg(*line.accountId);
    }
    // The transfer type is written without a label, so it appears as plain "Cash In" or "Cash Out"
    // between the account and the transfer amount.
    if (line.digitalTxType) {
        parts << *line.digitalTxType;
    }
    if (line.transferAmount) {
        parts << QStringLiteral("transfer ") + line.transferAmount->toString();
    }
    if (line.fee) {
        parts << QStringLiteral("fee ") + line.fee->toString();
    }
    if (line.paymentMode) {
        parts << QStringLiteral("mode ") + *line.paymentMode;
    }
    if (line.feePaymentMethod) {
        parts << QStringLiteral("via ") + *line.feePaymentMethod;
    }
    if (line.customerPhone) {
        parts << QStringLiteral("phone ") + *line.customerPhone;
    }
    return parts.join(QStringLiteral(" ; "));
}

// Null and empty differ here: a null text leaves the field untouched, so a preset or a package
// price survives, while an empty text clears the field and types nothing. Other text replaces what
// was there, key by key as a cashier would type it.
void setFieldIfGiven(QLineEdit* field, const QString& text) {
    if (!text.isNull()) {
        field->clear();
        QTest::keyClicks(field, text);
    }
}

} // namespace

// The service sale dialog on its own: the presets of the keys, how the form reacts to choices, the
// checks and the line of the add action, and Enter held while it is open.
class ServiceSaleDialogTest : public QObject {
    Q_OBJECT

    QList<PosProvider::ServiceLine> added;

    // The callback only records the line and never objects to it, so any refusal seen in a test
    // using this dialog comes from the dialog itself. It captures the test object, which outlives
    // the dialogs made in its slots.
    std::unique_ptr<ServiceSaleDialog> makeDialog(ServiceSaleDialog::Offer offer) {
        auto dialog = std::make_unique<ServiceSaleDialog>(
            std::move(offer), [this](const PosProvider::ServiceLine& line) { added.append(line); });
        // A child widget reports itself visible only when its window is shown, so without this the
        // isVisible() checks on the boxes and notes would fail.
        dialog->show();
        return dialog;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so a row sees only its own
    // lines and toasts.
    void init() {
        added.clear();
        AppNotifier::reset();
        ShortcutContextManager::clearEnterHandler();
    }

    // Runs after a failed row too, when the test function has returned early and its local objects
    // are gone. It matters after enterIsHeldWhileOpen(), which ends with a handler registered for
    // a local object.
    void cleanup() { ShortcutContextManager::clearEnterHandler(); }

    // What each key's preset chooses and fills (a null text: the field is not checked).
    void presets_data() {
        QTest::addColumn<int>("mode"); // -1: the "Add Service" button
        QTest::addColumn<bool>("stocked"); // SIMs and accounts offered
        // An empty text in the columns from here on means nothing chosen or an empty field.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sim");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("transactionType");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");

        const int easyLoad = static_cast<int>(ServiceMode::easyLoad);
        QTest::newRow("no mode chooses nothing")
            << -1 << true << "" << "" << "" << "" << "Cash Out" << "" << "" << "" << "";
        QTest::newRow("easy load takes the first SIM")
            << easyLoad << true << "Easy Load" << "Jazz" << "" << "" << "Cash Out" << "" << "" << "" << "";
        // The row hands over only the SIM, so the package and the amount of 50 are the dialog's
        // own choice. Jazz 50 is both the first and the cheapest package in that SIM's list.
        QTest::newRow("package load takes the cheapest package of the first SIM")
            << static_cast<int>(ServiceMode::packageLoad) << true << "Easy Load" << "Jazz" << "Jazz 50" << ""
            << "Cash Out" << "50" << "" << "" << "";
        // The kind is still switched to Easy Load, so the form opens ready even though there is
        // nothing to choose from.
        QTest::newRow("package load without SIMs chooses none")
            << static_cast<int>(ServiceMode::packageLoad) << false << "Easy Load" << "" << "" << "" << "Cash Out"
            << "" << "" << "" << "";
        QTest::newRow("cash in takes the newest account and a fee of 10")
            << static_cast<int>(ServiceMode::digitalCashIn) << true << "Digital Transfer" << "" << ""
            << "EasyPaisa" << "Cash In" << "" << "10" << "" << "";
        // The fee depends on the mode alone and not on an account being found: 10 for cash in, 20
        // for cash out.
        QTest::newRow("cash out without accounts still presets the fee of 20")
            << static_cast<int>(ServiceMode::digitalCashOut) << false << "Digital Transfer" << "" << "" << ""
            << "Cash Out" << "" << "20" << "" << "";
        QTest::newRow("bag") << static_cast<int>(ServiceMode::bag) << true << "Bag" << "" << "" << "" << "Cash Out"
                             << "" << "" << "Bag" << "Shopping bag";
        QTest::newRow("delivery") << static_cast<int>(ServiceMode::delivery) << true << "Delivery" << "" << "" << ""
                                  << "Cash Out" << "" << "" << "Delivery" << "Home delivery";
        QTest::newRow("installation") << static_cast<int>(ServiceMode::installation) << true << "Installation" << ""
                                      << "" << "" << "Cash Out" << "" << "" << "Installation"
                                      << "Installation service";
        QTest::newRow("repair") << static_cast<int>(ServiceMode::repair) << true << "Repair" << "" << "" << ""
                                << "Cash Out" << "" << "" << "Repair" << "Repair service";
    }

    void presets() {
        QFETCH(int, mode);
        QFETCH(bool, stocked);
        ServiceSaleDialog::Offer offer = shopOffer();
        if (!stocked) {
            offer.sims.clear();
            offer.packagesBySim.clear();
            offer.accounts.clear();
        }
        // As the order panel fills them: the first SIM or account, and the transfer type.
        if (mode >= 0) {
            // The column holds an int so that -1 can mean no mode at all; only values from 0 up
            // are turned back into the enum.
            const auto preset = static_cast<ServiceMode>(mode);
            offer.mode = preset;
            // The emptiness test has to come first, because first() must not be called on an empty
            // list. The SIM id then stays unset, as in the row without SIMs.
            if ((preset == ServiceMode::easyLoad || preset == ServiceMode::packageLoad) && !offer.sims.isEmpty()) {
                offer.initialSimId = offer.sims.first().id;
            }
            if (preset == ServiceMode::digitalCashIn || preset == ServiceMode::digitalCashOut) {
                if (!offer.accounts.isEmpty()) {
                    offer.initialAccountId = offer.accounts.first().id;
                }
                // Set outside the account check, so a transfer preset carries its type even when
                // no account is offered.
                offer.initialDigitalTxType =
                    preset == ServiceMode::digitalCashIn ? QStringLiteral("Cash In") : QStringLiteral("Cash Out");
            }
        }
        const auto dialog = makeDialog(offer);

        QFETCH(QString, kind);
        QFETCH(QString, sim);
        QFETCH(QString, package);
        QFETCH(QString, account);
        QFETCH(QString, transactionType);
        QFETCH(QString, amount);
        QFETCH(QString, fee);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QCOMPARE(dialog->selectedService(), kind);
        // An unset choice becomes a null QString, which Qt compares as equal to the empty text of
        // the row. The same holds for the package and the account below.
        QCOMPARE(dialog->selectedSim() ? dialog->selectedSim()->name : QString(), sim);
        QCOMPARE(dialog->selectedPackage() ? dialog->selectedPackage()->name : QString(), package);
        QCOMPARE(dialog->selectedAccount() ? dialog->selectedAccount()->bankName : QString(), account);
        QCOMPARE(dialog->transactionType(), transactionType);
        QCOMPARE(dialog->amountField()->text(), amount);
        QCOMPARE(dialog->feeField()->text(), fee);
        QCOMPARE(dialog->titleField()->text(), title);
        QCOMPARE(dialog->descriptionField()->text(), description);
        // No preset changes who pays the fee, so this is the same for all rows.
        QCOMPARE(dialog->feePaymentMethod(), QStringLiteral("Cash"));
        // The button depends on the kind alone, not on a complete form. Package load without SIMs
        // has it enabled with no SIM and no amount; what is missing is reported when the line is
        // added.
        QCOMPARE(dialog->addButton()->isEnabled(), !kind.isEmpty());
        // The drop-downs show what is chosen.
        QCOMPARE(dialog->simBox()->currentIndex() >= 0, !sim.isEmpty());
        QCOMPARE(dialog->accountBox()->currentIndex() >= 0, !account.isEmpty());
        // Without any account the list would open empty: in its place the form says where accounts
        // are made.
        const bool transfer = kind == QLatin1String("Digital Transfer");
        // In a transfer exactly one of the box and the note is visible, and for the other kinds
        // neither is. Both expressions are needed to pin that down.
        QCOMPARE(dialog->accountBox()->isVisible(), transfer && stocked);
        QCOMPARE(dialog->noAccountsNote()->isVisible(), transfer && !stocked);
        QCOMPARE(dialog->noAccountsNote()->text(),
                 QStringLiteral("No digital accounts yet. Add them under Mobile Load > Digital Accounts "
                                "(turn Mobile Load on in Settings)."));
        // Only the start is compared, because the entry goes on with the number, as in "Jazz
        // (0300-1111111)".
        if (!sim.isEmpty()) {
            QVERIFY(dialog->simBox()->currentText().startsWith(sim));
        }
        // The price can be fixed in the text because the only preset row with a package expects
        // Jazz 50.
        if (!package.isEmpty()) {
            QCOMPARE(dialog->packageBox()->currentText(), package + QStringLiteral(" - Rs 50"));
        }
    }

    // The add action's checks in their order, and the line it hands over. Text columns: a null text
    // leaves the field as the kind left it.
    void addAction_data() {
        QTest::addColumn<QString>("kind");
        // These are positions in the drop-downs, not ids: SIM entry 0 is id 1, and account entry 0
        // is id 7.
        QTest::addColumn<int>("sim"); // entry of the SIM drop-down; -1: none chosen
        QTest::addColumn<int>("package"); // entry of the package drop-down; -1: none chosen
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("transactionType"); // empty: as it is
        QTest::addColumn<bool>("feeFromAccount");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("phone");
        // A row fills either this or the line. An empty refusal means that the add must succeed
        // and the line column is compared; otherwise the line is not looked at.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("line");

        // Default-constructed and so null, which setFieldIfGiven() skips. Writing "" in a row
        // instead is not null and empties the field, so the two must not be swapped.
        const QString keep;
        // Both title and amount are empty here, so the expected message also fixes that the title
        // is checked before the amount.
        QTest::newRow("no kind: Enter asks for a title")
            << "" << -1 << -1 << -1 << "" << false << keep << keep << keep << keep << keep
            << "Please enter service title" << "";
        // The amount is valid, leaving the missing SIM as the only reason to refuse.
        QTest::newRow("easy load without a SIM")
            << "Easy Load" << -1 << -1 << -1 << "" << false << "100" << keep << keep << keep << keep
            << "Please select a SIM" << "";
        QTest::newRow("easy load, custom amount with blanks around")
            << "Easy Load" << 0 << -1 << -1 << "" << false << " 100 " << keep << keep << keep << keep << ""
            << "Easy Load - Jazz ; Easy Load ; 100.00 ; sim 1";
        // Choosing the package fills 50 and typing then replaces it with 75. The line sells at the
        // typed figure but still names package 11.
        QTest::newRow("easy load, package then the amount changed to 75")
            << "Easy Load" << 0 << 1 << -1 << "" << false << "75" << keep << keep << keep << keep << ""
            << "Easy Load - Jazz ; Package: Jazz 50 ; 75.00 ; sim 1 ; package 11";
        // Nothing is typed, so the price must pass from the package through the amount field
        // without losing its decimals.
        QTest::newRow("package priced 149.50 sells at 149.50")
            << "Easy Load" << 1 << 2 << -1 << "" << false << keep << keep << keep << keep << keep << ""
            << "Easy Load - Zong ; Package: Zong week ; 149.50 ; sim 2 ; package 21";
        // The package belongs to no SIM, so the line's SIM id 2 has to come from the chosen SIM
        // and not from the package.
        QTest::newRow("unlinked package under the second SIM")
            << "Easy Load" << 1 << 1 << -1 << "" << false << keep << keep << keep << keep << keep << ""
            << "Easy Load - Zong ; Package: All nets ; 75.00 ; sim 2 ; package 30";
        // Entry 0 is "No Package (Custom Amount)", which fills in no price, so the amount stays
        // empty and is refused.
        QTest::newRow("no package entry leaves the amount to type")
            << "Easy Load" << 0 << 0 << -1 << "" << false << keep << keep << keep << keep << keep
            << "Please enter valid amount" << "";
        QTest::newRow("transfer without an account")
            << "Digital Transfer" << -1 << -1 << -1 << "" << false << "1000" << "20" << keep << keep << keep
            << "Please select a Digital Account" << "";
        QTest::newRow("negative fee")
            << "Digital Transfer" << -1 << -1 << 0 << "" << false << "1000" << "-5" << keep << keep << keep
            << "Fee cannot be negative" << "";
        // Both figures are wrong and a single toast is expected, so this row fixes the order of
        // the two checks.
        QTest::newRow("the fee is checked before the amount")
            << "Digital Transfer" << -1 << -1 << 0 << "" << false << "abc" << "-5" << keep << keep << keep
            << "Fee cannot be negative" << "";
        // A cash-in is paid out of the drawer: the customer is charged the fee only.
        QTest::newRow("cash in 1000 with a fee of 20 paid in cash")
            << "Digital Transfer" << -1 << -1 << 0 << "Cash In" << false << "1000" << "20" << keep << keep << keep
            << ""
            << "Cash In - EasyPaisa ; Transfer: Rs.1000.0 | Fee: Rs.20.0 ; 20.00 ; account 7 ; Cash In ; "
               "transfer 1000.00 ; fee 20.00 ; mode Cash ; via Cash";
        // With no fee the price is the amount alone, 1500.50. The description writes the same sum
        // as 1500.5, since it uses summaryAmount() while the other fields use the usual money
        // text.
        QTest::newRow("empty fee counts as none")
            << "Digital Transfer" << -1 << -1 << 1 << "" << false << "1500.5" << "" << keep << keep << keep << ""
            << "Cash Out - JazzCash ; Transfer: Rs.1500.5 | Fee: Rs.0.0 ; 1500.50 ; account 8 ; Cash Out ; "
               "transfer 1500.50 ; fee 0.00 ; mode Cash ; via Cash";
        // Letters are treated differently in the two fields: in the fee they become 0.00 and the
        // sale goes on, while in the amount they are refused, as the "ten" row shows.
        QTest::newRow("a fee in letters counts as none")
            << "Digital Transfer" << -1 << -1 << 0 << "" << false << "200" << "abc" << keep << keep << keep << ""
            << "Cash Out - EasyPaisa ; Transfer: Rs.200.0 | Fee: Rs.0.0 ; 200.00 ; account 7 ; Cash Out ; "
               "transfer 200.00 ; fee 0.00 ; mode Cash ; via Cash";
        // The fee of a cash-out paid from the account stays there: the customer pays the amount only.
        QTest::newRow("fee from the account, with the customer's phone")
            << "Digital Transfer" << -1 << -1 << 0 << "" << true << "999.99" << "12.25" << keep << keep
            << " 0333-1234567 " << ""
            << "Cash Out - EasyPaisa ; Transfer: Rs.999.99 | Fee: Rs.12.25 ; 999.99 ; account 7 ; Cash Out ; "
               "transfer 999.99 ; fee 12.25 ; mode Cash ; via Account ; phone 0333-1234567";
        // Zero is the boundary: an amount has to be above it to be sold.
        QTest::newRow("amount 0") << "Bag" << -1 << -1 << -1 << "" << false << "0" << keep << keep << keep << keep
                                  << "Please enter valid amount" << "";
        QTest::newRow("amount -3") << "Bag" << -1 << -1 << -1 << "" << false << "-3" << keep << keep << keep << keep
                                   << "Please enter valid amount" << "";
        QTest::newRow("amount empty") << "Bag" << -1 << -1 << -1 << "" << false << "" << keep << keep << keep << keep
                                      << "Please enter valid amount" << "";
        QTest::newRow("amount in letters") << "Bag" << -1 << -1 << -1 << "" << false << "ten" << keep << keep << keep
                                           << keep << "Please enter valid amount" << "";
        // The preset "Shopping bag" is cleared on purpose. The line does not carry an empty
        // description but the text "Bag" in its place.
        QTest::newRow("bag with its description emptied")
            << "Bag" << -1 << -1 << -1 << "" << false << "30" << keep << keep << "" << keep << ""
            << "Bag ; Bag ; 30.00";
        QTest::newRow("repair as preset")
            << "Repair" << -1 << -1 << -1 << "" << false << "500" << keep << keep << keep << keep << ""
            << "Repair ; Repair service ; 500.00";
        // The title is not trimmed, unlike the amount and the phone. Its two blanks and the blank
        // of the separator make the three blanks at the start of the expected line.
        QTest::newRow("a title of blanks passes")
            << "Delivery" << -1 << -1 << -1 << "" << false << "200" << keep << "  " << keep << keep << ""
            << "   ; Home delivery ; 200.00";
        // The amount is valid and the preset title is cleared, so only the title can be refused.
        QTest::newRow("an empty title is refused")
            << "Installation" << -1 << -1 << -1 << "" << false << "200" << keep << "" << keep << keep
            << "Please enter service title" << "";
    }

    void addAction() {
        QFETCH(QString, kind);
        QFETCH(int, sim);
        QFETCH(int, package);
        QFETCH(int, account);
        QFETCH(QString, transactionType);
        QFETCH(bool, feeFromAccount);
        QFETCH(QString, amount);
        QFETCH(QString, fee);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, phone);
        QFETCH(QString, refusal);
        QFETCH(QString, line);
        const auto dialog = makeDialog(shopOffer());
        // The order of these steps matters. A new kind empties the fields, a new SIM drops the
        // package and the amount, and a package writes its price into the amount. Typing before
        // choosing would lose the typed text.
        if (!kind.isEmpty()) {
            QTest::mouseClick(dialog->chip(kind), Qt::LeftButton);
        }
        if (sim >= 0) {
            dialog->simBox()->setCurrentIndex(sim);
        }
        if (package >= 0) {
            dialog->packageBox()->setCurrentIndex(package);
        }
        if (account >= 0) {
            dialog->accountBox()->setCurrentIndex(account);
        }
        // Only "Cash In" needs a click, because the form starts on "Cash Out".
        if (transactionType == QLatin1String("Cash In")) {
            QTest::mouseClick(dialog->cashInButton(), Qt::LeftButton);
        }
        if (feeFromAccount) {
            QTest::mouseClick(dialog->feeByAccountButton(), Qt::LeftButton);
        }
        setFieldIfGiven(dialog->amountField(), amount);
        setFieldIfGiven(dialog->feeField(), fee);
        setFieldIfGiven(dialog->titleField(), title);
        setFieldIfGiven(dialog->descriptionField(), description);
        setFieldIfGiven(dialog->phoneField(), phone);
        // Read after all steps, so it also covers an amount filled by a package. It is compared
        // below to show that a refusal leaves the cashier's input in place.
        const QString amountTyped = dialog->amountField()->text();

        // Enter reaches the add action even while the button is disabled (no kind).
        ShortcutContextManager::triggerEnter();

        if (!refusal.isEmpty()) {
            QVERIFY(added.isEmpty());
            QVERIFY(dialog->isVisible());
            // Comparing the whole list shows that one refusal gives exactly one message, even when
            // several fields are wrong.
            QCOMPARE(toastTexts(), QStringList{refusal});
            QCOMPARE(AppNotifier::queue().toasts().first().type, AppNotifType::error);
            QCOMPARE(dialog->amountField()->text(), amountTyped);
            QCOMPARE(dialog->selectedService(), kind);
            return;
        }
        QCOMPARE(added.size(), 1);
        QCOMPARE(describeServiceLine(added.first()), line);
        QVERIFY(!dialog->isVisible());
        // A hidden dialog could also have been cancelled; the result tells that it closed because
        // the line was added.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(toastTexts().isEmpty());
    }

    // A figure refused at a click on "Add to Cart", by the dialog or by the till (a label as the amount
    // or the fee): said, and the focus goes from the button to the field that holds it, where the
    // cashier's next keys mend it. The till looks at a transfer's amount before its fee.
    void aRefusedFigureHasTheFocus_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("title"); // null: as preset
        QTest::addColumn<QString>("refused"); // the field that gets the focus
        const QString label = QStringLiteral("8961234953000");
        QTest::newRow("a bag's amount of 0") << "Bag" << "0" << QString() << QString() << "amount";
        QTest::newRow("a bag's amount, a label") << "Bag" << label << QString() << QString() << "amount";
        QTest::newRow("an empty title") << "Installation" << "200" << QString() << "" << "title";
        QTest::newRow("a negative fee") << "Digital Transfer" << "1000" << "-5" << QString() << "fee";
        QTest::newRow("a transfer's amount, a label") << "Digital Transfer" << label << "20" << QString() << "amount";
        QTest::newRow("a transfer's fee, a label") << "Digital Transfer" << "1000" << label << QString() << "fee";
        // The amount gets the focus when both are refused. This is the till's order and the
        // reverse of the dialog's own check, where a negative fee is reported before a bad amount.
        QTest::newRow("both, labels") << "Digital Transfer" << label << label << QString() << "amount";
    }

    void aRefusedFigureHasTheFocus() {
        QFETCH(QString, kind);
        QFETCH(QString, amount);
        QFETCH(QString, fee);
        QFETCH(QString, title);
        QFETCH(QString, refused);
        // A real till takes the place of the recording list, so that its own refusals reach the
        // dialog. It is captured by reference and declared first, so it is destroyed after the
        // dialog.
        PosProvider till;
        ServiceSaleDialog dialog(shopOffer(), [&till](const PosProvider::ServiceLine& line) {
            till.addServiceToCart(line);
        });
        dialog.show();
        QTest::mouseClick(dialog.chip(kind), Qt::LeftButton);
        // Without an account the transfer would be refused for that reason and the figures would
        // never be looked at.
        if (kind == QLatin1String("Digital Transfer")) {
            dialog.accountBox()->setCurrentIndex(0);
        }
        setFieldIfGiven(dialog.amountField(), amount);
        setFieldIfGiven(dialog.feeField(), fee);
        setFieldIfGiven(dialog.titleField(), title);

        // A click on the button is used rather than triggerEnter(), since the case tested is the
        // focus coming back from the button to a field.
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);

        QVERIFY(dialog.isVisible());
        // The dialog staying open is not enough: the cart must also be empty, so the refused line
        // was not taken on the way.
        QCOMPARE(till.itemCount(), 0);
        QCOMPARE(toastTexts().size(), 1);
        QLineEdit* field = refused == QLatin1String("amount") ? dialog.amountField()
                           : refused == QLatin1String("fee")  ? dialog.feeField()
                                                              : dialog.titleField();
        // The dialog's own focusWidget() names the child that last received the focus within it,
        // so the check does not depend on the window being active on the test machine.
        QCOMPARE(dialog.focusWidget(), field);
    }

    // The choices reshape the form: a SIM drops the package and the amount, a package fills its price,
    // the "No Package" entry empties it; another kind empties the amount, fee and account but keeps
    // the transfer type and who pays the fee.
    void choicesReshapeTheForm() {
        const auto dialog = makeDialog(shopOffer());
        QVERIFY(!dialog->addButton()->isEnabled());
        QTest::mouseClick(dialog->chip(QStringLiteral("Easy Load")), Qt::LeftButton);
        QVERIFY(dialog->addButton()->isEnabled());
        QCOMPARE(dialog->packageBox()->count(), 1); // no SIM yet: only "No Package"
        dialog->simBox()->setCurrentIndex(0);
        // "No Package" plus the three packages listed for Jazz.
        QCOMPARE(dialog->packageBox()->count(), 4);
        QCOMPARE(dialog->packageBox()->itemText(0), QStringLiteral("No Package (Custom Amount)"));
        // A whole price is shown without decimals, while 149.50 further down keeps both of them.
        QCOMPARE(dialog->packageBox()->itemText(2), QStringLiteral("All nets - Rs 75"));
        QCOMPARE(dialog->simBox()->itemText(0), QStringLiteral("Jazz (0300-1111111)"));
        QCOMPARE(dialog->simBox()->itemText(1), QStringLiteral("Zong "));
        // Entry 3 is the third package of the list, Jazz 100 with id 12, and its price lands in
        // the amount field.
        dialog->packageBox()->setCurrentIndex(3);
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("100"));
        QCOMPARE(dialog->selectedPackage()->id, std::optional<qint64>(12));
        dialog->packageBox()->setCurrentIndex(0);
        QVERIFY(!dialog->selectedPackage());
        QVERIFY(dialog->amountField()->text().isEmpty());
        // A package is chosen again so that the change of SIM on the next line has a package and
        // an amount to drop.
        dialog->packageBox()->setCurrentIndex(1);
        dialog->simBox()->setCurrentIndex(1);
        QCOMPARE(dialog->selectedSim()->name, QStringLiteral("Zong"));
        QVERIFY(!dialog->selectedPackage());
        QVERIFY(dialog->amountField()->text().isEmpty());
        QCOMPARE(dialog->packageBox()->itemText(2), QStringLiteral("Zong week - Rs 149.50"));

        // Leaving Easy Load gives up the SIM. The note below is the one for "Cash Out", the type
        // that applies before anything is clicked.
        QTest::mouseClick(dialog->chip(QStringLiteral("Digital Transfer")), Qt::LeftButton);
        QVERIFY(!dialog->selectedSim());
        QCOMPARE(dialog->transferNote()->text(),
                 QStringLiteral("Customer gives you cash. You will send money to their account."));
        // Every transfer field is filled and both switches are moved, so that the return from
        // another kind can show which of them are emptied and which are kept.
        dialog->accountBox()->setCurrentIndex(1);
        QTest::mouseClick(dialog->cashInButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->feeByAccountButton(), Qt::LeftButton);
        QTest::keyClicks(dialog->amountField(), QStringLiteral("1000"));
        QTest::keyClicks(dialog->feeField(), QStringLiteral("20"));
        QTest::keyClicks(dialog->phoneField(), QStringLiteral("0333"));
        QCOMPARE(dialog->transferNote()->text(),
                 QStringLiteral("Customer will send you money digitally. You will give them cash."));
        QTest::mouseClick(dialog->cashOutButton(), Qt::LeftButton);
        QCOMPARE(dialog->feeField()->text(), QStringLiteral("20")); // the type leaves the fee alone

        // The detour through another kind is what triggers the reset; coming back to the transfer
        // then shows its result.
        QTest::mouseClick(dialog->chip(QStringLiteral("Bag")), Qt::LeftButton);
        QCOMPARE(dialog->titleField()->text(), QStringLiteral("Bag"));
        QCOMPARE(dialog->descriptionField()->text(), QStringLiteral("Shopping bag"));
        QTest::mouseClick(dialog->chip(QStringLiteral("Digital Transfer")), Qt::LeftButton);
        QVERIFY(!dialog->selectedAccount());
        QCOMPARE(dialog->accountBox()->currentIndex(), -1);
        QVERIFY(dialog->amountField()->text().isEmpty());
        QVERIFY(dialog->feeField()->text().isEmpty());
        QVERIFY(dialog->phoneField()->text().isEmpty());
        QCOMPARE(dialog->transactionType(), QStringLiteral("Cash Out"));
        // The form starts with "Cash", so this value can only come from the click made before the
        // detour.
        QCOMPARE(dialog->feePaymentMethod(), QStringLiteral("Account"));
        // The one amount field sits in the shown form.
        QVERIFY(dialog->amountField()->isVisible());
    }

    // The dialog holds Enter while it is open, however it closes it hands Enter back to whoever had
    // it (the till), and a handler registered meanwhile is left alone.
    void enterIsHeldWhileOpen_data() {
        QTest::addColumn<QString>("closing");
        QTest::newRow("a line added") << "add";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close icon") << "close";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("destroyed while open") << "destroy";
    }

    void enterIsHeldWhileOpen() {
        QFETCH(QString, closing);
        // Stands in for the till screen only as the owner of an Enter handler; the counter tells
        // whether that handler really runs.
        QObject till;
        int tillEnters = 0;
        ShortcutContextManager::setEnterHandler([&tillEnters] { ++tillEnters; }, &till);
        ServiceSaleDialog::Offer offer = shopOffer();
        // The bag preset brings its own title and description, so an amount is all that is needed
        // for the add case to succeed.
        offer.mode = ServiceMode::bag;
        auto dialog = makeDialog(offer);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(ShortcutContextManager::enterHandlerOwner(), dialog.get());
        QTest::keyClicks(dialog->amountField(), QStringLiteral("20"));

        if (closing == QLatin1String("add")) {
            // Enter goes to the dialog's handler here and not to the till's, so the till's count
            // is still 0 afterwards.
            ShortcutContextManager::triggerEnter();
            QCOMPARE(added.size(), 1);
        } else if (closing == QLatin1String("cancel")) {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else if (closing == QLatin1String("close")) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("serviceCloseButton")), Qt::LeftButton);
        } else if (closing == QLatin1String("escape")) {
            QTest::keyClick(dialog->amountField(), Qt::Key_Escape);
        } else {
            // Destroys the dialog without closing it first, so Enter has to be handed back during
            // destruction. The pointer is null afterwards, which is why the visibility check below
            // is guarded.
            dialog.reset();
        }
        if (dialog) {
            QVERIFY(!dialog->isVisible());
        }
        // Both parts must be back: the owner, and the callback itself, which the next Enter proves
        // by raising the count from 0 to 1.
        QCOMPARE(ShortcutContextManager::enterHandlerOwner(), &till);
        ShortcutContextManager::triggerEnter();
        QCOMPARE(tillEnters, 1);
        // Counted after that last Enter, so it also shows that the closed dialog did not add
        // another line.
        QCOMPARE(added.size(), closing == QLatin1String("add") ? 1 : 0);

        // Another owner took Enter while a second dialog was open: closing it leaves that one.
        auto second = makeDialog(shopOffer());
        QObject other;
        // Replaces the second dialog's handler while it is open. If closing handed Enter back
        // regardless, the till's handler would overwrite this one.
        ShortcutContextManager::setEnterHandler([] {}, &other);
        second->reject();
        QCOMPARE(ShortcutContextManager::enterHandlerOwner(), &other);
    }

    // Enter pressed in a field is not taken by a button of the dialog: it is left to the shell.
    void enterInAFieldIsLeftToTheShell() {
        ServiceSaleDialog::Offer offer = shopOffer();
        offer.mode = ServiceMode::repair;
        const auto dialog = makeDialog(offer);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // A focused push button in a Qt dialog would normally be clicked by Return. The dialog
        // still being visible shows that Cancel did not react.
        dialog->cancelButton()->setFocus();
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        // With the repair preset and an amount the form is complete, so an "Add to Cart" set off
        // by Return would succeed and show up in the recorded lines.
        QTest::keyClicks(dialog->amountField(), QStringLiteral("20"));
        QTest::keyClick(dialog->amountField(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY(added.isEmpty());
    }

    void transferSummaryAmounts_data() {
        // The written form has at least one decimal and drops a second one that is zero: 1500.50
        // becomes 1500.5, 1000 becomes 1000.0, and 12.25 stays as it is.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << "1000" << "1000.0";
        QTest::newRow("one decimal") << "1500.5" << "1500.5";
        QTest::newRow("two decimals") << "12.25" << "12.25";
        QTest::newRow("zero") << "0" << "0.0";
        QTest::newRow("no grouping") << "1234567" << "1234567.0";
    }

    void transferSummaryAmounts() {
        QFETCH(QString, amount);
        QFETCH(QString, written);
        // The parse result is dereferenced unchecked, so each row must hold a text that parses as
        // money. The function is static and needs no dialog.
        QCOMPARE(ServiceSaleDialog::summaryAmount(*Money::parse(amount)), written);
    }
};

// Supplies main() with the application object that widgets need and runs the private slots. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(ServiceSaleDialogTest)
#include "service_sale_dialog_test.moc"
