/*
 * Drives the form for adding or editing a digital account with typed text and button clicks, then
 * checks the toast and the account that was stored. Each case gets its own provider, which
 * openDialog() passes to a new dialog. Results are mostly read back from the local service, so a
 * case checks what was saved and not only what the form shows. The edit case also seeds its
 * account through that service before the dialog opens.
 */
#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_edit_digital_account_dialog.h"
#include "providers/digital_banking_provider.h"
#include "services/local_digital_banking_service.h"
#include "support/dialog_case.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

LocalDigitalBankingService& dialogAccounts() {
    return LocalDigitalBankingService::instance();
}

} // namespace

class AddEditDigitalAccountDialogTest : public QObject, private DialogCase<AddEditDigitalAccountDialog> {
    Q_OBJECT

    std::unique_ptr<DigitalBankingProvider> banking;

    // Without an account the dialog opens for adding; with one it opens for editing. The provider
    // is dereferenced here, so init() must have run first.
    void openDialog(std::optional<DigitalAccount> account = std::nullopt) {
        present(new AddEditDigitalAccountDialog(*banking, std::move(account), host.get()));
    }

private slots:
    void initTestCase() { AppTheme::loadResources(); }

    void init() {
        startCase();
        banking = std::make_unique<DigitalBankingProvider>();
    }

    // The reverse of init(): the provider goes last, so it still exists while endCase() winds up
    // the case whose dialog was given it.
    void cleanup() {
        endCase();
        banking.reset();
    }

    // The opening balance is optional: what does not read as an amount is 0; a negative one stays.
    void openingBalances_data() {
        QTest::addColumn<QString>("typed"); // replaces the "0" the field opens with
        QTest::addColumn<double>("stored");
        QTest::newRow("left at 0") << "0" << 0.0;
        QTest::newRow("emptied") << "" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("cents") << "1234.56" << 1234.56;
        QTest::newRow("negative") << "-50.25" << -50.25;
    }

    void openingBalances() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        openDialog();
        QCOMPARE(dialog->balance()->text(), QStringLiteral("0"));
        // The note about manual adjustments is not built at all when adding, so it is null and not
        // just hidden.
        QVERIFY(dialog->adjustmentNote() == nullptr);
        QTest::keyClicks(dialog->bankName(), QStringLiteral("EasyPaisa"));
        QTest::keyClicks(dialog->accountTitle(), QStringLiteral("Corner Shop"));
        QTest::keyClicks(dialog->accountNumber(), QStringLiteral("0300-1234567"));
        // setText() replaces the opening "0". Typed keys would be added to it, and the emptied row
        // could not be expressed by typing.
        dialog->balance()->setText(typed);
        save();
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Account Created!")});
        const QList<DigitalAccount> accounts = dialogAccounts().getAllAccounts();
        QCOMPARE(accounts.size(), 1);
        // The expected amount goes through the same Money conversion, so -50.25 is compared as
        // Money and not as a raw double.
        QCOMPARE(accounts.first().balance, Money::fromDouble(stored));
        QCOMPARE(accounts.first().status, 1);
        // The provider's own list must hold the new account too, not only the database.
        QCOMPARE(banking->accounts().size(), 1);
    }

    void requiredTextsAreChecked_data() {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("number");
        // Each row leaves just one of the three texts empty, so a failing row points at the field
        // whose check is missing.
        QTest::newRow("no number") << "EasyPaisa" << "Corner Shop" << "";
        QTest::newRow("no title") << "EasyPaisa" << "" << "0300";
        QTest::newRow("no bank") << "" << "Corner Shop" << "0300";
    }

    void requiredTextsAreChecked() {
        QFETCH(QString, bank);
        QFETCH(QString, title);
        QFETCH(QString, number);
        openDialog();
        QTest::keyClicks(dialog->bankName(), bank);
        QTest::keyClicks(dialog->accountTitle(), title);
        QTest::keyClicks(dialog->accountNumber(), number);
        // The refusal is checked straight after the click, with no wait: the toast must already be
        // there, the dialog still open and nothing stored.
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Please fill all required fields (*)")});
        QCOMPARE(AppNotifier::queue().toasts().first().type, AppNotifType::error);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialogAccounts().getAllAccounts().isEmpty());
    }

    // Editing opens the balance exactly as stored and keeps it when saved untouched; the account
    // is active again and no transfer is recorded.
    void editingKeepsTheExactBalance() {
        DigitalAccount account;
        account.bankName = QStringLiteral("Meezan");
        account.accountTitle = QStringLiteral("Corner Shop");
        account.accountNumber = QStringLiteral("0101-22");
        account.balance = Money::fromDouble(1234.56);
        // Starts at 0 so that the 1 expected after saving shows that the save itself sets the
        // status; an account already at 1 would prove nothing.
        account.status = 0;
        const qint64 id = dialogAccounts().addAccount(account);
        // The account is read back by its id, so the dialog edits the row as the database holds it
        // and not the local copy, which was never given the new id.
        openDialog(dialogAccounts().getAccountById(id));
        QVERIFY(dialog->isEditing());
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Edit Digital Account"));
        QCOMPARE(dialog->balance()->text(), QStringLiteral("1234.56"));
        QVERIFY(dialog->adjustmentNote() != nullptr);
        QCOMPARE(dialog->adjustmentNote()->text(), QStringLiteral("Manual adjustments bypass transaction logs."));
        save();
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Account Updated!")});
        const DigitalAccount stored = dialogAccounts().getAccountById(id).value();
        QCOMPARE(stored.balance, Money::fromDouble(1234.56));
        QCOMPARE(stored.status, 1);
        QCOMPARE(stored.accountNumber, QStringLiteral("0101-22"));
        // A balance saved through the form must leave no transaction waiting to be synchronised,
        // in line with the note shown above.
        QVERIFY(dialogAccounts().getUnsyncedTransactions().isEmpty());
    }

    // In Urdu every text is translated but the two hints.
    void urduKeepsOnlyTheHints() {
        // The language is set before the dialog is built, so its texts are made in Urdu from the
        // start.
        Lang::setCurrent(AppLanguage::ur);
        openDialog();
        QCOMPARE(dialog->titleLabel()->text(), Lang::translate(QStringLiteral("Add Digital Account")));
        // The comparison before this would also pass if translate() handed the English text back;
        // this one proves that a translation exists.
        QVERIFY(dialog->titleLabel()->text() != QStringLiteral("Add Digital Account"));
        QCOMPARE(dialog->saveButton()->text(), Lang::translate(QStringLiteral("Create Account")));
        QCOMPARE(dialog->accountNumber()->placeholderText(), QStringLiteral("03xx-xxxxxxx"));
        QCOMPARE(dialog->balance()->placeholderText(), QStringLiteral("0"));
        QCOMPARE(dialog->accountTitle()->placeholderText(), Lang::translate(QStringLiteral("e.g. Ahmed Raza")));
    }
};

QTEST_MAIN(AddEditDigitalAccountDialogTest)
#include "add_edit_digital_account_dialog_test.moc"
