#pragma once

#include "models/customer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

// The account server's customers ("/customers"). Creates and updates are multipart forms of ten text
// fields; the picture stays on this computer. Every operation succeeds only on status 200 and raises
// its fixed text otherwise; a time-out, a transport failure or an unreadable body reaches the caller
// as raised.
class RemoteCustomerService {
public:
    // The server's list as customers (server id set, synced). Raises "Failed to fetch customers".
    static QCoro::Task<QList<Customer>> getCustomers(QString token);
    // The answer object; its "id" is the new server id. Raises "Failed to create customer".
    static QCoro::Task<QJsonObject> createCustomer(Customer customer, QString token);
    // Raises "Failed to update customer".
    static QCoro::Task<QJsonObject> updateCustomer(Customer customer, qint64 serverId, QString token);
    // Raises "Failed to delete customer".
    static QCoro::Task<bool> deleteCustomer(qint64 serverId, QString token);
};
