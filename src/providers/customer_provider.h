#pragma once

#include "models/customer.h"
#include "providers/customer_filter.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The shop's customer register, shared by the customers screen, its dialogs and the till's customer
// choice: every stored customer in memory (newest first), the ones that pass the search text and the
// status choice, and the writes. Every write goes to the local table first and is mirrored to the
// account server at once when the computer is online and signed in; what did not go out is sent by
// syncUnsyncedCustomers. The server's list is fetched only to fill an empty table.
//
// The rows, their pull, writes and push are a SyncedList (one push at a time, a row whose own add or
// edit is being sent left to it, a row edited while it was on its way left unsynced, a row deleted
// while its create was on its way queued for deletion on the server). A write patches its own row in
// place, in the filtered customers too, instead of reading the register again. A server failure never
// fails a write: the row waits for the next push.
class CustomerProvider : public QObject {
    Q_OBJECT
public:
    // The word of customer deletions in the queue of deletions the server has not received.
    static constexpr const char* pendingDeleteEntity = "customer";

    explicit CustomerProvider(QObject* parent = nullptr);

    // Readies the store's database.
    QCoro::Task<void> init();
    // Reloads every customer from the store; an empty store is first filled from the server when
    // online and signed in. Never raises: a failure is kept in errorMessage(), a failed pull only logged.
    QCoro::Task<void> loadCustomers();
    // Runs the filter over customers() and notifies.
    void filterCustomers();
    // Keep the text exactly as given (or the status word), filter and notify.
    void setSearchQuery(const QString& text);
    void setSelectedStatus(const QString& status);
    // No search text and every status: the view a customer choice opens with, so that nothing chosen
    // on the back office hides customers from it.
    void showEveryone();

    // Whether a stored customer has exactly this e-mail. Raises the store's failure.
    bool emailExists(const QString& email);
    // Stores a new customer (and sends it when possible); on true the record carries its new local id.
    // The record must stay alive until the task ends.
    QCoro::Task<bool> addCustomer(Customer& customer);
    // The till's quick add, which never waits for the server: stored and shown as addCustomer does,
    // and sent by the push it starts behind it. On true the record carries its new local id.
    bool addCustomerFromTill(Customer& customer);
    // Writes the edited customer over the stored row with its id, keeping the row's server id and
    // creation time; the row in the lists is replaced in place.
    QCoro::Task<bool> updateCustomer(Customer customer);
    // Deletes the customer here and on the server (or queues the server's deletion). An id without a
    // row deletes nothing and still answers true.
    QCoro::Task<bool> deleteCustomer(qint64 id);
    // Sends every unsynced row (create without a server id, update with one). Raises only when the
    // store cannot list them; a row that fails is logged and left for the next push.
    QCoro::Task<void> syncUnsyncedCustomers();

    const QList<Customer>& customers() const { return _rows->rows(); }
    // The customers that pass the filter, in the order of customers(), by position.
    qsizetype filteredCount() const { return _filtered.size(); }
    const Customer& filteredAt(qsizetype row) const { return customers().at(_filtered.at(row)); }
    // A copy of those customers.
    QList<Customer> filteredCustomers() const;
    bool isLoading() const { return _rows->isLoading(); }
    const std::optional<QString>& errorMessage() const { return _rows->error(); }
    const QString& searchQuery() const { return _searchQuery; }
    const QString& selectedStatus() const { return _selectedStatus; }
    bool isPushing() const { return _rows->isPushing(); }
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

signals:
    // Anything changed (the loading flag, the error text, the lists).
    void changed();
    // The filtered customers were replaced as a whole.
    void filteredReset();
    // The customer at this position of the filtered ones was rewritten in place.
    void filteredRowChanged(int row);
    // A push ended.
    void pushFinished();

private:
    void _applyFilter(bool fromScratch);
    // The rows were read again: new search keys, the filter from scratch.
    void _rowsReplaced();
    // One row was replaced, added or removed at this position of customers().
    void _rowPatched(SyncedListBase::Patch patch, int position);

    SyncedList<Customer>* _rows;
    QList<CustomerFilter::SearchKey> _searchKeys; // of each of customers(), in its order
    QList<qsizetype> _filtered;                   // positions in customers()
    QString _searchQuery;
    QString _selectedStatus = QString::fromLatin1(CustomerFilter::allStatuses);
    // The filter that made _filtered, for a search typed further to start from its result.
    std::optional<CustomerFilter> _appliedFilter;
};
