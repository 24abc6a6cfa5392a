#pragma once

#include "core/values/money.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"
#include "models/purchase.h"
#include "models/supplier.h"
#include "models/supplier_payment.h"

#include <QDateTime>
#include <QList>
#include <optional>

class DateField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Records one payment to a supplier, on account or against one of its unpaid bills. It writes
// nothing: saving closes it with the payment as result().
class SupplierPaymentDialog : public FinanceDialog {
    Q_OBJECT
public:
    // The method words, stored as they stand.
    static const QStringList methods;

    // outstanding: the supplier's bills with something due, newest first. netBalance: what the shop
    // owes the supplier; above 0 it fills in the amount.
    SupplierPaymentDialog(const Supplier& supplier, const QList<Purchase>& outstanding, Money netBalance,
                          QWidget* parent = nullptr);

    const std::optional<SupplierPayment>& result() const { return _result; }

    QLineEdit* amountField() const { return _amount; }
    QComboBox* methodChoice() const { return _method; }
    QComboBox* billChoice() const { return _bill; }
    DateField* dateField() const { return _dateField; }
    QLineEdit* referenceField() const { return _reference; }
    QPlainTextEdit* noteField() const { return _note; }
    QLabel* amountErrorLabel() const { return _amountError; }

    // Saves as the "Save payment" button does.
    void submit();

private:
    // A chosen bill fills in its due while the amount is empty or still holds the last amount filled
    // in (the balance at opening, or an earlier bill's due); a typed amount stays.
    void chooseBill(int index);
    void fillAmount(Money amount);

    qint64 _supplierId = 0;
    QList<Purchase> _outstanding;
    QDateTime _date = QDateTime::currentDateTime();
    std::optional<qint64> _chosenBill;
    std::optional<QString> _filledAmount; // the text the dialog last put into the amount
    QLineEdit* _amount;
    QLabel* _amountError;
    QComboBox* _method;
    DateField* _dateField;
    QComboBox* _bill;
    QLineEdit* _reference;
    QPlainTextEdit* _note;
    std::optional<SupplierPayment> _result;
};
