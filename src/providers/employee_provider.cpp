#include "providers/employee_provider.h"

EmployeeProvider::EmployeeProvider(QObject* parent)
    : SearchableListState(parent) {}
