#pragma once

#include "core/widgets/overlay_dialog.h"
#include "core/widgets/prefixed_line_edit.h"

#include <QCoroTask>
#include <optional>

class BusyButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ShiftProvider;
class UserProvider;

// "Cash Register": the signed-in user's shift. Without an open shift it takes the opening cash and
// starts one, and then shows the running shift in its place; with one it shows when it started, its
// figures as the shift holder has them (computed again when the dialog opens and on "Refresh"), the
// cash the drawer should hold, and an optional count with its variance, and closes the shift after a
// confirmation. No button of it is the default one: Enter never starts the close. The close is
// stored at once and the dialog closes; the server hears of it behind the till. It opens inside its
// parent's window, and so does the confirmation of the close: the cash typed right after Ctrl+S, and
// the keys typed right after the close, go where they were meant.
class CashRegisterDialog : public OverlayDialog {
    Q_OBJECT
public:
    CashRegisterDialog(ShiftProvider& shifts, UserProvider& users, QWidget* parent = nullptr);

    // Whether the running shift is shown (else the start form).
    bool showsRunningShift() const;

    QLabel* userLabel() const { return _user; }
    QLabel* roleLabel() const { return _role; }

    QLineEdit* openingCashField() const { return _openingCash; }
    BusyButton* startButton() const { return _start; }

    QLabel* startTimeLabel() const { return _startTime; }
    QLabel* statusLabel() const { return _status; }
    QLabel* cashInHandLabel() const { return _cashInHand; }
    QLabel* totalOrdersLabel() const { return _totalOrders; }
    QLabel* cashSalesLabel() const { return _cashSales; }
    QLabel* totalSalesLabel() const { return _totalSales; }
    QLabel* cashInLabel() const { return _cashIn; }
    QLabel* cashOutLabel() const { return _cashOut; }
    QLabel* transferPayoutsLabel() const { return _transferPayouts; }
    QLabel* totalCashLabel() const { return _totalCash; }
    QLineEdit* countedCashField() const { return _countedCash; }
    // The variance line (caption and amount), shown while the count reads as an amount.
    QWidget* varianceRow() const { return _varianceRow; }
    QLabel* varianceCaption() const { return _varianceCaption; }
    QLabel* varianceAmount() const { return _varianceAmount; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* closeShiftButton() const { return _closeShift; }

    // "Start Shift": checks the opening cash and starts the shift for the signed-in user.
    QCoro::Task<void> startShift();
    // "Close Shift": asks "Close Shift?" first; on yes closes the shift with the count, if any.
    void askToCloseShift();
    // The figures, and the currency before the amount fields, written again in the saved currency
    // (the till tells it when that changes); what was typed stays as it is.
    void showAmountsAgain();

private:
    QWidget* _buildStartFace();
    QWidget* _buildRunningFace();
    void _showState();
    void _showVariance();
    void _setStarting(bool starting);
    QCoro::Task<void> _closeWithCount();

    ShiftProvider& _shifts;
    UserProvider& _users;
    bool _starting = false;
    // The face shown: the running shift or the start form; nothing before the first.
    std::optional<bool> _showsRunning;

    QLabel* _user = nullptr;
    QLabel* _role = nullptr;

    QWidget* _startFace = nullptr;
    PrefixedLineEdit* _openingCash = nullptr;
    BusyButton* _start = nullptr;

    QWidget* _runningFace = nullptr;
    QLabel* _startTime = nullptr;
    QLabel* _status = nullptr;
    QLabel* _cashInHand = nullptr;
    QLabel* _totalOrders = nullptr;
    QLabel* _cashSales = nullptr;
    QLabel* _totalSales = nullptr;
    QLabel* _cashIn = nullptr;
    QLabel* _cashOut = nullptr;
    QLabel* _transferPayouts = nullptr;
    QLabel* _totalCash = nullptr;
    PrefixedLineEdit* _countedCash = nullptr;
    QWidget* _varianceRow = nullptr;
    QLabel* _varianceCaption = nullptr;
    QLabel* _varianceAmount = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _closeShift = nullptr;
};
