/*
 * Collects an amount, a date, a reference and a reason and turns them into a credit note for one
 * supplier. The constructor lays out the fields and wires the save button to submit(), which
 * either shows the amount error and stays open or fills the result and accepts. The caller reads
 * the result after the dialog has closed; until a successful submit it is empty.
 */
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_credit_note_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_field.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/ledger_dialog_fields.h"
#include "providers/supplier_ledger_provider.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// A supplier that has no local id yet gives a supplier id of 0.
SupplierCreditNoteDialog::SupplierCreditNoteDialog(const Supplier& supplier, QWidget* parent)
    : FinanceDialog(parent, Lang::translate(QStringLiteral("New credit note")),
                    Lang::translate(QStringLiteral("Value ") + supplier.fullName() +
                                    QStringLiteral(" owes back to you. Reduces your balance while it stays Open.")),
                    560)
    , _supplierId(supplier.id.value_or(0)) {
    setObjectName(QStringLiteral("supplierCreditNoteDialog"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(DesignScale::instance().w(16));
    _amount = addField(grid, 0, 0, Lang::translate(QStringLiteral("Amount *")), QStringLiteral("0.00"),
                       QStringLiteral("creditNoteAmount"), true);
    _amountError = LedgerDialogFields::amountError(this);
    // Has a grid row of its own across both columns, right below the amount, and takes part in the
    // layout only once submit() shows it.
    grid->addWidget(_amountError, 1, 0, 1, 2);
    // The field writes into _date directly, so submit() reads the member and not the field.
    _dateField = LedgerDialogFields::dateField(&_date, this);
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Date")), _dateField), 2, 0);
    // The next reference is only a proposal: the user may change it, or clear it and save a note
    // without one.
    _reference = new QLineEdit(
        SupplierLedgerProvider::nextReference(SupplierLedgerProvider::LedgerTable::creditNotes), this);
    _reference->setObjectName(QStringLiteral("creditNoteReference"));
    _reference->setPlaceholderText(QStringLiteral("CN-0001"));
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Reference")), _reference), 2, 1);
    _reason = new QPlainTextEdit(this);
    _reason->setObjectName(QStringLiteral("creditNoteReason"));
    _reason->setPlaceholderText(Lang::translate(QStringLiteral("Damaged stock, overpayment…")));
    _reason->setFixedHeight(DesignScale::instance().h(64));
    grid->addLayout(labelledColumn(Lang::translate(QStringLiteral("Reason")), _reason), 3, 0, 1, 2);
    content()->addLayout(grid);
    addButtons(Lang::translate(QStringLiteral("Cancel")), Lang::translate(QStringLiteral("Save credit note")));
    connect(saveButton(), &QPushButton::clicked, this, &SupplierCreditNoteDialog::submit);
    _amount->setFocus();
}

// The amount is the only field that can refuse the save.
void SupplierCreditNoteDialog::submit() {
    const std::optional<Money> amount = LedgerDialogFields::positiveAmount(_amount->text());
    // Set on each try, so the error also disappears once the amount is right.
    _amountError->setVisible(!amount);
    if (!amount) {
        return;
    }
    SupplierCreditNote note;
    note.supplierId = _supplierId;
    note.amount = *amount;
    note.noteDate = _date;
    // A reason or reference of blanks only becomes "nothing" and not an empty text.
    note.reason = LedgerDialogFields::trimmedOrNothing(_reason->toPlainText());
    note.reference = LedgerDialogFields::trimmedOrNothing(_reference->text());
    _result = note;
    accept();
}
