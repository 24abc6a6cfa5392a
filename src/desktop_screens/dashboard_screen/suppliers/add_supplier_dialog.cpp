#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"

AddSupplierDialog::AddSupplierDialog(OnSaved onSaved, QWidget* parent)
    : SupplierFormDialog(std::nullopt, std::move(onSaved), parent) {
    setObjectName(QStringLiteral("addSupplierDialog"));
}
