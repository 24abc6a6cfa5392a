#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

struct FrameHolders;
class UserProvider;
class EmployeeCardGrid;
class EmployeeProvider;
class ListPage;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class SearchField;
struct Employee;

// The management page of the employee register: four counts, the search field and the designation
// filter, and the employees as cards with a menu each (View; Edit and Delete as the user's rights
// allow). "Add Employee" opens the add screen; "Sync" pushes the unsent employees. Everything shown
// comes from EmployeeProvider. On opening it loads the register, pushes, and loads again.
class EmployeesScreen : public QWidget {
    Q_OBJECT
public:
    EmployeesScreen(const FrameHolders& frame, EmployeeProvider& employees, QWidget* parent = nullptr);

    EmployeeCardGrid* grid() const { return _grid; }
    // Opens the menu of a card (also what its menu button does) and answers it.
    QMenu* openCardMenu(int row, const QPoint& globalPosition);

signals:
    // The opening's loads and push are done.
    void opened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> openRegister();
    QCoro::Task<void> syncNow();
    // Asks first; the delete itself follows a "Delete" answer.
    void confirmDelete(qint64 id);
    QCoro::Task<void> deleteConfirmed(qint64 id);
    void showDetails(const Employee& employee);
    void editEmployee(const Employee& employee);
    void refresh();
    void refreshDesignations();

    QPointer<UserProvider> _users;
    EmployeeProvider* _employees = nullptr;
    ListPage* _page;
    QPushButton* _add;
    QPushButton* _sync;
    QLabel* _total;
    QLabel* _active;
    QLabel* _inactive;
    QLabel* _newJoiners;
    SearchField* _search;
    QComboBox* _designation;
    EmployeeCardGrid* _grid;
    bool _opened = false;
};
