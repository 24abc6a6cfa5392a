#pragma once

#include "models/supplier.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

// The account server's suppliers ("/suppliers"). Creates and updates are multipart forms of text
// fields; no picture is sent. Every operation succeeds only on status 200 and raises its fixed text
// otherwise; a time-out or a transport failure reaches the caller as raised.
class RemoteSupplierService {
public:
    // The server's list as suppliers (server id set, synced). Raises "Failed to fetch suppliers"; a
    // list whose objects cannot be read fails as a whole.
    static QCoro::Task<QList<Supplier>> getSuppliers(QString token);
    // The answer object; its "id" is the new server id. Raises "Failed to create supplier".
    static QCoro::Task<QJsonObject> createSupplier(Supplier supplier, QString token);
    // Addresses the server row by the supplier's id (the caller passes a copy whose id is the server
    // id). Raises "Failed to update supplier".
    static QCoro::Task<bool> updateSupplier(Supplier supplier, QString token);
    // Raises "Failed to delete supplier".
    static QCoro::Task<bool> deleteSupplier(qint64 serverId, QString token);
};
