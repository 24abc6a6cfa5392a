/*
 * Serves the employees to the view as a flat, read-only list that is replaced as a whole.
 */
#include "desktop_screens/dashboard_screen/employees/employee_card_model.h"

void EmployeeCardModel::setEmployees(const QList<Employee>& employees) {
    // This compares storage, not content: an unmodified copy of the list is skipped, while a
    // separately built list with equal employees still resets the view.
    if (employees.isSharedWith(_employees)) {
        return;
    }
    beginResetModel();
    _employees = employees;
    endResetModel();
}

int EmployeeCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_employees.size());
}

QVariant EmployeeCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _employees.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return _employees.at(index.row()).fullName();
    }
    return {};
}
