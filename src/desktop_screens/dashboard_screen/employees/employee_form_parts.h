#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class EmployeeProvider;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The pieces the employee form is built from, and the test of the e-mail and code its screen and
// dialog make before saving. Texts arrive translated; option values are shown as they are.
class EmployeeFormParts {
public:
    // A white card whose head shows an information icon and the title above a thin rule; the
    // controls go into content.
    static QFrame* sectionCard(const QString& title, QVBoxLayout** content);
    // A title with a short cyan bar in front of it.
    static QWidget* barTitle(const QString& title);
    // The label (bold) above the control; no label line for an empty label. When error is given, a
    // red line under the control is made for it, hidden until used.
    static QWidget* labelled(const QString& label, QWidget* control, QLabel** error = nullptr);
    // Cells side by side in equal columns; a null cell leaves its column empty.
    static QWidget* row(const QList<QWidget*>& cells, int columns);
    static QLineEdit* textField(const QString& objectName, const QString& hint = QString());
    // A choice of the options, showing the hint "Select" until one is picked.
    static QComboBox* choice(const QString& objectName, const QStringList& options);

    // The text trimmed; nothing when that is empty.
    static std::optional<QString> trimmedOrNone(const QString& text);
    // The picked option; nothing while the hint shows.
    static std::optional<QString> chosen(const QComboBox* choice);

    // Whether first name, last name and employee code hold more than blanks.
    static bool requiredTyped(const QLineEdit* firstName, const QLineEdit* lastName, const QLineEdit* empCode);
    // Why the e-mail or the employee code cannot be taken: another employee has it (the employee's own,
    // ownEmail and ownCode when editing, is no clash). Empty when both may be taken.
    static QString clashWithOthers(EmployeeProvider& employees, const QString& email, const QString& empCode,
                                   const QString& ownEmail = QString(), const QString& ownCode = QString());
};
