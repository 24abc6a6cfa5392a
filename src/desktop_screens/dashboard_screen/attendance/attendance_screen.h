#pragma once

#include "providers/attendance_week.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class SettingsProvider;
class UserProvider;
class AttendanceHistoryModel;
class AttendanceProvider;
class AttendanceRegisterModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

// The attendance page, pushed over the current screen with a title bar and a way back. The owner
// and admins see the staff register of seven days (a tap on a day cycles its status) and can mark
// everyone present today; every other user, and a screen opened with nobody signed in, sees their
// own day with the check-in and check-out buttons and their recent records. All figures come from
// AttendanceProvider; the screen keeps only the week shown and which view it is. A read the server
// failed says so, with why, instead of showing an empty register or history.
class AttendanceScreen : public QWidget {
    Q_OBJECT
public:
    AttendanceScreen(AttendanceProvider& attendance, UserProvider& users, SettingsProvider& settings,
                     QWidget* parent = nullptr);

    bool showsRegister() const { return _showRegister; }
    const AttendanceWeek& week() const { return _week; }
    // Moves the register one week back (-1) or forward (+1), as the two buttons do.
    void shiftWeek(int delta);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildRegisterView();
    QWidget* buildSelfView();
    void start();
    void loadRange();
    void redraw();
    void redrawRegister();
    void redrawSelf();
    QCoro::Task<void> markAllToday();
    QCoro::Task<void> punch(bool checkingIn);

    AttendanceProvider* _attendance = nullptr;
    QPointer<UserProvider> _users;
    QPointer<SettingsProvider> _settings;
    AttendanceWeek _week;
    bool _showRegister = false;
    bool _started = false;

    QStackedWidget* _body;
    // Register view.
    QLabel* _registerLine;
    QPushButton* _markAll;
    QPushButton* _previous;
    QPushButton* _next;
    QLabel* _rangeLabel;
    QLabel* _monthLabel;
    QStackedWidget* _registerArea;
    QTableView* _register;
    AttendanceRegisterModel* _registerModel;
    QLabel* _registerUnread;
    // Self view.
    QLabel* _mineUnread;
    QLabel* _todayTitle;
    QLabel* _checkInValue;
    QLabel* _checkOutValue;
    QLabel* _workedValue;
    QPushButton* _checkIn;
    QPushButton* _checkOut;
    QStackedWidget* _historyArea;
    QTableView* _history;
    AttendanceHistoryModel* _historyModel;
};
