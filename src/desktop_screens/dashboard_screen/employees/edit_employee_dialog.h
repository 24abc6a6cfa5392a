#pragma once

#include "models/employee.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class EmployeeProvider;
class UserProvider;
class BusyButton;
class EmployeeForm;

// The dialog in which every stored detail of one employee is changed, its status included. "Update
// Employee" needs the user's "edit" right, tests the required fields and, when they changed, that
// the e-mail and the code are free, and hands the changed record to EmployeeProvider; on success the
// opener's action runs and the dialog closes. An optional field the user emptied is stored empty; a
// choice left at "Select" keeps the stored value.
class EditEmployeeDialog : public QDialog {
    Q_OBJECT
public:
    EditEmployeeDialog(UserProvider& users, EmployeeProvider& employees, const Employee& employee,
                       std::function<void()> afterUpdate, QWidget* parent = nullptr);

    // A date field's text ("dd/mm/yyyy") as local midnight of that day; a part that is not a whole
    // number counts as 0; nothing when the text is empty or is no day.
    static std::optional<QDateTime> parseDate(const QString& text);
    bool isSaving() const { return _saving; }

private:
    QPointer<UserProvider> _users;
    QPointer<EmployeeProvider> _employees;
    QCoro::Task<void> updateEmployee();

    Employee _employee;
    std::function<void()> _afterUpdate;
    EmployeeForm* _form;
    BusyButton* _save;
    bool _saving = false;
};
