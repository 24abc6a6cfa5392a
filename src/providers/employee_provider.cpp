#include "providers/employee_provider.h"

#include "core/app_error.h"
#include "core/log_redaction.h"
#include "core/network_helper.h"
#include "services/idempotency_key.h"
#include "services/local_employee_service.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"
#include "services/server_side_services/remote_employee_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <cmath>
#include <exception>

namespace {
const QString employeeEntity = QStringLiteral("employee");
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
        for (const char* key : {"message", "error"}) {
            const QJsonValue value = document.object().value(QLatin1String(key));
            if (value.isString()) {
                return LogRedaction::answerBody(value.toString().toUtf8());
            }
        }
        return QStringLiteral("the server refused the employee");
    }
    return LogRedaction::answerBody(text.toUtf8());
}

// The server's id in a create's answer: nothing when the answer has none; a value that is not a
// whole number is a failure.
std::optional<qint64> serverIdOfEmployeeAnswer(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull()) {
        return std::nullopt;
    }
    if (!id.isDouble() || id.toDouble() != std::trunc(id.toDouble())) {
        throw AppError(QStringLiteral("the server answered an id that is not a whole number"));
    }
    return id.toInteger();
}

// The searchable texts of an employee in lower case: first name, last name, e-mail, code and
// designation, kept apart by a character nobody types.
QString employeeSearchKey(const Employee& employee) {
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

QCoro::Task<void> deleteEmployeeOnServer(qint64 serverId, QString token) {
    try {
        co_await RemoteEmployeeService::deleteEmployee(serverId, token);
    } catch (const std::exception& error) {
        throw AppError(employeeFailureForLog(error));
    }
}
} // namespace

EmployeeProvider::EmployeeProvider(QObject* parent)
    : QObject(parent) {}

EmployeeProvider::~EmployeeProvider() {
    // Callers still waiting for a push end with it; they touch nothing of this holder.
    for (const std::coroutine_handle<> waiting : std::exchange(_pushWaiters, {})) {
        waiting.resume();
    }
}

bool EmployeeProvider::PushJoin::await_ready() const noexcept {
    return !holder->_pushRunning;
}

void EmployeeProvider::PushJoin::await_suspend(std::coroutine_handle<> waiting) {
    holder->_pushWaiters.append(waiting);
}

void EmployeeProvider::init() {
    employeeStore().init();
}

void EmployeeProvider::loadEmployees() {
    _isLoading = true;
    _errorMessage.reset();
    emit changed();
    try {
        _employees = employeeStore().getAllEmployees();
        _searchKeys.clear();
        applyFilters();
        loadDesignations();
    } catch (const std::exception& error) {
        const QString text = AppError::messageOf(error);
        qWarning().noquote() << text;
        _errorMessage = QStringLiteral("Failed to load employees: ") + text;
    }
    _isLoading = false;
    emit changed();
}

void EmployeeProvider::loadDesignations() {
    QStringList designations{QStringLiteral("All")};
    designations.append(employeeStore().getAllDesignations());
    _designations = designations;
}

void EmployeeProvider::setSearchQuery(const QString& text) {
    _searchQuery = text;
    applyFilters();
    emit changed();
}

void EmployeeProvider::setSelectedDesignation(const QString& designation) {
    _selectedDesignation = designation;
    applyFilters();
    emit changed();
}

void EmployeeProvider::applyFilters() {
    const QString query = _searchQuery.toLower();
    const bool anyDesignation = _selectedDesignation == QLatin1String("All");
    if (query.isEmpty() && anyDesignation) {
        _filtered = _employees;
        return;
    }
    if (!query.isEmpty() && _searchKeys.size() != _employees.size()) {
        // Made at the first search after a load, and kept for the keystrokes that follow.
        _searchKeys.clear();
        _searchKeys.reserve(_employees.size());
        for (const Employee& employee : std::as_const(_employees)) {
            _searchKeys.append(employeeSearchKey(employee));
        }
    }
    QList<qsizetype> passing;
    passing.reserve(_employees.size());
    for (qsizetype i = 0; i < _employees.size(); ++i) {
        const Employee& employee = _employees.at(i);
        if (!anyDesignation && (!employee.designation || *employee.designation != _selectedDesignation)) {
            continue;
        }
        if (!query.isEmpty() && !_searchKeys.at(i).contains(query)) {
            continue;
        }
        passing.append(i);
    }
    if (passing.size() == _employees.size()) {
        // Everyone passes: the list itself, shared rather than copied.
        _filtered = _employees;
        return;
    }
    QList<Employee> filtered;
    filtered.reserve(passing.size());
    for (const qsizetype i : std::as_const(passing)) {
        filtered.append(_employees.at(i));
    }
    _filtered = std::move(filtered);
}

int EmployeeProvider::activeEmployees() const {
    int active = 0;
    for (const Employee& employee : _employees) {
        active += employee.status ? 1 : 0;
    }
    return active;
}

int EmployeeProvider::newJoiners() const {
    const QDateTime since = _clock().addSecs(-newJoinerSeconds);
    int joiners = 0;
    for (const Employee& employee : _employees) {
        if (employee.joiningDate && *employee.joiningDate > since) {
            ++joiners;
        }
    }
    return joiners;
}

bool EmployeeProvider::emailExists(const QString& email) {
    return employeeStore().emailExists(email);
}

bool EmployeeProvider::empCodeExists(const QString& code) {
    return employeeStore().empCodeExists(code);
}

QCoro::Task<bool> EmployeeProvider::addEmployee(Employee employee) {
    QPointer<EmployeeProvider> self(this);
    _errorMessage.reset();
    emit changed();
    std::optional<Employee> stored;
    try {
        // Both questions first; an empty e-mail is stored as none, which any number of rows share.
        const bool emailTaken = !employee.email.isEmpty() && employeeStore().emailExists(employee.email);
        const bool codeTaken = employeeStore().empCodeExists(employee.empCode);
        if (emailTaken || codeTaken) {
            _errorMessage = emailTaken ? QStringLiteral("Employee email already exists")
                                       : QStringLiteral("Employee code already exists");
            emit changed();
            co_return false;
        }
        employee.id.reset();
        employee.serverId.reset();
        const qint64 id = employeeStore().addEmployee(employee);
        stored = employeeStore().getEmployeeById(id);
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to add employee: ") + AppError::messageOf(error);
        emit changed();
        co_return false;
    }

    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self) {
        co_return true;
    }
    if (token && stored) {
        co_await sendCreate(*stored, *token, QStringLiteral("⚠️ Employee sync failed: "));
        if (!self) {
            co_return true;
        }
    }
    loadEmployees();
    co_return true;
}

QCoro::Task<bool> EmployeeProvider::updateEmployee(Employee employee) {
    QPointer<EmployeeProvider> self(this);
    _errorMessage.reset();
    emit changed();
    std::optional<Employee> written;
    try {
        if (!employee.id) {
            throw AppError(QStringLiteral("the employee has no id"));
        }
        const std::optional<Employee> stored = employeeStore().getEmployeeById(*employee.id);
        if (!stored) {
            co_return false;
        }
        employeeStore().updateEmployee(employee);
        written = employeeStore().getEmployeeById(*employee.id);
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to update employee: ") + AppError::messageOf(error);
        emit changed();
        co_return false;
    }

    if (written && written->serverId && !_sending.contains(*written->id)) {
        const std::optional<QString> token = co_await NetworkHelper::syncToken();
        if (!self) {
            co_return true;
        }
        // A send of this row that started meanwhile leaves the row to the push.
        if (token && !_sending.contains(*written->id)) {
            co_await sendUpdate(*written, *token, QStringLiteral("⚠️ Employee update sync failed: "));
            if (!self) {
                co_return true;
            }
        }
    }
    loadEmployees();
    co_return true;
}

QCoro::Task<bool> EmployeeProvider::deleteEmployee(qint64 id) {
    QPointer<EmployeeProvider> self(this);
    _errorMessage.reset();
    emit changed();
    std::optional<qint64> serverId;
    try {
        if (const std::optional<Employee> stored = employeeStore().getEmployeeById(id)) {
            serverId = stored->serverId;
        }
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to delete employee: ") + AppError::messageOf(error);
        emit changed();
        co_return false;
    }
    std::optional<QString> token;
    if (serverId) {
        token = co_await NetworkHelper::syncToken();
        if (!self) {
            co_return true;
        }
    }
    const qint64 knownServerId = serverId.value_or(0);
    try {
        co_await PendingDeleteRule::deleteRow(
            employeeEntity, serverId, token,
            [knownServerId](QString bearer) { return deleteEmployeeOnServer(knownServerId, bearer); },
            [id] { employeeStore().deleteEmployee(id); });
    } catch (const std::exception& error) {
        if (self) {
            _errorMessage = QStringLiteral("Failed to delete employee: ") + AppError::messageOf(error);
            emit changed();
        }
        co_return false;
    }
    if (!self) {
        co_return true;
    }
    loadEmployees();
    co_return true;
}

QCoro::Task<void> EmployeeProvider::sendCreate(Employee row, QString token, QString failurePrefix) {
    QPointer<EmployeeProvider> self(this);
    const qint64 id = *row.id;
    _sending.insert(id);
    try {
        const QString key = IdempotencyKey::forRow(QStringLiteral("employees"), row.id, row.createdOn);
        const QJsonObject answer = co_await RemoteEmployeeService::createEmployee(row.serverForm(), token, key);
        if (!self) {
            co_return;
        }
        const std::optional<qint64> serverId = serverIdOfEmployeeAnswer(answer);
        if (!serverId) {
            throw AppError(QStringLiteral("the server answered no id"));
        }
        if (employeeStore().markSyncedIfUnchanged(row, serverId) == LocalEmployeeService::SyncMark::gone) {
            // Deleted here while the server was creating it: the server's copy goes too.
            LocalPendingDeleteService::instance().add(employeeEntity, *serverId);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << failurePrefix + employeeFailureForLog(error);
    }
    if (self) {
        _sending.remove(id);
    }
}

QCoro::Task<void> EmployeeProvider::sendUpdate(Employee row, QString token, QString failurePrefix) {
    QPointer<EmployeeProvider> self(this);
    const qint64 id = *row.id;
    _sending.insert(id);
    try {
        co_await RemoteEmployeeService::updateEmployee(row.serverForm(), *row.serverId, token);
        if (!self) {
            co_return;
        }
        employeeStore().markSyncedIfUnchanged(row);
    } catch (const std::exception& error) {
        qWarning().noquote() << failurePrefix + employeeFailureForLog(error);
    }
    if (self) {
        _sending.remove(id);
    }
}

QCoro::Task<void> EmployeeProvider::syncUnsyncedEmployees() {
    if (_pushRunning) {
        co_await PushJoin{this};
        co_return;
    }
    QPointer<EmployeeProvider> self(this);
    _pushRunning = true;
    std::exception_ptr failure;
    try {
        co_await pushUnsynced();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        _pushRunning = false;
        for (const std::coroutine_handle<> waiting : std::exchange(_pushWaiters, {})) {
            waiting.resume();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> EmployeeProvider::pushUnsynced() {
    QPointer<EmployeeProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self || !token) {
        co_return;
    }
    const QList<Employee> unsynced = employeeStore().getUnsyncedEmployees();
    for (const Employee& listed : unsynced) {
        if (!listed.id || _sending.contains(*listed.id)) {
            continue;
        }
        const std::optional<Employee> row = employeeStore().getEmployeeById(*listed.id);
        if (!row) {
            continue;
        }
        const QString prefix = QStringLiteral("❌ Sync failed for ") + row->firstName + QStringLiteral(": ");
        if (row->serverId) {
            co_await sendUpdate(*row, *token, prefix);
        } else {
            co_await sendCreate(*row, *token, prefix);
        }
        if (!self) {
            co_return;
        }
    }
}
