/*
 * Collects one payment to a supplier and hands it back as a result, without saving it. The
 * constructor fills the fields, proposing the balance as the amount; choosing a bill links the
 * payment to it and may replace the proposed amount, and submit() checks the amount and accepts.
 * The amount field and the remembered filled-in text work together: comparing them tells a
 * proposal from something the user typed.
 */
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_payment_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_field.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/ledger_dialog_fields.h"
#include "providers/supplier_ledger_provider.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Added to the box untranslated, because submit() takes the box's current text as the payment's
// method. Translating the entries would change what is recorded.
const QStringList SupplierPaymentDialog::methods{QStringLiteral("Cash"), QStringLiteral("Bank"),
                                                 QStringLiteral("JazzCash"), QStringLiteral("Easypaisa"),
                                                 QStringLiteral("Cheque")};

SupplierPaymentDialog::SupplierPaymentDialog(const Supplier& supplier, const QList<Purchase>& outstanding,
                                             Money netBalance, QWidget* parent)
    : FinanceDialog(parent, Lang::translate(QStringLiteral("Record payment")),
                    Lang::translate(QStringLiteral("Paid to")) + QStringLiteral(": ") + supplier.fullName(), 560)
    , _supplierId(supplier.id.value_or(0))
    , _outstanding(outstanding) {
    setObjectName(QStringLiteral("supplierPaymentDialog"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(DesignScale::instance().w(16));
    _amount = addField(grid, 0, 0, Lang::translate(QStringLiteral("Amount *")), QStringLiteral("0.00"),
                       QStringLiteral("paymentAmount"), true);
    _amountError = LedgerDialogFields::amountError(this);
    grid->addWidget(_amountError, 1, 0, 1, 2);
    // Filled in only when the shop owes the supplier something.
    if (netBalance.isPositive()) {
        // Goes through fillAmount() and not setText(), so that the balance is remembered as a
        // proposal and a chosen bill may replace it.
        fillAmount(netBalance);
    }

    _method = new QComboBox(this);
    _method->setObjectName(QStringLiteral("paymentMethod"));
    _method->addItems(methods);
    _dateField = LedgerDialogFields::dateField(&_date, this);
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Method")), _method), 2, 0);
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Date")), _dateField), 2, 1);

    _bill = new QComboBox(this);
    _bill->setObjectName(QStringLiteral("paymentBill"));
    // This entry takes index 0, so each bill sits one place further on in the box than in
    // _outstanding. chooseBill() counts on that, and on the bills being added in list order.
    _bill->addItem(Lang::translate(QStringLiteral("On account (no specific bill)")));
    const QString due = Lang::translate(QStringLiteral("due"));
    for (const Purchase& bill : _outstanding) {
        _bill->addItem(bill.reference + QStringLiteral(" · ") + due + QLatin1Char(' ') +
                       bill.dueAmount.toString());
    }
    // Keeps a long bill text from widening the dialog: the box is sized for 24 characters,
    // whatever its entries hold.
    _bill->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _bill->setMinimumContentsLength(24);
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Against bill (optional)")), _bill), 3, 0,
                    1, 2);

    // A proposed number that the user may overwrite or clear.
    _reference = new QLineEdit(
        SupplierLedgerProvider::nextReference(SupplierLedgerProvider::LedgerTable::payments), this);
    _reference->setObjectName(QStringLiteral("paymentReference"));
    _reference->setPlaceholderText(QStringLiteral("SP-0001"));
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Receipt #")), _reference), 4, 0, 1, 2);

    _note = new QPlainTextEdit(this);
    _note->setObjectName(QStringLiteral("paymentNote"));
    _note->setPlaceholderText(Lang::translate(QStringLiteral("Optional")));
    _note->setFixedHeight(DesignScale::instance().h(64));
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Note")), _note), 5, 0, 1, 2);
    content()->addLayout(grid);
    addButtons(Lang::translate(QStringLiteral("Cancel")), Lang::translate(QStringLiteral("Save payment")));

    // activated reports choices by the user only, so filling the box above does not run
    // chooseBill().
    connect(_bill, &QComboBox::activated, this, &SupplierPaymentDialog::chooseBill);
    connect(saveButton(), &QPushButton::clicked, this, &SupplierPaymentDialog::submit);
    _amount->setFocus();
}

// Index 0 means on account and an index past the bills is treated the same: the link is dropped
// and the amount stays as it is. Index 2 is the second bill, _outstanding.at(1).
void SupplierPaymentDialog::chooseBill(int index) {
    if (index <= 0 || index > _outstanding.size()) {
        _chosenBill.reset();
        return;
    }
    const Purchase& bill = _outstanding.at(index - 1);
    _chosenBill = bill.id;
    // An amount the user typed stays; an empty field, or one still holding what was filled in last,
    // takes the bill's due.
    const QString shown = _amount->text().trimmed();
    // Say the dialog opened with a balance of 500 filled in. Choosing a bill with 200 due puts in
    // 200, and another with 300 due puts in 300. If the user then types 250, the text no longer
    // equals the last one filled in, and further choices leave it alone.
    if (shown.isEmpty() || (_filledAmount && shown == *_filledAmount)) {
        fillAmount(bill.dueAmount);
    }
}

// Remembers the very text it shows, since chooseBill() compares texts and not amounts. Each
// automatic fill has to come through here.
void SupplierPaymentDialog::fillAmount(Money amount) {
    _filledAmount = amount.toString();
    _amount->setText(*_filledAmount);
}

// Stays open with the error shown until the amount is above zero; the other fields cannot stop the
// save.
void SupplierPaymentDialog::submit() {
    const std::optional<Money> amount = LedgerDialogFields::positiveAmount(_amount->text());
    _amountError->setVisible(!amount);
    if (!amount) {
        return;
    }
    SupplierPayment payment;
    payment.supplierId = _supplierId;
    // Empty for a payment on account.
    payment.purchaseId = _chosenBill;
    payment.amount = *amount;
    payment.paymentDate = _date;
    payment.method = _method->currentText();
    payment.reference = LedgerDialogFields::trimmedOrNothing(_reference->text());
    payment.note = LedgerDialogFields::trimmedOrNothing(_note->toPlainText());
    // Set before accept(), because accept() ends the dialog and its listeners may read the result
    // at once.
    _result = payment;
    accept();
}
