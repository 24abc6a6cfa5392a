#pragma once

#include <QString>

// Addresses of the account server. Every endpoint is the base followed by a path.
class ApiConstants {
public:
    // The server's origin from the installation's configuration, followed by "/api/v1".
    static QString baseUrl();
    // The base followed by a path that starts with "/".
    static QString url(const QString& path);

    static QString supplierReturns(qint64 supplierServerId);
    static QString supplierCreditNotes(qint64 supplierServerId);
    static QString supplierPayments(qint64 supplierServerId);
};
