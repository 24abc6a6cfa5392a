#pragma once

#include "core/money.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class ShiftProvider;

// Opens or closes the cashier's shift. Without an open shift it asks for the opening cash; with one
// it shows the shift's figures (computed again when the dialog opens), the cash the drawer should
// hold, and takes the counted cash, showing the difference as over or short before closing.
class CashRegisterDialog : public QDialog {
    Q_OBJECT
public:
    CashRegisterDialog(ShiftProvider& shifts, qint64 userId, QString userName, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return _amount; }
    QPushButton* actionButton() const { return _action; }
    QLabel* varianceLabel() const { return _variance; }

private:
    void _updateVariance();
    void _act();

    ShiftProvider& _shifts;
    qint64 _userId;
    QString _userName;
    bool _closing = false;
    QLineEdit* _amount;
    QPushButton* _action;
    QLabel* _variance;
    QLabel* _message;
};
