#include "services/local_employee_service.h"

#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {
SQLite::Database& database() {
    return DatabaseService::instance().database();
}

QList<Employee> readAll(const QString& sql, const QVariantList& arguments = {}) {
    QList<Employee> employees;
    for (const RowMap& row : SqlRows::query(database(), sql, arguments)) {
        employees.append(Employee::fromMap(row));
    }
    return employees;
}

const QString employees = QStringLiteral("employees");

QVariant emailOrNull(const QString& email) {
    return email.isEmpty() ? QVariant() : QVariant(email);
}
} // namespace

LocalEmployeeService& LocalEmployeeService::instance() {
    static LocalEmployeeService service;
    return service;
}

void LocalEmployeeService::init() {
    StoreErrors::wrap({}, [] { database(); });
}

QList<Employee> LocalEmployeeService::getAllEmployees() {
    return StoreErrors::wrap(QStringLiteral("Get employees failed: "), [] {
        return readAll(QStringLiteral("SELECT * FROM employees ORDER BY createdOn DESC"));
    });
}

QList<Employee> LocalEmployeeService::getUnsyncedEmployees() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced employees failed: "), [] {
        return readAll(QStringLiteral("SELECT * FROM employees WHERE isSynced = ?"), {0});
    });
}

std::optional<Employee> LocalEmployeeService::getEmployeeById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get employee failed: "), [id]() -> std::optional<Employee> {
        const QList<Employee> found =
            readAll(QStringLiteral("SELECT * FROM employees WHERE id = ? LIMIT 1"), {id});
        if (found.isEmpty()) {
            return std::nullopt;
        }
        return found.first();
    });
}

qint64 LocalEmployeeService::addEmployee(const Employee& employee) {
    return StoreErrors::wrap(QStringLiteral("Add employee failed: "), [&employee] {
        RowMap row = employee.toMap();
        if (!employee.id) {
            row.remove(QStringLiteral("id"));
        }
        row.insert(QStringLiteral("email"), emailOrNull(employee.email));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::insert(database(), employees, row);
    });
}

int LocalEmployeeService::updateEmployee(const Employee& employee) {
    return StoreErrors::wrap(QStringLiteral("Update employee failed: "), [this, &employee] {
        if (!employee.id) {
            throw AppError(QStringLiteral("the employee has no id"));
        }
        const std::optional<Employee> stored = getEmployeeById(*employee.id);
        RowMap row = employee.toMap();
        row.remove(QStringLiteral("id"));
        if (stored && stored->serverId) {
            row.insert(QStringLiteral("serverId"), *stored->serverId);
        }
        row.insert(QStringLiteral("email"), emailOrNull(employee.email));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::update(database(), employees, row, QStringLiteral("id = ?"), {*employee.id});
    });
}

int LocalEmployeeService::deleteEmployee(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete employee failed: "), [id] {
        return SqlRows::execute(database(), QStringLiteral("DELETE FROM employees WHERE id = ?"), {id});
    });
}

bool LocalEmployeeService::empCodeExists(const QString& code) {
    return StoreErrors::wrap(QStringLiteral("Employee code check failed: "), [&code] {
        return SqlRows::queryOne(database(),
                                 QStringLiteral("SELECT id FROM employees WHERE empCode = ? LIMIT 1"), {code})
            .has_value();
    });
}

bool LocalEmployeeService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "), [&email] {
        return SqlRows::queryOne(database(),
                                 QStringLiteral("SELECT id FROM employees WHERE email = ? LIMIT 1"), {email})
            .has_value();
    });
}

QStringList LocalEmployeeService::getAllDesignations() {
    return StoreErrors::wrap(QStringLiteral("Get designations failed: "), [] {
        QStringList designations;
        for (const RowMap& row :
             SqlRows::query(database(), QStringLiteral("SELECT DISTINCT designation FROM employees "
                                                       "WHERE designation IS NOT NULL AND "
                                                       "designation <> ''"))) {
            designations.append(row.value(QStringLiteral("designation")).toString());
        }
        return designations;
    });
}

void LocalEmployeeService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] {
        SqlRows::execute(database(), QStringLiteral("UPDATE employees SET isSynced = 1 WHERE id = ?"), {id});
    });
}

void LocalEmployeeService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "), [id, serverId] {
        SqlRows::execute(database(), QStringLiteral("UPDATE employees SET serverId = ? WHERE id = ?"),
                         {serverId, id});
    });
}
