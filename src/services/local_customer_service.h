#pragma once

#include "models/customer.h"

#include <QList>
#include <optional>

// The shop's customers ("customers"). Failures are raised as the operation's words followed by the
// cause ("Get customers failed: ..."). An empty e-mail is stored as NULL, so that any number of
// customers may have none; it reads back as the empty text.
namespace SQLite {
class Database;
}

class LocalCustomerService {
public:
    static LocalCustomerService& instance();

    void init();

    QList<Customer> getAllCustomers(); // newest first

    // The same on the connection given (the database reader's): in one statement when it holds up
    // no write, else in slices of the table (OrderedSlices::readInOrder).

    QList<Customer> readAllCustomers(SQLite::Database& db);
    QList<Customer> getUnsyncedCustomers();
    std::optional<Customer> getCustomerById(qint64 id);
    qint64 addCustomer(const Customer& customer);
    // Stores the customer under its id, unsynced; a server id already stored is never cleared or
    // changed.
    int updateCustomer(const Customer& customer);
    int deleteCustomer(qint64 id);
    // Exact comparison: letter case and surrounding blanks count.
    bool emailExists(const QString& email);
    void updateSyncStatus(qint64 id);
    // The database's error passes unchanged.
    void updateServerId(qint64 id, qint64 serverId);
    // The server accepted the customer as sent: stores the server id it answered (when given) and,
    // in the same write, marks the row synced unless it was changed meanwhile. Answers whether it is
    // marked: false when it was changed meanwhile or is gone (deleted while it was being sent).
    bool confirmSent(qint64 id, std::optional<qint64> serverId, const Customer& sent);
    // Whether the table holds no customer.
    bool isEmpty();
    // The first-run pull, in one transaction: a pulled customer whose e-mail is stored replaces that
    // row, and one without a picture takes the picture stored under its e-mail or server id. Any
    // failure is logged and raised, and leaves the table as it was.
    void insertFullCustomers(const QList<Customer>& customers);

private:
    LocalCustomerService() = default;
};
