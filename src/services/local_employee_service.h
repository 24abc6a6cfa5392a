#pragma once

#include "models/employee.h"

#include <QList>
#include <QStringList>
#include <optional>

// The shop's employee register ("employees"). Failures are raised as the operation's words followed
// by the cause ("Get employees failed: ..."). An empty e-mail is stored as NULL, so that any number
// of employees may have none; it reads back as the empty text.
namespace SQLite {
class Database;
}

class LocalEmployeeService {
public:
    static LocalEmployeeService& instance();

    void init();

    QList<Employee> getAllEmployees(); // newest first

    // The same on the connection given (the database reader's), read whole (OrderedSlices::read).

    QList<Employee> readAllEmployees(SQLite::Database& db);
    QList<Employee> getUnsyncedEmployees();
    std::optional<Employee> getEmployeeById(qint64 id);
    qint64 addEmployee(const Employee& employee);
    // Stores the employee under its id, unsynced; a server id already stored is kept.
    int updateEmployee(const Employee& employee);
    int deleteEmployee(qint64 id);
    // Exact comparisons: letter case and surrounding blanks count.
    bool empCodeExists(const QString& code);
    bool emailExists(const QString& email);
    // The distinct designations, without NULL and the empty text.
    QStringList getAllDesignations();
    void updateSyncStatus(qint64 id);

    enum class SyncMark { synced, changed, gone };
    // The server confirmed the employee as it was sent: when the row still holds exactly what was
    // sent, it is marked synced together with the server id (when one is given) in one write, and
    // synced is answered. A row rewritten meanwhile keeps its unsynced mark and only takes the server
    // id (changed); a deleted row answers gone. Raises "Update sync status failed: " and the cause.
    SyncMark markSyncedIfUnchanged(const Employee& sent, std::optional<qint64> serverId = std::nullopt);
    void updateServerId(qint64 id, qint64 serverId);

private:
    LocalEmployeeService() = default;
};
