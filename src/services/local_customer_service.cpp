/*
 * Stores the shop's customers, leaving most of the SQL to the ContactTable object and adding the
 * error texts and the customer's own fields. The full list is read by column position through
 * customerOfRow, while single and unsynced customers are read as whole records, so a new field has
 * to reach both routes. For sending, getUnsyncedCustomers supplies the rows and confirmSent
 * records the server's answer. insertFullCustomers brings in the server's list and reports
 * failures in its own way.
 */
#include "services/local_customer_service.h"

#include "core/values/value_reader.h"
#include "services/contact_table.h"
#include "services/database/column_reader.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/store_errors.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>

namespace {

// Shared by the methods below; only the two queries that return lists name the table themselves.
const ContactTable customers(QStringLiteral("customers"));

// The customer of the current row of a query over the contacts' list columns, as Customer::fromSource
// reads it.
Customer customerOfRow(ColumnReader& row) {
    // Takes over from readListRow for the two fields it leaves, status and createdOn. Their
    // positions are constants of ContactTable, so the query must select exactly
    // ContactTable::listColumns(), in that order.
    Customer customer{Contact::FromStored{}};
    ContactTable::readListRow(row, customer);
    customer.status = ValueReader::flag(row.statement().value(ContactTable::statusColumn));
    // A customer without its creation time is refused, as a single row read is.
    customer.createdOn = row.isNull(ContactTable::createdOnColumn)
                             ? ValueReader::requiredDateTime(QVariant(), QStringLiteral("createdOn"))
                             : row.moment(ContactTable::createdOnColumn);
    return customer;
}
} // namespace

LocalCustomerService& LocalCustomerService::instance() {
    static LocalCustomerService service;
    return service;
}

void LocalCustomerService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Customer> LocalCustomerService::getAllCustomers() {
    return readAllCustomers(DatabaseService::db());
}

QList<Customer> LocalCustomerService::readAllCustomers(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get customers failed: "), [&db] {
        // Unlike a read with SELECT *, this names its columns and gives the sort column by
        // position, so listColumns, createdOnColumn and customerOfRow have to change together. The
        // true puts the newest first.
        return OrderedSlices::readInOrder<Customer>(db, QStringLiteral("customers"), ContactTable::listColumns(),
                                                    ContactTable::createdOnColumn, true, &customerOfRow);
    });
}

QList<Customer> LocalCustomerService::getUnsyncedCustomers() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced customers failed: "), [] {
        // Reads whole rows, not the list columns, and sets no order.
        return SqlRows::queryRecords<Customer>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM customers WHERE isSynced = ?"), {0});
    });
}

std::optional<Customer> LocalCustomerService::getCustomerById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get customer failed: "),
                             [id] { return customers.readById<Customer>(id); });
}

qint64 LocalCustomerService::addCustomer(const Customer& customer) {
    return StoreErrors::wrap(QStringLiteral("Add customer failed: "),
                             [&customer] { return customers.add(customer); });
}

int LocalCustomerService::updateCustomer(const Customer& customer) {
    return StoreErrors::wrap(QStringLiteral("Update customer failed: "), [this, &customer] {
        // Comes before the id is dereferenced below, as reading an empty optional is undefined
        // behaviour. Being thrown inside the wrap, it reaches the caller as "Update customer
        // failed: the customer has no id".
        if (!customer.id) {
            throw AppError(QStringLiteral("the customer has no id"));
        }
        // The stored customer is read first and passed along, since the server id it holds must
        // outlive a record that has none or a different one. When the row is gone, an empty
        // optional is passed instead.
        return customers.update(customer, getCustomerById(*customer.id));
    });
}

int LocalCustomerService::deleteCustomer(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete customer failed: "),
                             [id] { return customers.remove(id); });
}

bool LocalCustomerService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "),
                             [&email] { return customers.contains(QStringLiteral("email"), email); });
}

// Takes only the id, so it cannot tell whether the customer was edited since it was sent;
// confirmSent makes that comparison.
void LocalCustomerService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] { customers.markSynced(id); });
}

void LocalCustomerService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] { customers.setServerId(id, serverId); });
}

// The last argument must be the record exactly as it was sent, not one read again afterwards. If
// the name "Ann" was sent and the row says "Anna" when the answer arrives, the server id is stored
// but the row stays unsynced, and getUnsyncedCustomers lists it again with "Anna".
bool LocalCustomerService::confirmSent(qint64 id, std::optional<qint64> serverId, const Customer& sent) {
    return StoreErrors::wrap(QStringLiteral("Update sync status failed: "),
                             [id, serverId, &sent] { return customers.confirmSent(id, serverId, sent); });
}

bool LocalCustomerService::isEmpty() {
    return StoreErrors::wrap(QStringLiteral("Get customers failed: "), [] { return customers.isEmpty(); });
}

void LocalCustomerService::insertFullCustomers(const QList<Customer>& list) {
    // Handled here and not by StoreErrors::wrap because the failure is also logged.
    try {
        customers.insertPulledKeepingPictures(list);
    } catch (const std::exception& error) {
        // The log line carries the prefix, while the error raised below has the bare cause, so a
        // caller can put its own words before it. noquote keeps QDebug from putting quotation
        // marks around the text.
        qWarning().noquote() << "Customer batch insert failed: " + AppError::messageOf(error);
        // Raises a new AppError, so callers meet one type whichever standard exception caused it;
        // only the message is carried over.
        throw AppError(AppError::messageOf(error));
    }
    // Reached only when the insert did not throw, which makes this line in the log a sign that the
    // whole list was stored.
    qInfo().noquote() << "Customers inserted successfully";
}
