#pragma once

#include "desktop_screens/dashboard_screen/suppliers/supplier_form_dialog.h"

class SupplierProvider;

// A new supplier: empty fields with hints, the switch on. The names are stored trimmed, every other
// text as typed (a blank e-mail as the empty text); a typed e-mail that another supplier has is
// refused.
class AddSupplierDialog : public SupplierFormDialog {
    Q_OBJECT
public:
    AddSupplierDialog(SupplierProvider& suppliers, OnSaved onSaved, QWidget* parent = nullptr);
};
