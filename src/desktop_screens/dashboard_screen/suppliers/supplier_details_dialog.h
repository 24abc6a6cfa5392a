#pragma once

#include <QDialog>

struct Supplier;

// One supplier as the list holds it, titled with the full name: the picture when it is a picture
// file on this computer, the contact and address fields, and the status badge. "Close" closes it.
class SupplierDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SupplierDetailsDialog(const Supplier& supplier, QWidget* parent = nullptr);
};
