#pragma once

#include "models/supplier.h"
#include "models/supplier_payment.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class SettingsProvider;
class UserProvider;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class SupplierLedgerHistoryModel;
class SupplierLedgerProvider;

// The account of one supplier, pushed by the suppliers screen: five figures, the actions (record a
// payment, return goods, raise a credit note) for users who may edit suppliers, and the statement
// with its running balance. After a payment it offers the payment's receipt, printed through the
// ledger holder (by the system print dialog unless another printer is set). It shows only its own
// supplier's ledger: while the holder holds another one (or none yet), it shows the loading state.
class SupplierLedgerScreen : public QWidget {
    Q_OBJECT
public:
    // ledger: the holder to show; the user's rights and the shop's settings (for the receipt) beside it.
    SupplierLedgerScreen(SupplierLedgerProvider& ledger, UserProvider& users, SettingsProvider& settings,
                         const Supplier& supplier, QWidget* parent = nullptr);

    const Supplier& supplier() const { return _supplier; }
    QStackedWidget* area() const { return _area; }
    QLabel* figure(int card) const;
    QLabel* directionLabel() const { return _directionLabel; }
    QPushButton* paymentButton() const { return _payment; }
    QPushButton* returnButton() const { return _return; }
    QPushButton* creditNoteButton() const { return _creditNote; }
    QTableView* historyTable() const { return _history; }
    SupplierLedgerHistoryModel* historyModel() const { return _historyModel; }

    // The actions, as their buttons start them.
    QCoro::Task<void> recordPayment();
    QCoro::Task<void> recordReturn();
    QCoro::Task<void> addCreditNote();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mayEdit() const;
    bool refuseWithoutRight();
    void refresh();
    QCoro::Task<void> open();
    QCoro::Task<void> offerReceipt(SupplierPayment payment);
    QCoro::Task<void> printReceipt(SupplierPayment payment);

    Supplier _supplier;
    SupplierLedgerProvider* _ledger = nullptr;
    QPointer<UserProvider> _users;
    QPointer<SettingsProvider> _settings;
    bool _opened = false;
    QStackedWidget* _area;
    QLabel* _loadFailure;
    QList<QLabel*> _figures;
    QLabel* _directionLabel;
    QWidget* _directionCard;
    QPushButton* _payment;
    QPushButton* _return;
    QPushButton* _creditNote;
    QStackedWidget* _historyArea;
    QTableView* _history;
    SupplierLedgerHistoryModel* _historyModel;
};
