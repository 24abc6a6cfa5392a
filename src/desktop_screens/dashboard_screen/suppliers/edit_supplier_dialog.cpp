/*
 * Hands the shared supplier form an existing record, which fills the fields and gives the saved
 * one its id.
 */
#include "desktop_screens/dashboard_screen/suppliers/edit_supplier_dialog.h"

EditSupplierDialog::EditSupplierDialog(SupplierProvider& suppliers, const Supplier& supplier, OnSaved onSaved,
                                       QWidget* parent)
    : SupplierFormDialog(suppliers, supplier, std::move(onSaved), parent) {
    setObjectName(QStringLiteral("editSupplierDialog"));
}
