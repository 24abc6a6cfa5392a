#pragma once

#include "core/shell/pos_shortcut_targets.h"
#include "desktop_screens/pos/header_calculator.h"
#include "desktop_screens/pos/till_holders.h"

#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

class BadgeButton;
class PosHeaderBrand;
class QHBoxLayout;
class QLabel;
class QPushButton;
class StatusChip;

// The bar across the top of the till: the shop's brand, today's date, whether the cashier has a shift
// open and whether the computer is online; "Cash In / Out", "Start Shift" (also Ctrl+S), "Attendance",
// "Dashboard" (owners, or users with the dashboard's view right), the pop-up calculator (also Ctrl+K)
// and the profile menu with the shortcut guide and Logout, which first closes the open shift, as not
// counted. At start it opens the shift, settings and cash stores, finds the user's open shift and
// only then shows the user's role and name ("staff" and "User" until then, or when that fails).
// On a narrow window (or with "Sign in again to send changes" raised) the bar gives up wording until
// it fits: first the key badges, then the names of "Attendance" and "Dashboard" (kept as tooltips).
class PosHeader : public QWidget, public PosHeaderTarget {
    Q_OBJECT
public:
    explicit PosHeader(const TillHolders& holders, QWidget* parent = nullptr);

    // PosHeaderTarget: the calculator opens afresh, as from the calculator icon; the shift dialog as
    // from "Start Shift".
    void openCalculatorShortcut() override;
    void openShiftDialogShortcut() override;

    // How much wording the bar shows, the most that fits its width.
    enum class Wording { full, withoutBadges, iconsOnly };
    Wording wording() const { return _wording; }

    const QString& userRole() const { return _userRole; }
    const QString& userName() const { return _userName; }
    // Shown as the owner: the role "owner" only ("admin" is staff here).
    bool isAdmin() const { return _userRole == QLatin1String("owner"); }
    bool hasStarted() const { return _started; }

    PosHeaderBrand* brand() const { return _brand; }
    QLabel* dateLabel() const { return _date; }
    StatusChip* shiftChip() const { return _shiftChip; }
    StatusChip* networkChip() const { return _networkChip; }
    BadgeButton* cashButton() const { return _cashButton; }
    BadgeButton* shiftButton() const { return _shiftButton; }
    QPushButton* attendanceButton() const { return _attendance; }
    QPushButton* dashboardButton() const { return _dashboard; }
    QPushButton* calculatorButton() const { return _calculatorButton; }
    QPushButton* profileButton() const { return _profileButton; }
    // The profile menu while it is built (it is made afresh at each opening).
    QMenu* profileMenu() const { return _profileMenu.data(); }
    void openProfileMenu();

signals:
    // The start-up sequence ended, whether or not every step succeeded.
    void started();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the most wording with which every part of the bar gets its room.
    void _fitToWidth();
    void _showWording(Wording wording);
    QCoro::Task<void> _loadUserInfo();
    void _refreshShift();
    void _refreshNetwork();
    void _openDashboard();
    void _openAttendance();
    void _openCashDialog();
    void _showShortcutGuide();
    void _logout();

    TillHolders _holders;
    QString _userRole = QStringLiteral("staff");
    QString _userName = QStringLiteral("User");
    bool _started = false;
    HeaderCalculator _calculator;
    Wording _wording = Wording::full;
    // What the last fit measured: the row's least width with the words it chose, and the bar's width.
    int _fittedMinimum = -1;
    int _fittedWidth = -1;
    bool _fitting = false;
    PosHeaderBrand* _brand;
    QLabel* _date;
    StatusChip* _shiftChip;
    StatusChip* _networkChip;
    BadgeButton* _cashButton;
    BadgeButton* _shiftButton;
    QPushButton* _attendance;
    QPushButton* _dashboard;
    QPushButton* _calculatorButton;
    QPushButton* _profileButton;
    QWidget* _signInButton = nullptr;
    QHBoxLayout* _row = nullptr;
    QPointer<QMenu> _profileMenu;
};
