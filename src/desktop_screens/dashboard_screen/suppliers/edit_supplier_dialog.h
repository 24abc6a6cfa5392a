#pragma once

#include "desktop_screens/dashboard_screen/suppliers/supplier_form_dialog.h"

class SupplierProvider;

// An existing supplier, its values in the fields. Every text is stored trimmed, a blank e-mail as
// none; a changed e-mail that another supplier has is refused. The record keeps the supplier's local
// id and creation time and leaves its server id to the state holder.
class EditSupplierDialog : public SupplierFormDialog {
    Q_OBJECT
public:
    EditSupplierDialog(SupplierProvider& suppliers, const Supplier& supplier, OnSaved onSaved,
                       QWidget* parent = nullptr);
};
