#pragma once

#include "models/employee.h"

#include <QAbstractListModel>
#include <QList>

// The employees shown as cards, in the order of the register's filtered list. Setting the same list
// again changes nothing; a new list resets the cards (no widget is made per employee).
class EmployeeCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setEmployees(const QList<Employee>& employees);
    const Employee& employeeAt(int row) const { return _employees.at(row); }
    const QList<Employee>& employees() const { return _employees; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display role is the full name.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Employee> _employees;
};
