#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

struct FrameHolders;
class EmployeeProvider;
class UserProvider;
class BusyButton;
class DateField;
class PhotoBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct Employee;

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
    Employee buildEmployee(const QDateTime& now) const;
    void pickPhoto();
    void setPhoto(const QString& path);
    void backToList();
    QLineEdit* text(const QString& objectName) const { return _texts.value(objectName); }
    QComboBox* choice(const QString& objectName) const { return _choices.value(objectName); }

    QHash<QString, QLineEdit*> _texts;
    QHash<QString, QComboBox*> _choices;
    DateField* _dateOfBirth;
    DateField* _joiningDate;
    QPlainTextEdit* _about;
    PhotoBox* _photo;
    QPushButton* _removePhoto;
    BusyButton* _save;
    bool _saving = false;
};
