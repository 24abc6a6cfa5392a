#pragma once

#include <QDialog>

struct Purchase;

// One purchase as the list holds it: supplier, date, status and payment status as badges, the
// amounts, the description when there is one, and its items with their totals. Nothing is read
// again. "Close" closes it.
class PurchaseDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PurchaseDetailsDialog(const Purchase& purchase, QWidget* parent = nullptr);
};
