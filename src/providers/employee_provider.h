#pragma once

#include "models/employee.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The shop's employee register: the rows of the local employees table in memory, filtered for the
// employees screen and counted for its cards, and the add, update and delete of the add screen, the
// edit dialog and the screen's delete action. Every write goes to the local table first; when the
// machine is online and a user is signed in it is mirrored to the account server at once, and what
// does not get there waits for syncUnsyncedEmployees(). The list is never fetched from the server.
//
// The rows, their writes and push are a SyncedList (its sending rules: a row marked synced only when the
// server confirmed it with its id, a row rewritten while its send was in flight left unsynced, a
// create answered for a row deleted meanwhile queued for deletion, one push at a time, a row whose own
// send is in flight left to it). A load reads the register on the database reader's thread; a write
// patches its own row.
class EmployeeProvider : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Employees who joined within this span before the moment of reading are new joiners.
    static constexpr qint64 newJoinerSeconds = 15552000;

    explicit EmployeeProvider(QObject* parent = nullptr);

    // Opens the store. Raises what the store raises.
    void init();
    // Reloads the list (on the database reader's thread), the filtered list and the designations
    // from the store; a failure keeps the text in errorMessage() and the previous list.
    QCoro::Task<void> loadEmployees();
    // "All" followed by the stored designations. Notifies nobody.
    void loadDesignations();
    void setSearchQuery(const QString& text);
    void setSelectedDesignation(const QString& designation);

    const QList<Employee>& employees() const { return _rows->rows(); }
    const QList<Employee>& filteredEmployees() const { return _filtered; }
    const QStringList& designations() const { return _designations; }
    bool isLoading() const { return _rows->isLoading(); }
    const std::optional<QString>& errorMessage() const { return _rows->error(); }
    const QString& searchQuery() const { return _searchQuery; }
    const QString& selectedDesignation() const { return _selectedDesignation; }

    // Counts over the whole register, whatever the filter.
    int totalEmployees() const { return static_cast<int>(employees().size()); }
    int activeEmployees() const;
    int inactiveEmployees() const { return totalEmployees() - activeEmployees(); }
    int newJoiners() const;

    // Exact comparisons in the store; a store failure is raised.
    bool emailExists(const QString& email);
    bool empCodeExists(const QString& code);

    // A new employee without id and server id. False with errorMessage() when the e-mail or the code
    // is taken (an empty e-mail is never taken) or the store fails; a failed send still answers true.
    QCoro::Task<bool> addEmployee(Employee employee);
    // The stored employee with its changes. False with errorMessage() on a store failure or without
    // an id, false without a message when the row is gone.
    QCoro::Task<bool> updateEmployee(Employee employee);
    // By local id; a row the server knows is deleted there at once or queued.
    QCoro::Task<bool> deleteEmployee(qint64 id);
    // Sends every unsynced row: a create for a row without server id, an update for one with; the rows
    // sent are read again for their badges. Raises a store failure while listing the rows.
    QCoro::Task<void> syncUnsyncedEmployees();

    // The clock the new-joiner count reads (tests set their own).
    void setClock(Clock clock) { _clock = std::move(clock); }
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

signals:
    void changed();

private:
    // The rows were read again: the filtered list and the designations follow.
    void rowsRead();
    void applyFilters();

    SyncedList<Employee>* _rows;
    // Per employee of employees(): its searchable texts in lower case, joined by a separator that
    // cannot be typed; made at the first search after a load.
    QStringList _searchKeys;
    QList<Employee> _filtered;
    QStringList _designations{QStringLiteral("All")};
    QString _searchQuery;
    QString _selectedDesignation = QStringLiteral("All");
    Clock _clock = [] {
        return QDateTime::currentDateTime();
    };
};
