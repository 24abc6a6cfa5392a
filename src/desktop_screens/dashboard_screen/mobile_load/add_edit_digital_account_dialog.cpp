/*
 * Shows one form for both creating and changing a digital account and hands the result to
 * DigitalBankingProvider. Whether an account was passed in decides everything: titles, labels,
 * starting texts and which provider call the save makes. A click on the save button starts
 * saveAccount as a coroutine, which checks the fields, waits for the provider and then either
 * closes the dialog or shows the reason for the failure. The dialog and the provider can both
 * disappear during that wait, so each is held through a QPointer and tested again afterwards.
 */
#include "desktop_screens/dashboard_screen/mobile_load/add_edit_digital_account_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "core/values/decimal_text.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/mobile_load/margin_preview.h"
#include "providers/digital_banking_provider.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QString accountDialogText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}
} // namespace

// The base class is built before the members, so its titles can still test the account parameter;
// after the move into _account, only the member and isEditing() may be used.
AddEditDigitalAccountDialog::AddEditDigitalAccountDialog(DigitalBankingProvider& accounts,
                                                         std::optional<DigitalAccount> account, QWidget* parent)
    : FinanceDialog(parent, account ? accountDialogText("Edit Digital Account") : accountDialogText("Add Digital Account"),
                    account ? accountDialogText("Update account details") : accountDialogText("Setup EasyPaisa, JazzCash, Bank"), 620)
    , _accounts(&accounts)
    , _account(std::move(account)) {
    setObjectName(QStringLiteral("digitalAccountDialog"));
    const DesignScale& scale = DesignScale::instance();
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(scale.w(16));
    grid->setVerticalSpacing(scale.h(12));
    _bankName = addField(grid, 0, 0, accountDialogText("Bank / Service Name *"), accountDialogText("e.g. EasyPaisa / Meezan"),
                         QStringLiteral("accountBankName"));
    _accountTitle = addField(grid, 0, 1, accountDialogText("Account Title *"), accountDialogText("e.g. Ahmed Raza"), QStringLiteral("accountTitle"));
    _accountNumber = addField(grid, 1, 0, accountDialogText("Account / Mobile Number *"), QStringLiteral("03xx-xxxxxxx"),
                              QStringLiteral("accountNumber"), true);
    _balance = addField(grid, 1, 1, isEditing() ? accountDialogText("Current Balance (Rs)") : accountDialogText("Opening Balance (Rs)"),
                        QStringLiteral("0"), QStringLiteral("accountBalance"), true);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The note exists only while editing, so adjustmentNote() returns null for a new account.
    if (isEditing()) {
        _note = new QLabel(accountDialogText("Manual adjustments bypass transaction logs."), this);
        _note->setObjectName(QStringLiteral("balanceAdjustmentNote"));
        _note->setStyleSheet(QStringLiteral("color: #FF9800; font-size: %1px;").arg(scale.font(12)));
        grid->addWidget(_note, 2, 1);
    }
    content()->addLayout(grid);
    addButtons(accountDialogText("Cancel"), isEditing() ? accountDialogText("Save Changes") : accountDialogText("Create Account"));

    if (isEditing()) {
        _bankName->setText(_account->bankName);
        _accountTitle->setText(_account->accountTitle);
        _accountNumber->setText(_account->accountNumber);
        _balance->setText(DecimalText::plain(_account->balance));
    } else {
        _balance->setText(QStringLiteral("0"));
    }
    // The click handler cannot wait for the coroutine, so the task is started detached and
    // saveAccount reports its own outcome.
    connect(saveButton(), &QPushButton::clicked, this,
            [this] { DetachedTask::start(saveAccount(), QStringLiteral("Save account")); });
}

void AddEditDigitalAccountDialog::showMessage(const QString& message, bool isError) {
    if (isError) {
        AppNotifier::error(this, message);
    } else {
        AppNotifier::success(this, message);
    }
}

QCoro::Task<void> AddEditDigitalAccountDialog::saveAccount() {
    // Clicks that arrive while the button is busy are dropped, so one form is not saved twice. The
    // pointer is null once the provider has been destroyed.
    if (saveButton()->isBusy() || !_accounts) {
        co_return;
    }
    const QString bankName = _bankName->text();
    const QString title = _accountTitle->text();
    const QString number = _accountNumber->text();
    if (bankName.isEmpty() || title.isEmpty() || number.isEmpty()) {
        showMessage(accountDialogText("Please fill all required fields (*)"), true);
        co_return;
    }
    // The balance is not among the required fields and has no lower bound here, so an opening
    // balance of 0 goes through.
    const Money balance = MarginPreview::typedAmount(_balance->text());
    // This pointer lives in the coroutine, not in the dialog, so it can still be asked after the
    // dialog is gone.
    QPointer<AddEditDigitalAccountDialog> self(this);
    setSaving(true);
    bool saved = false;
    if (isEditing()) {
        // The record is built afresh: only id and createdOn come from the opened account, so a
        // field added to DigitalAccount must be copied here too or an edit will send its default.
        DigitalAccount changed;
        changed.id = _account->id;
        changed.bankName = bankName;
        changed.accountTitle = title;
        changed.accountNumber = number;
        changed.balance = balance;
        changed.status = 1;
        changed.createdOn = _account->createdOn;
        // The value 0 marks the edited account as not yet synced; AccountTableModel shows anything
        // but 1 as Pending.
        changed.isSynced = 0;
        saved = co_await _accounts->updateAccount(changed);
    } else {
        saved = co_await _accounts->addAccount(bankName, title, number, balance);
    }
    // If the dialog was destroyed during the wait, no member may be touched, not even to end the
    // saving state.
    if (!self) {
        co_return;
    }
    // The saving state ends before the result is looked at, so a failed save leaves the form open
    // for another try.
    setSaving(false);
    if (saved) {
        showMessage(isEditing() ? accountDialogText("Account Updated!") : accountDialogText("Account Created!"));
        accept();
        co_return;
    }
    // The provider is tested again because it may have gone during the wait. A missing or empty
    // message falls back to the general text below.
    const QString reason = _accounts ? _accounts->errorMessage().value_or(QString()) : QString();
    showMessage(reason.isEmpty() ? accountDialogText("Failed to save account") : reason, true);
}
