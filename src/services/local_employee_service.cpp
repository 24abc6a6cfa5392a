/*
 * Keeps the employee register and its sync state in one table. Each operation runs inside
 * StoreErrors::wrap with its own words, so a failure names what was being done. Single-row work
 * goes through the shared SyncedTable constant, while the lists use queries of their own. Local
 * additions and updates are stored as unsynced; a sender picks them up with getUnsyncedEmployees
 * and reports back through markSyncedIfUnchanged, which compares the stored row with what was sent
 * before marking it.
 */
#include "services/local_employee_service.h"

#include "services/database/database_service.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

// Uses the service's own connection and does not wrap failures itself, so callers must call it
// inside StoreErrors::wrap. Code that is given a connection, such as readAllEmployees, cannot use
// it.
QList<Employee> readAll(const QString& sql, const QVariantList& arguments = {}) {
    return RowCursor::readAll<Employee>(DatabaseService::db(), sql, arguments, &Employee::fromSource);
}

// What a send carried: every column but the row's id, its server id and its sync mark.
QVariantMap sentContent(const Employee& employee) {
    // Starting from the full map and removing three columns means that a column later added to
    // Employee::toMap takes part in the comparison by itself. The three are left out because
    // syncing itself changes them, or because they only identify the row; they say nothing about
    // an edit.
    QVariantMap content = employee.toMap();
    content.remove(QStringLiteral("id"));
    content.remove(QStringLiteral("serverId"));
    content.remove(QStringLiteral("isSynced"));
    return content;
}

const SyncedTable employees(QStringLiteral("employees"));
} // namespace

LocalEmployeeService& LocalEmployeeService::instance() {
    static LocalEmployeeService service;
    return service;
}

void LocalEmployeeService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Employee> LocalEmployeeService::getAllEmployees() {
    return readAllEmployees(DatabaseService::db());
}

// Ordered by the stored createdOn, unlike the accounts list, which goes by id. Newest first
// therefore depends on the text kept in that column.
QList<Employee> LocalEmployeeService::readAllEmployees(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get employees failed: "), [&db] {
        return OrderedSlices::read<Employee>(db, QStringLiteral("employees"), QStringLiteral("createdOn"),
                                             true, &Employee::fromSource);
    });
}

// The query has no ORDER BY, so callers must not rely on the order of the rows.
QList<Employee> LocalEmployeeService::getUnsyncedEmployees() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced employees failed: "), [] {
        return readAll(QStringLiteral("SELECT * FROM employees WHERE isSynced = ?"), {0});
    });
}

std::optional<Employee> LocalEmployeeService::getEmployeeById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get employee failed: "),
                             [id] { return employees.readById<Employee>(id); });
}

qint64 LocalEmployeeService::addEmployee(const Employee& employee) {
    return StoreErrors::wrap(QStringLiteral("Add employee failed: "), [&employee] {
        RowMap row = employee.toMap();
        // Without an id the column is left out and the database assigns one; an employee that
        // brings an id is stored under it.
        if (!employee.id) {
            row.remove(QStringLiteral("id"));
        }
        return employees.insertUnsent(row);
    });
}

int LocalEmployeeService::updateEmployee(const Employee& employee) {
    return StoreErrors::wrap(QStringLiteral("Update employee failed: "), [this, &employee] {
        // Thrown inside the wrap so that the message gets the operation's words in front: "Update
        // employee failed: the employee has no id".
        if (!employee.id) {
            throw AppError(QStringLiteral("the employee has no id"));
        }
        // The stored row is read first because the caller's copy may be older than the server id.
        // If 12 is stored, 12 is written back whether the copy carries 15 or none; if none is
        // stored, the copy's own value stands. Without this step, saving a form opened before the
        // first sync would wipe the server id.
        const std::optional<Employee> stored = getEmployeeById(*employee.id);
        RowMap row = employee.toMap();
        if (stored && stored->serverId) {
            row.insert(QStringLiteral("serverId"), *stored->serverId);
        }
        return employees.updateUnsent(*employee.id, row);
    });
}

int LocalEmployeeService::deleteEmployee(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete employee failed: "),
                             [id] { return employees.remove(id); });
}

bool LocalEmployeeService::empCodeExists(const QString& code) {
    return StoreErrors::wrap(QStringLiteral("Employee code check failed: "),
                             [&code] { return employees.contains(QStringLiteral("empCode"), code); });
}

bool LocalEmployeeService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "),
                             [&email] { return employees.contains(QStringLiteral("email"), email); });
}

// Text made only of blanks differs from the empty text and is therefore listed. No order is
// requested, so a caller that needs a sorted list must sort it.
QStringList LocalEmployeeService::getAllDesignations() {
    return StoreErrors::wrap(QStringLiteral("Get designations failed: "), [] {
        QStringList designations;
        for (const RowMap& row :
             SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT DISTINCT designation FROM employees "
                                                       "WHERE designation IS NOT NULL AND "
                                                       "designation <> ''"))) {
            designations.append(row.value(QStringLiteral("designation")).toString());
        }
        return designations;
    });
}

// Marks by id alone, whatever the row holds now; markSyncedIfUnchanged is the method to use when
// an edit may have come in during the send.
void LocalEmployeeService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] { employees.markSynced(id); });
}

LocalEmployeeService::SyncMark LocalEmployeeService::markSyncedIfUnchanged(const Employee& sent,
                                                                           std::optional<qint64> serverId) {
    return StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [this, &sent, serverId] {
        if (!sent.id) {
            throw AppError(QStringLiteral("the employee has no id"));
        }
        // Read again at this point because the comparison needs the row as it stands after the
        // send, not the copy the send began with.
        const std::optional<Employee> stored = getEmployeeById(*sent.id);
        if (!stored) {
            return SyncMark::gone;
        }
        // Suppose the designation was edited during the send: the contents differ, so the row
        // stays unsynced and the new designation is still to be sent. The server id is stored even
        // so, since the server now holds the employee. The comparison covers whole maps, so `sent`
        // must be the complete employee as it was read, not a partly filled one.
        if (sentContent(*stored) != sentContent(sent)) {
            if (serverId) {
                employees.setServerId(*sent.id, *serverId);
            }
            return SyncMark::changed;
        }
        // Reached only when the contents match. The mark and the server id go in through one call,
        // so the row is not left with one and without the other.
        employees.markSynced(*sent.id, serverId);
        return SyncMark::synced;
    });
}

void LocalEmployeeService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "),
                      [id, serverId] { employees.setServerId(id, serverId); });
}
