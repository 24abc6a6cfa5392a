#pragma once

#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"
#include "models/supplier.h"
#include "models/supplier_credit_note.h"

#include <QDateTime>
#include <optional>

class DateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Raises a credit note by hand: a value the supplier owes back to the shop. It writes nothing:
// saving closes it with the note as result().
class SupplierCreditNoteDialog : public FinanceDialog {
    Q_OBJECT
public:
    explicit SupplierCreditNoteDialog(const Supplier& supplier, QWidget* parent = nullptr);

    const std::optional<SupplierCreditNote>& result() const { return _result; }

    QLineEdit* amountField() const { return _amount; }
    DateField* dateField() const { return _dateField; }
    QLineEdit* referenceField() const { return _reference; }
    QPlainTextEdit* reasonField() const { return _reason; }
    QLabel* amountErrorLabel() const { return _amountError; }

    // Saves as the "Save credit note" button does.
    void submit();

private:
    qint64 _supplierId = 0;
    QDateTime _date = QDateTime::currentDateTime();
    QLineEdit* _amount;
    QLabel* _amountError;
    DateField* _dateField;
    QLineEdit* _reference;
    QPlainTextEdit* _reason;
    std::optional<SupplierCreditNote> _result;
};
