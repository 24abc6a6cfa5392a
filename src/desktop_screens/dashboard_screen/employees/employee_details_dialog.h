#pragma once

#include <QDialog>

struct Employee;

// The read-only details of one employee: the photo when there is a usable one (a crossed-out
// picture when the file cannot be decoded), then the code, e-mail, contact, designation,
// department, joining date, gender and blood group, and "Close".
class EmployeeDetailsDialog : public QDialog {
    Q_OBJECT
public:
    EmployeeDetailsDialog(const Employee& employee, QWidget* parent = nullptr);
};
