#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

struct FrameHolders;
class EmployeeProvider;
class UserProvider;
class BusyButton;
class EmployeeForm;

// The full-page form on which a new employee is registered: personal and work details, address, two
// emergency contacts, bank details and an optional photo. "Add Employee" needs the user's "add"
// right on employees, tests the three required fields and that the e-mail and the code are free,
// and hands the new record to EmployeeProvider; on success the employees screen takes its place.
class AddEmployeeScreen : public QWidget {
    Q_OBJECT
public:
    AddEmployeeScreen(const FrameHolders& frame, EmployeeProvider& employees, QWidget* parent = nullptr);

    // A date field's text ("DD-MM-YYYY") as local midnight of that day; nothing when the text is not
    // such a date.
    static std::optional<QDateTime> parseDate(const QString& text);
    // The saving flag.
    bool isSaving() const { return _saving; }

private:
    QPointer<UserProvider> _users;
    QPointer<EmployeeProvider> _employees;
    QCoro::Task<void> addEmployee();
    void backToList();

    EmployeeForm* _form;
    BusyButton* _save;
    bool _saving = false;
};
