#pragma once

#include "models/customer.h"

#include <QDialog>

class QLabel;

// A customer's details for reading: the name, the picture when there is one, the contact and address
// lines and the status pill, with a Close button. It scrolls when taller than the window.
class CustomerDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomerDetailsDialog(const Customer& customer, QWidget* parent = nullptr);

    // The picture shown, or nullptr when the customer has none.
    QLabel* picture() const { return _picture; }
    // The value shown beside a label ("Email:", "Phone:"...), or the empty text.
    QString valueOf(const QString& label) const;

private:
    QLabel* _picture = nullptr;
    QList<QPair<QString, QLabel*>> _values;
};
