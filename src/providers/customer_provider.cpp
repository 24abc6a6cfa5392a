/*
 * Joins the synchronised customer list to its store, its server and its filtered view.
 * CustomerRows gives the generic list the customer-specific steps: reading and writing the table,
 * calling the server and placing a written row. CustomerProvider passes loads, writes and pushes
 * to that list and listens to its signals. The filtered view is a list of ascending positions in
 * customers(), with one search key per row at the same index. Rows, keys and positions must
 * therefore move together: a full read rebuilds the keys and then the positions, and a patched row
 * adjusts both in place.
 */
#include "providers/customer_provider.h"

#include "core/shell/app_error.h"
#include "services/local_customer_service.h"
#include "services/server_side_services/remote_customer_service.h"

#include <QDebug>
#include <QJsonObject>
#include <algorithm>

namespace {

LocalCustomerService& customerStore() {
    return LocalCustomerService::instance();
}

// The customers table as a synchronised list: newest first; a failed first-run pull is only logged.
class CustomerRows final : public SyncedList<Customer> {
public:
    explicit CustomerRows(QObject* parent)
        : SyncedList({QString::fromLatin1(CustomerProvider::pendingDeleteEntity), QStringLiteral("Customer"),
                      QStringLiteral("customer"), QStringLiteral("customers"), QStringLiteral("customers")},
                     parent) {}

protected:
    bool tableEmpty() override {
        customerStore().init();
        return customerStore().isEmpty();
    }
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return customerStore().readAllCustomers(db);
        };
    }
    std::optional<Customer> readOne(qint64 id) override { return customerStore().getCustomerById(id); }
    QList<Customer> readUnsent() override { return customerStore().getUnsyncedCustomers(); }

    // Clears both ids and the synced mark first, so a record copied from an existing customer is
    // still stored as a new, unsent row.
    qint64 storeNew(Customer& customer) override {
        customerStore().init();
        customer.id.reset();
        customer.serverId.reset();
        customer.isSynced = 0;
        return customerStore().addCustomer(customer);
    }

    // Needs a customer with an id, which is dereferenced unchecked; an id without a stored row
    // ends in RowRefused.
    void storeEdit(Customer& customer) override {
        customerStore().init();
        const std::optional<Customer> stored = customerStore().getCustomerById(*customer.id);
        if (!stored) {
            throw RowRefused(QStringLiteral("Customer not found"));
        }
        // The stored row decides what an edit may not change. If a form was opened before the
        // customer got server id 40, its copy carries none; taking 40 from the store lets the next
        // push update that customer instead of creating a second one.
        customer.id = stored->id;
        customer.serverId = stored->serverId;
        customer.createdOn = stored->createdOn;
        customer.isSynced = 0;
        customerStore().updateCustomer(customer);
    }

    void deleteHere(qint64 id) override {
        customerStore().init();
        customerStore().deleteCustomer(id);
    }

    bool markSent(const Customer& sent, std::optional<qint64> serverId) override {
        return customerStore().confirmSent(*sent.id, serverId, sent);
    }

    QCoro::Task<QList<Customer>> fetchFromServer(QString token) override {
        return RemoteCustomerService::getCustomers(token);
    }
    void storePulled(const QList<Customer>& rows) override { customerStore().insertFullCustomers(rows); }
    QCoro::Task<QJsonObject> createOnServer(Customer row, QString token) override {
        return RemoteCustomerService::createCustomer(row, token);
    }
    // Only for rows that have a server id, which is dereferenced unchecked. The answer is true
    // whenever the call returns; a failure leaves as an exception.
    QCoro::Task<bool> updateOnServer(Customer row, QString token) override {
        co_await RemoteCustomerService::updateCustomer(row, *row.serverId, token);
        co_return true;
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        co_await RemoteCustomerService::deleteCustomer(serverId, token);
    }

    // Where a reload would put it: newest first.
    qsizetype placeOf(const Customer& customer) const override {
        // The binary search relies on the rows being sorted newest first. With rows created at
        // 12:00, 10:00 and 09:00, a customer of 10:00 gets place 1: only strictly newer rows come
        // before it, so it goes ahead of one with the same time.
        const QDateTime createdOn = customer.createdOn;
        const auto after =
            std::partition_point(rows().cbegin(), rows().cend(), [&createdOn](const Customer& listed) {
                return listed.createdOn > createdOn;
            });
        return after - rows().cbegin();
    }
    // A register never read shows the whole table, not the written row alone.
    QCoro::Task<void> showWrite(qint64 id) override {
        if (!loaded()) {
            co_await load();
            co_return;
        }
        patch(id);
    }
    void pullFailed(const std::exception& error) override {
        qWarning().noquote() << "Remote fetch failed: " + AppError::messageOf(error);
    }
    QString nameInLog(const Customer& customer) const override { return customer.firstName; }
};

} // namespace

CustomerProvider::CustomerProvider(QObject* parent)
    : QObject(parent)
    , _rows(new CustomerRows(this)) {
    // The two private handlers bring the filtered view up to date and emit only the filtered
    // signals; changed() after a load or a write comes from the list's own signal, forwarded here.
    connect(_rows, &SyncedListBase::rowsReplaced, this, &CustomerProvider::_rowsReplaced);
    connect(_rows, &SyncedListBase::rowPatched, this, &CustomerProvider::_rowPatched);
    connect(_rows, &SyncedListBase::changed, this, &CustomerProvider::changed);
    connect(_rows, &SyncedListBase::pushFinished, this, &CustomerProvider::pushFinished);
}

QCoro::Task<void> CustomerProvider::init() {
    customerStore().init();
    co_return;
}

QList<Customer> CustomerProvider::filteredCustomers() const {
    QList<Customer> copy;
    copy.reserve(_filtered.size());
    for (const qsizetype position : _filtered) {
        copy.append(customers().at(position));
    }
    return copy;
}

// ---- Filter ----

void CustomerProvider::_applyFilter(bool fromScratch) {
    const CustomerFilter filter(_searchQuery, _selectedStatus);
    const QList<Customer>& rows = customers();
    QList<qsizetype> kept;
    // After "an" is extended to "ann" under the same status, only the rows already kept need
    // testing. Going back to "an", or choosing another status, does not narrow and tests every
    // row. Both branches walk positions upwards, so the result stays in the order of customers().
    if (!fromScratch && _appliedFilter && filter.narrows(*_appliedFilter)) {
        kept.reserve(_filtered.size());
        for (const qsizetype position : std::as_const(_filtered)) {
            if (filter.passes(rows.at(position), _searchKeys.at(position))) {
                kept.append(position);
            }
        }
    } else {
        kept.reserve(rows.size());
        for (qsizetype position = 0; position < rows.size(); ++position) {
            if (filter.passes(rows.at(position), _searchKeys.at(position))) {
                kept.append(position);
            }
        }
    }
    // The positions and the filter that made them are stored as a pair, because the next narrowing
    // trusts them to match. The signal comes last, since its listeners may read filteredAt() at
    // once.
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

// Sets both choices before the single filter run, so no half-cleared view is ever announced.
void CustomerProvider::showEveryone() {
    _searchQuery.clear();
    _selectedStatus = QString::fromLatin1(CustomerFilter::allStatuses);
    _applyFilter(false);
    emit changed();
}

void CustomerProvider::_rowsReplaced() {
    // The keys must be complete before the filter runs, because it looks up a key for every row
    // position.
    _searchKeys.clear();
    _searchKeys.reserve(customers().size());
    for (const Customer& customer : customers()) {
        _searchKeys.append(CustomerFilter::searchKeyOf(customer));
    }
    _applyFilter(true);
}

// The position counts in the list as it stands after an insertion or a replacement, and as it
// stood before a removal.
void CustomerProvider::_rowPatched(SyncedListBase::Patch patch, int position) {
    const QList<Customer>& rows = customers();
    if (patch == SyncedListBase::Patch::removed) {
        _searchKeys.removeAt(position);
        // Positions behind the removed row move down by one. With 0, 2 and 5 shown, removing row 2
        // leaves 0 and 5, and the 5 becomes 4.
        _filtered.removeOne(position);
        for (qsizetype& shown : _filtered) {
            if (shown > position) {
                --shown;
            }
        }
        emit filteredReset();
        return;
    }
    const CustomerFilter::SearchKey key = CustomerFilter::searchKeyOf(rows.at(position));
    const bool passes = _appliedFilter && _appliedFilter->passes(rows.at(position), key);
    if (patch == SyncedListBase::Patch::inserted) {
        _searchKeys.insert(position, key);
        // Existing positions move up before the new one goes in, or the new one would be shifted
        // too. With 0, 2 and 5 shown, a passing row inserted at 2 first gives 0, 3, 6 and then 0,
        // 2, 3, 6; the binary search keeps the order ascending.
        for (qsizetype& shown : _filtered) {
            if (shown >= position) {
                ++shown;
            }
        }
        if (passes) {
            _filtered.insert(std::lower_bound(_filtered.cbegin(), _filtered.cend(), position) -
                                 _filtered.cbegin(),
                             position);
        }
        emit filteredReset();
        return;
    }
    _searchKeys[position] = key;
    // A rewritten row shown before and after is announced alone, by its index among the filtered
    // rows. If it starts or stops passing, the filter runs from scratch: a narrowing run looks
    // only at rows already shown and would miss one that has just begun to pass. A row hidden
    // before and after needs no signal.
    const qsizetype shown = _filtered.indexOf(position);
    if (passes && shown >= 0) {
        emit filteredRowChanged(static_cast<int>(shown));
    } else if (passes || shown >= 0) {
        _applyFilter(true);
    }
}

// ---- Load and writes ----

QCoro::Task<void> CustomerProvider::loadCustomers() {
    bool loaded = false;
    loaded = co_await _rows->load();
    if (loaded && !customers().isEmpty()) {
        qInfo().noquote() << "Loaded customers from local DB";
    }
}

bool CustomerProvider::emailExists(const QString& email) {
    customerStore().init();
    return customerStore().emailExists(email);
}

QCoro::Task<bool> CustomerProvider::addCustomer(Customer& customer) {
    std::optional<qint64> id;
    id = co_await _rows->add(customer);
    if (id) {
        customer.id = id;
    }
    co_return id.has_value();
}

// Nothing is awaited here, so the local id is known as soon as this returns, whether or not the
// server is reachable.
bool CustomerProvider::addCustomerFromTill(Customer& customer) {
    const std::optional<qint64> id = _rows->addBehind(customer);
    if (id) {
        customer.id = id;
    }
    return id.has_value();
}

QCoro::Task<bool> CustomerProvider::updateCustomer(Customer customer) {
    return _rows->update(customer);
}

QCoro::Task<bool> CustomerProvider::deleteCustomer(qint64 id) {
    return _rows->remove(id);
}

QCoro::Task<void> CustomerProvider::syncUnsyncedCustomers() {
    co_await _rows->push();
}
