#pragma once

#include "core/widgets/overlay_dialog.h"

#include <QCoroTask>

class BusyButton;
class CashTransactionProvider;
class QLineEdit;
class QPushButton;

// "Cash In / Out": records cash put into or taken out of the drawer with an amount and a note. It
// opens with Cash In chosen, both fields empty and the amount taking the keyboard; Enter saves. A
// failed save keeps it open with what was typed. It opens inside its parent's window: an amount
// typed right after the click that opened it reaches it.
class CashTransactionDialog : public OverlayDialog {
    Q_OBJECT
public:
    explicit CashTransactionDialog(CashTransactionProvider& cash, QWidget* parent = nullptr);

    const QString& type() const { return _type; }
    void setType(const QString& type);
    bool isSaving() const { return _saving; }

    QLineEdit* amountField() const { return _amount; }
    QLineEdit* noteField() const { return _note; }
    BusyButton* saveButton() const { return _save; }
    QPushButton* cashInButton() const { return _cashIn; }
    QPushButton* cashOutButton() const { return _cashOut; }

    // Reads the amount and records the entry; closes the dialog when it was recorded.
    QCoro::Task<void> save();

private:
    void paintChoices();

    CashTransactionProvider& _cash;
    QString _type;
    bool _saving = false;
    QPushButton* _cashIn;
    QPushButton* _cashOut;
    QLineEdit* _amount;
    QLineEdit* _note;
    BusyButton* _save;
};
