#include "providers/customer_provider.h"

#include "core/shell/app_error.h"
#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "services/local_customer_service.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"
#include "services/server_side_services/remote_customer_service.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

LocalCustomerService& customerStore() {
    return LocalCustomerService::instance();
}

// The server id a create answered: its "id", which must be a whole number.
qint64 customerIdOfAnswer(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull()) {
        throw AppError(QStringLiteral("The server's answer holds no id"));
    }
    const double number = id.toDouble(std::nan(""));
    if (!id.isDouble() || std::trunc(number) != number) {
        throw AppError(QStringLiteral("The server's answer holds an id that is not a whole number"));
    }
    return id.toInteger();
}

QCoro::Task<void> removeCustomerOnServer(qint64 serverId, QString token) {
    co_await RemoteCustomerService::deleteCustomer(serverId, token);
}

} // namespace

// Counts a row as being sent for as long as it lives.
class CustomerProvider::SendMark {
public:
    SendMark(CustomerProvider* holder, qint64 id)
        : _holder(holder)
        , _id(id) {
        ++_holder->_sending[_id];
    }
    ~SendMark() {
        if (_holder && --_holder->_sending[_id] <= 0) {
            _holder->_sending.remove(_id);
        }
    }
    SendMark(const SendMark&) = delete;
    SendMark& operator=(const SendMark&) = delete;

private:
    QPointer<CustomerProvider> _holder;
    qint64 _id;
};

// Holds the one push slot for as long as it lives, and tells those waiting when it ends.
class CustomerProvider::PushSlot {
public:
    explicit PushSlot(CustomerProvider* holder)
        : _holder(holder) {
        _holder->_pushRunning = true;
    }
    ~PushSlot() {
        if (_holder) {
            _holder->_pushRunning = false;
            emit _holder->pushFinished();
        }
    }
    PushSlot(const PushSlot&) = delete;
    PushSlot& operator=(const PushSlot&) = delete;

private:
    QPointer<CustomerProvider> _holder;
};

CustomerProvider::CustomerProvider(QObject* parent)
    : QObject(parent) {}

QCoro::Task<void> CustomerProvider::init() {
    customerStore().init();
    co_return;
}

QCoro::Task<std::optional<QString>> CustomerProvider::_tokenToSend() {
    if (!NetworkHelper::isConnected()) {
        co_return std::nullopt;
    }
    std::optional<QString> token = co_await TokenStore::getToken();
    if (!token || token->isEmpty() || !NetworkHelper::isConnected()) {
        co_return std::nullopt;
    }
    co_return token;
}

QList<Customer> CustomerProvider::filteredCustomers() const {
    QList<Customer> copy;
    copy.reserve(_filtered.size());
    for (const qsizetype position : _filtered) {
        copy.append(_customers.at(position));
    }
    return copy;
}

// ---- Filter ----

void CustomerProvider::_applyFilter(bool fromScratch) {
    const CustomerFilter filter(_searchQuery, _selectedStatus);
    QList<qsizetype> kept;
    if (!fromScratch && _appliedFilter && filter.narrows(*_appliedFilter)) {
        kept.reserve(_filtered.size());
        for (const qsizetype position : std::as_const(_filtered)) {
            if (filter.passes(_customers.at(position), _searchKeys.at(position))) {
                kept.append(position);
            }
        }
    } else {
        kept.reserve(_customers.size());
        for (qsizetype position = 0; position < _customers.size(); ++position) {
            if (filter.passes(_customers.at(position), _searchKeys.at(position))) {
                kept.append(position);
            }
        }
    }
    _filtered = std::move(kept);
    _appliedFilter = filter;
    emit filteredReset();
}

void CustomerProvider::filterCustomers() {
    _applyFilter(true);
    emit changed();
}

void CustomerProvider::setSearchQuery(const QString& text) {
    _searchQuery = text;
    _applyFilter(false);
    emit changed();
}

void CustomerProvider::setSelectedStatus(const QString& status) {
    _selectedStatus = status;
    _applyFilter(false);
    emit changed();
}

void CustomerProvider::showEveryone() {
    _searchQuery.clear();
    _selectedStatus = QString::fromLatin1(CustomerFilter::allStatuses);
    _applyFilter(false);
    emit changed();
}

// ---- Load ----

void CustomerProvider::_setCustomers(QList<Customer> rows) {
    _customers = std::move(rows);
    _searchKeys.clear();
    _searchKeys.reserve(_customers.size());
    for (const Customer& customer : std::as_const(_customers)) {
        _searchKeys.append(CustomerFilter::searchKeyOf(customer));
    }
}

void CustomerProvider::_storePulled(const QList<Customer>& pulled) {
    // Another load may have filled the table while this one waited for the server.
    if (!customerStore().isEmpty()) {
        qInfo().noquote() << "⚠️ Customers arrived meanwhile; the server's list is not stored again";
        return;
    }
    QSet<qint64> deletedHere;
    for (const PendingDelete& queued : LocalPendingDeleteService::instance().getAll()) {
        if (queued.entity == QLatin1String(pendingDeleteEntity)) {
            deletedHere.insert(queued.serverId);
        }
    }
    QList<Customer> kept;
    kept.reserve(pulled.size());
    for (const Customer& customer : pulled) {
        if (!customer.serverId || !deletedHere.contains(*customer.serverId)) {
            kept.append(customer);
        }
    }
    if (!kept.isEmpty()) {
        customerStore().insertFullCustomers(kept);
    }
}

QCoro::Task<void> CustomerProvider::loadCustomers() {
    QPointer<CustomerProvider> self(this);
    ++_loadsRunning;
    _errorMessage.reset();
    emit changed();
    try {
        customerStore().init();
        QList<Customer> rows = customerStore().getAllCustomers();
        if (!rows.isEmpty()) {
            qInfo().noquote() << "✅ Loaded customers from local DB";
            _setCustomers(std::move(rows));
        } else {
            const std::optional<QString> token = co_await _tokenToSend();
            if (!self) {
                co_return;
            }
            if (!token) {
                _setCustomers({});
            } else {
                try {
                    const QList<Customer> pulled = co_await RemoteCustomerService::getCustomers(*token);
                    if (!self) {
                        co_return;
                    }
                    if (!pulled.isEmpty()) {
                        _storePulled(pulled);
                    }
                    _setCustomers(customerStore().getAllCustomers());
                } catch (const std::exception& error) {
                    qWarning().noquote() << "❌ Remote fetch failed: " + AppError::messageOf(error);
                }
            }
        }
        _loaded = true;
        _applyFilter(true);
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to load customers: ") + AppError::messageOf(error);
    }
    --_loadsRunning;
    emit changed();
}

// ---- Writes ----

bool CustomerProvider::emailExists(const QString& email) {
    customerStore().init();
    return customerStore().emailExists(email);
}

QCoro::Task<void> CustomerProvider::_send(Customer row, QString token) {
    if (row.serverId) {
        co_await RemoteCustomerService::updateCustomer(row, *row.serverId, token);
        customerStore().confirmSent(*row.id, std::nullopt, row);
        co_return;
    }
    const QJsonObject answer = co_await RemoteCustomerService::createCustomer(row, token);
    const qint64 serverId = customerIdOfAnswer(answer);
    if (!customerStore().confirmSent(*row.id, serverId, row)) {
        // Deleted here while the server was creating it: the server's copy goes too.
        LocalPendingDeleteService::instance().add(QString::fromLatin1(pendingDeleteEntity), serverId);
    }
}

QCoro::Task<bool> CustomerProvider::addCustomer(Customer& customer) {
    QPointer<CustomerProvider> self(this);
    _errorMessage.reset();
    emit changed();
    Customer stored = customer;
    try {
        customerStore().init();
        stored.id.reset();
        stored.serverId.reset();
        stored.isSynced = 0;
        stored.id = customerStore().addCustomer(stored);
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to add customer: ") + AppError::messageOf(error);
        emit changed();
        co_return false;
    }
    customer.id = stored.id;

    const std::optional<QString> token = co_await _tokenToSend();
    if (!self) {
        co_return true;
    }
    if (token) {
        const SendMark mark(this, *stored.id);
        try {
            co_await _send(stored, *token);
        } catch (const std::exception& error) {
            qWarning().noquote() << "⚠️ Customer sync failed: " + AppError::messageOf(error);
        }
        if (!self) {
            co_return true;
        }
    }
    co_await _insertRow(*stored.id);
    co_return true;
}

QCoro::Task<bool> CustomerProvider::updateCustomer(Customer customer) {
    QPointer<CustomerProvider> self(this);
    _errorMessage.reset();
    emit changed();
    Customer row = customer;
    try {
        customerStore().init();
        if (!customer.id) {
            throw AppError(QStringLiteral("the customer has no id"));
        }
        const std::optional<Customer> stored = customerStore().getCustomerById(*customer.id);
        if (!stored) {
            _errorMessage = QStringLiteral("Customer not found");
            emit changed();
            co_return false;
        }
        row.id = stored->id;
        row.serverId = stored->serverId;
        row.createdOn = stored->createdOn;
        row.isSynced = 0;
        customerStore().updateCustomer(row);
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to update customer: ") + AppError::messageOf(error);
        emit changed();
        co_return false;
    }

    const std::optional<QString> token = co_await _tokenToSend();
    if (!self) {
        co_return true;
    }
    if (token && row.serverId) {
        const SendMark mark(this, *row.id);
        try {
            co_await _send(row, *token);
        } catch (const std::exception& error) {
            qWarning().noquote() << "⚠️ Customer update sync failed: " + AppError::messageOf(error);
        }
        if (!self) {
            co_return true;
        }
    }
    co_await _replaceRow(*row.id);
    co_return true;
}

QCoro::Task<void> CustomerProvider::_replaceRow(qint64 id) {
    std::optional<Customer> fresh;
    try {
        fresh = customerStore().getCustomerById(id);
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Customer reread failed: " + AppError::messageOf(error);
    }
    qsizetype position = -1;
    for (qsizetype i = 0; i < _customers.size(); ++i) {
        if (_customers.at(i).id == id) {
            position = i;
            break;
        }
    }
    if (!fresh || position < 0 || fresh->createdOn != _customers.at(position).createdOn) {
        co_await loadCustomers();
        co_return;
    }
    _customers[position] = std::move(*fresh);
    _searchKeys[position] = CustomerFilter::searchKeyOf(_customers.at(position));
    const qsizetype shown = _filtered.indexOf(position);
    const bool passes = _appliedFilter && _appliedFilter->passes(_customers.at(position), _searchKeys.at(position));
    if (passes && shown >= 0) {
        emit filteredRowChanged(static_cast<int>(shown));
    } else if (passes || shown >= 0) {
        _applyFilter(true);
    }
    emit changed();
}

QCoro::Task<void> CustomerProvider::_insertRow(qint64 id) {
    std::optional<Customer> fresh;
    try {
        fresh = customerStore().getCustomerById(id);
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Customer reread failed: " + AppError::messageOf(error);
    }
    if (!fresh || !_loaded) {
        co_await loadCustomers();
        co_return;
    }
    for (const Customer& listed : std::as_const(_customers)) {
        if (listed.id == id) {
            // A load that ran meanwhile already listed it.
            co_await _replaceRow(id);
            co_return;
        }
    }
    const QDateTime createdOn = fresh->createdOn;
    const auto after = std::partition_point(_customers.cbegin(), _customers.cend(),
                                            [&createdOn](const Customer& listed) { return listed.createdOn > createdOn; });
    const qsizetype position = after - _customers.cbegin();
    // Added at the end and turned into place: growing at the end reuses the list's memory, where an
    // insert before the first row would copy the whole list to a new block.
    _searchKeys.append(CustomerFilter::searchKeyOf(*fresh));
    _customers.append(std::move(*fresh));
    std::rotate(_customers.begin() + position, _customers.end() - 1, _customers.end());
    std::rotate(_searchKeys.begin() + position, _searchKeys.end() - 1, _searchKeys.end());
    for (qsizetype& shown : _filtered) {
        if (shown >= position) {
            ++shown;
        }
    }
    if (_appliedFilter && _appliedFilter->passes(_customers.at(position), _searchKeys.at(position))) {
        _filtered.insert(std::lower_bound(_filtered.cbegin(), _filtered.cend(), position) - _filtered.cbegin(),
                         position);
    }
    emit filteredReset();
    emit changed();
}

QCoro::Task<bool> CustomerProvider::deleteCustomer(qint64 id) {
    QPointer<CustomerProvider> self(this);
    _errorMessage.reset();
    emit changed();
    const std::optional<QString> token = co_await _tokenToSend();
    if (!self) {
        co_return false;
    }
    try {
        customerStore().init();
        const std::optional<Customer> stored = customerStore().getCustomerById(id);
        const std::optional<qint64> serverId = stored ? stored->serverId : std::nullopt;
        co_await PendingDeleteRule::deleteRow(
            QString::fromLatin1(pendingDeleteEntity), serverId, token,
            [serverId](QString bearer) { return removeCustomerOnServer(serverId.value_or(0), bearer); },
            [id] { customerStore().deleteCustomer(id); });
    } catch (const std::exception& error) {
        if (self) {
            _errorMessage = QStringLiteral("Failed to delete customer: ") + AppError::messageOf(error);
            emit changed();
        }
        co_return false;
    }
    if (!self) {
        co_return true;
    }
    co_await loadCustomers();
    co_return true;
}

// ---- Push ----

QCoro::Task<void> CustomerProvider::syncUnsyncedCustomers() {
    QPointer<CustomerProvider> self(this);
    if (_pushRunning) {
        co_await qCoro(this, &CustomerProvider::pushFinished);
        co_return;
    }
    const std::optional<QString> token = co_await _tokenToSend();
    if (!self || !token) {
        co_return;
    }
    if (_pushRunning) {
        co_await qCoro(this, &CustomerProvider::pushFinished);
        co_return;
    }
    const PushSlot slot(this);
    const QList<Customer> rows = customerStore().getUnsyncedCustomers();
    for (const Customer& row : rows) {
        if (_sending.contains(*row.id)) {
            continue; // its own add or edit is sending it
        }
        const SendMark mark(this, *row.id);
        try {
            co_await _send(row, *token);
        } catch (const std::exception& error) {
            qWarning().noquote() << "❌ Sync failed for " + row.firstName + ": " + AppError::messageOf(error);
        }
        if (!self) {
            co_return;
        }
    }
}
