/*
 * Hands the shared supplier form no record, so its fields are not filled beforehand.
 */
#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"

AddSupplierDialog::AddSupplierDialog(SupplierProvider& suppliers, OnSaved onSaved, QWidget* parent)
    : SupplierFormDialog(suppliers, std::nullopt, std::move(onSaved), parent) {
    setObjectName(QStringLiteral("addSupplierDialog"));
}
