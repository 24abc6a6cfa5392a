#pragma once

#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"
#include "models/digital_account.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class DigitalBankingProvider;
class QLabel;
class QLineEdit;

// Adds a digital wallet or bank account, or edits one: bank or service name, account title, account
// or mobile number and balance. Editing writes the typed balance over the stored one without a
// transfer (the note under the field says so); the balance opens as stored (1234.56 stays 1234.56).
class AddEditDigitalAccountDialog : public FinanceDialog {
    Q_OBJECT
public:
    AddEditDigitalAccountDialog(DigitalBankingProvider& accounts, std::optional<DigitalAccount> account,
                                QWidget* parent = nullptr);

    bool isEditing() const { return _account.has_value(); }
    QLineEdit* bankName() const { return _bankName; }
    QLineEdit* accountTitle() const { return _accountTitle; }
    QLineEdit* accountNumber() const { return _accountNumber; }
    QLineEdit* balance() const { return _balance; }
    QLabel* adjustmentNote() const { return _note; }

private:
    QCoro::Task<void> saveAccount();
    void showMessage(const QString& message, bool isError = false);

    QPointer<DigitalBankingProvider> _accounts;
    std::optional<DigitalAccount> _account;
    QLineEdit* _bankName;
    QLineEdit* _accountTitle;
    QLineEdit* _accountNumber;
    QLineEdit* _balance;
    QLabel* _note = nullptr;
};
