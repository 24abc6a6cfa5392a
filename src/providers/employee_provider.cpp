/*
 * Keeps the employee list with its search, designation filter and counts, and sends employees to
 * the server without ever filling the table from there. EmployeeRows fits the local store and the
 * remote service to SyncedList, whose signals drive the provider: when rows are replaced or
 * patched, rowsRead() drops the search keys, filters again and reads the designations. The two
 * filter setters go straight to applyFilters(). The filtered list and the search keys both derive
 * from the list, and a key belongs to its row by position, so both must be renewed when rows
 * change.
 */
#include "providers/employee_provider.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "services/idempotency_key.h"
#include "services/local_employee_service.h"
#include "services/server_side_services/remote_employee_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <exception>

namespace {
const QString employeeEntity = QStringLiteral("employee");
// The unit separator, a control character. Without it the texts would run together: for first name
// "Ali" and last name "Khan", a search for "ikh" would match.
const QChar employeeKeySeparator(0x1F);

LocalEmployeeService& employeeStore() {
    return LocalEmployeeService::instance();
}

// A failure as it may be logged: the server answers an employee refusal with its body, which can
// repeat what was sent, so only its message is kept (a JSON body's "message" or "error", any other
// body cut short).
QString employeeFailureForLog(const std::exception& error) {
    const QString text = AppError::messageOf(error);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isObject()) {
        // "message" is tried before "error", and a value that is not a string is passed over. A
        // body whose "message" is an object and whose "error" is "Duplicate" gives "Duplicate".
        for (const char* key : {"message", "error"}) {
            const QJsonValue value = document.object().value(QLatin1String(key));
            if (value.isString()) {
                return LogRedaction::answerBody(value.toString().toUtf8());
            }
        }
        // An object with neither text is replaced by fixed words, as its other fields may repeat
        // the employee's data.
        return QStringLiteral("the server refused the employee");
    }
    return LogRedaction::answerBody(text.toUtf8());
}

// The searchable texts of an employee in lower case: first name, last name, e-mail, code and
// designation, kept apart by a character nobody types.
QString employeeSearchKey(const Employee& employee) {
    // Lower case here matches the lowered query in applyFilters(), which makes the search ignore
    // case.
    QString key = employee.firstName.toLower();
    key += employeeKeySeparator;
    key += employee.lastName.toLower();
    key += employeeKeySeparator;
    key += employee.email.toLower();
    key += employeeKeySeparator;
    key += employee.empCode.toLower();
    if (employee.designation) {
        key += employeeKeySeparator;
        key += employee.designation->toLower();
    }
    return key;
}

// The failure is raised again with the reduced text only, so the server's full body does not
// travel on with the exception.
QCoro::Task<void> deleteEmployeeOnServer(qint64 serverId, QString token) {
    try {
        co_await RemoteEmployeeService::deleteEmployee(serverId, token);
    } catch (const std::exception& error) {
        throw AppError(employeeFailureForLog(error));
    }
}

// The employees table as a synchronised list: never pulled from the server.
class EmployeeRows final : public SyncedList<Employee> {
public:
    explicit EmployeeRows(QObject* parent)
        : SyncedList({employeeEntity, QStringLiteral("Employee"), QStringLiteral("employee"),
                      QStringLiteral("employees"), QStringLiteral("employees")},
                     parent) {}

protected:
    bool tableEmpty() override { return employeeStore().getAllEmployees().isEmpty(); }
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return employeeStore().readAllEmployees(db);
        };
    }
    std::optional<Employee> readOne(qint64 id) override { return employeeStore().getEmployeeById(id); }
    QList<Employee> readUnsent() override { return employeeStore().getUnsyncedEmployees(); }

    qint64 storeNew(Employee& employee) override {
        // Both questions first; an empty e-mail is stored as none, which any number of rows share.
        const bool emailTaken = !employee.email.isEmpty() && employeeStore().emailExists(employee.email);
        const bool codeTaken = employeeStore().empCodeExists(employee.empCode);
        if (emailTaken || codeTaken) {
            // When both are taken, the e-mail is the one reported.
            throw RowRefused(emailTaken ? QStringLiteral("Employee email already exists")
                                        : QStringLiteral("Employee code already exists"));
        }
        // Ids brought along, as by a copy of another employee, are dropped: the store gives the
        // new row its own, and it starts out unknown to the server.
        employee.id.reset();
        employee.serverId.reset();
        return employeeStore().addEmployee(employee);
    }

    void storeEdit(Employee& employee) override {
        // Asked first because the result of the update is not looked at here, so a missing row
        // would otherwise pass unnoticed. The employee must carry its id.
        if (!employeeStore().getEmployeeById(*employee.id)) {
            throw RowRefused(QString()); // gone: nothing to say
        }
        employeeStore().updateEmployee(employee);
    }

    void deleteHere(qint64 id) override { employeeStore().deleteEmployee(id); }

    // Only the outcome synced counts as marked. An employee edited while the request was under way
    // has to stay unsent, or the edit would not reach the server.
    bool markSent(const Employee& sent, std::optional<qint64> serverId) override {
        return employeeStore().markSyncedIfUnchanged(sent, serverId) ==
               LocalEmployeeService::SyncMark::synced;
    }

    bool pullsWhenEmpty() const override { return false; }
    QCoro::Task<QJsonObject> createOnServer(Employee row, QString token) override {
        // Built from the table's name, the local id and the creation time, not from fields such as
        // the name or e-mail. A create repeated after a lost answer therefore carries the same
        // key, even if the employee was edited in between.
        const QString key = IdempotencyKey::forRow(QStringLiteral("employees"), row.id, row.createdOn);
        return RemoteEmployeeService::createEmployee(row.serverForm(), token, key);
    }
    QCoro::Task<bool> updateOnServer(Employee row, QString token) override {
        // Needs a row that has a server id. A refusal arrives as an exception, so getting past
        // this line means success.
        co_await RemoteEmployeeService::updateEmployee(row.serverForm(), *row.serverId, token);
        co_return true;
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        return deleteEmployeeOnServer(serverId, token);
    }

    QString nameInLog(const Employee& employee) const override { return employee.firstName; }
    QString failureForLog(const std::exception& error) const override { return employeeFailureForLog(error); }
};
} // namespace

EmployeeProvider::EmployeeProvider(QObject* parent)
    : QObject(parent)
    , _rows(new EmployeeRows(this)) {
    connect(_rows, &SyncedListBase::rowsReplaced, this, &EmployeeProvider::rowsRead);
    // A row written here: its key is made again at the next search, and its designation may be new.
    connect(_rows, &SyncedListBase::rowPatched, this, &EmployeeProvider::rowsRead);
    // rowsRead() does not emit changed() itself; listeners hear of new rows through this
    // connection.
    connect(_rows, &SyncedListBase::changed, this, &EmployeeProvider::changed);
}

// The row overrides above do not open the store, so this comes before the first load.
void EmployeeProvider::init() {
    employeeStore().init();
}

QCoro::Task<void> EmployeeProvider::loadEmployees() {
    co_await _rows->load();
}

void EmployeeProvider::rowsRead() {
    // Cleared before filtering, because applyFilters() compares only the sizes. With 20 employees
    // and one renamed there would still be 20 keys, and the old name would go on matching.
    _searchKeys.clear();
    applyFilters();
    // The list is already filtered by now, so a failure here costs only the fresh designations;
    // the earlier ones stay.
    try {
        loadDesignations();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Designations not read: " + AppError::messageOf(error);
    }
}

void EmployeeProvider::loadDesignations() {
    QStringList designations{QStringLiteral("All")};
    designations.append(employeeStore().getAllDesignations());
    // Assigned only after the store has answered, so a read that raises leaves the old list whole.
    _designations = designations;
}

void EmployeeProvider::setSearchQuery(const QString& text) {
    _searchQuery = text;
    applyFilters();
    emit changed();
}

// The choice outlives a reload: rowsRead() filters with it again, even if no employee has that
// designation any more.
void EmployeeProvider::setSelectedDesignation(const QString& designation) {
    _selectedDesignation = designation;
    applyFilters();
    emit changed();
}

void EmployeeProvider::applyFilters() {
    const QList<Employee>& everyone = employees();
    const QString query = _searchQuery.toLower();
    const bool anyDesignation = _selectedDesignation == QLatin1String("All");
    // Without a filter no search keys are made, and the list is shared.
    if (query.isEmpty() && anyDesignation) {
        _filtered = everyone;
        return;
    }
    if (!query.isEmpty() && _searchKeys.size() != everyone.size()) {
        // Made at the first search after a load, and kept for the keystrokes that follow.
        _searchKeys.clear();
        _searchKeys.reserve(everyone.size());
        for (const Employee& employee : everyone) {
            _searchKeys.append(employeeSearchKey(employee));
        }
    }
    // Positions are collected first, so no employee is copied until it is known that some are left
    // out.
    QList<qsizetype> passing;
    passing.reserve(everyone.size());
    for (qsizetype i = 0; i < everyone.size(); ++i) {
        const Employee& employee = everyone.at(i);
        // The designation must match exactly, case included; an employee without one passes only
        // under "All".
        if (!anyDesignation && (!employee.designation || *employee.designation != _selectedDesignation)) {
            continue;
        }
        // The keys were made above in the order of the list, so position i is the same employee in
        // both.
        if (!query.isEmpty() && !_searchKeys.at(i).contains(query)) {
            continue;
        }
        passing.append(i);
    }
    if (passing.size() == everyone.size()) {
        // Everyone passes: the list itself, shared rather than copied.
        _filtered = everyone;
        return;
    }
    // Keeps the list's order: if positions 1 and 3 of five pass, the result holds those two in
    // that order.
    QList<Employee> filtered;
    filtered.reserve(passing.size());
    for (const qsizetype i : std::as_const(passing)) {
        filtered.append(everyone.at(i));
    }
    _filtered = std::move(filtered);
}

// Counts over the whole list, whatever the filter shows.
int EmployeeProvider::activeEmployees() const {
    int active = 0;
    for (const Employee& employee : employees()) {
        active += employee.status ? 1 : 0;
    }
    return active;
}

int EmployeeProvider::newJoiners() const {
    const QDateTime since = _clock().addSecs(-newJoinerSeconds);
    int joiners = 0;
    for (const Employee& employee : employees()) {
        // Strictly later than the limit, so someone who joined exactly then is not counted. A
        // joining date in the future counts; a missing one does not.
        if (employee.joiningDate && *employee.joiningDate > since) {
            ++joiners;
        }
    }
    return joiners;
}

// Asks the store rather than the loaded list, so it also works before a load.
bool EmployeeProvider::emailExists(const QString& email) {
    return employeeStore().emailExists(email);
}

bool EmployeeProvider::empCodeExists(const QString& code) {
    return employeeStore().empCodeExists(code);
}

QCoro::Task<bool> EmployeeProvider::addEmployee(Employee employee) {
    std::optional<qint64> id;
    id = co_await _rows->add(employee);
    co_return id.has_value();
}

QCoro::Task<bool> EmployeeProvider::updateEmployee(Employee employee) {
    return _rows->update(employee);
}

QCoro::Task<bool> EmployeeProvider::deleteEmployee(qint64 id) {
    return _rows->remove(id);
}

// Nothing is caught here: an exception from the push reaches whoever awaits this.
QCoro::Task<void> EmployeeProvider::syncUnsyncedEmployees() {
    co_await _rows->push();
}
