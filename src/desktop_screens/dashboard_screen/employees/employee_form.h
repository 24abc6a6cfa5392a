#pragma once

#include "models/employee.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <optional>

class DateField;
class PhotoBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class ToggleSwitch;

// The fields of one employee: personal and work details, address, two emergency contacts, bank
// details, a photo and a few words about them. Adding, the form starts empty with hints, shows its
// fields in titled cards, offers fixed lists for nationality, shift, designation, country and state,
// writes dates as DD-MM-YYYY and keeps a joining date in the past. Editing, it starts from the
// employee, shows the fields under bar titles as free text (department too), writes dates as
// dd/mm/yyyy, adds the status switch and marks a blank required field with "Required". The screen
// or dialog around it tests the user's right and hands the record to the employee state.
class EmployeeForm : public QWidget {
    Q_OBJECT
public:
    enum class Mode { add, edit };

    // employee: the one to edit; ignored when adding.
    EmployeeForm(Mode mode, const Employee& employee, QWidget* parent = nullptr);

    Mode mode() const { return _mode; }

    // A date field's text as local midnight of that day; nothing when the text is no such day.
    // Adding, the text is "DD-MM-YYYY" of three whole numbers; editing, "dd/mm/yyyy" where a part
    // that is not a whole number counts as 0 and parts after the third are ignored.
    static std::optional<QDateTime> parseDate(Mode mode, const QString& text);

    // Whether first name, last name and employee code hold more than blanks.
    bool requiredTyped() const;
    // Editing: shows "Required" under each required field left blank, hides it under the others,
    // and says whether none is blank. Adding: true.
    bool markBlankRequired();
    // The e-mail and the code as they are tested against the other employees': as typed when adding,
    // trimmed when editing.
    QString emailToTest() const;
    QString codeToTest() const;
    // Adding: the new employee, active, created at now, a joining date left empty being now's day.
    // Editing: the employee with the fields' values; an optional field emptied is stored empty, a
    // choice left at "Select", an empty date or no new photo keeps what is stored.
    Employee record(const QDateTime& now) const;

    // Asks for a picture file, as "Change Image" or "Upload Photo" does.
    void pickPhoto();

private:
    struct Cell;
    QWidget* cellWidget(const Cell& cell);
    QWidget* control(const Cell& cell);
    QWidget* rowOf(const QList<Cell>& cells);
    QHBoxLayout* addPhotoRow();
    QHBoxLayout* editPhotoRow();
    void buildAdd();
    void buildEdit();
    void fill(const Employee& employee);
    void setPhoto(const QString& path);
    Employee addedRecord(const QDateTime& now) const;
    Employee editedRecord() const;
    QLineEdit* text(const QString& name) const { return _texts.value(name); }
    QComboBox* choice(const QString& name) const { return _choices.value(name); }

    Mode _mode;
    Employee _employee;
    QHash<QString, QLineEdit*> _texts;
    QHash<QString, QComboBox*> _choices;
    QHash<QString, QLabel*> _required;
    DateField* _dateOfBirth = nullptr;
    DateField* _joiningDate = nullptr;
    QPlainTextEdit* _about = nullptr;
    PhotoBox* _photo = nullptr;
    QPushButton* _removePhoto = nullptr; // adding only
    ToggleSwitch* _status = nullptr;     // editing only
};
