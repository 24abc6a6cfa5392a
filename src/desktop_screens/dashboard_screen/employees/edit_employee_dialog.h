#pragma once

#include "models/employee.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

class EmployeeProvider;
class UserProvider;
class BusyButton;
class DateField;
class PhotoBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ToggleSwitch;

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
    // The changed record as the fields say (what Update Employee hands on).
    Employee editedEmployee() const;

private:
    QPointer<UserProvider> _users;
    QPointer<EmployeeProvider> _employees;
    QCoro::Task<void> updateEmployee();
    void pickPhoto();
    QLineEdit* field(const QString& objectName) const { return _fields.value(objectName); }

    Employee _employee;
    std::function<void()> _afterUpdate;
    QHash<QString, QLineEdit*> _fields;
    QHash<QString, QLabel*> _required;
    QComboBox* _gender;
    QComboBox* _bloodGroup;
    DateField* _dateOfBirth;
    DateField* _joiningDate;
    QPlainTextEdit* _about;
    PhotoBox* _photo;
    ToggleSwitch* _status;
    BusyButton* _save;
    bool _saving = false;
};
