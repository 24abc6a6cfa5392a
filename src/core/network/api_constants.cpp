/*
 * Joins the server URL, "/api/v1" and a path as plain text, without adding or removing slashes.
 */
#include "core/network/api_constants.h"

#include "core/shell/app_config.h"

QString ApiConstants::baseUrl() {
    return AppConfig::instance().serverUrl() + QStringLiteral("/api/v1");
}

// The path must bring its own leading slash: "/products" gives the server URL followed by
// "/api/v1/products".
QString ApiConstants::url(const QString& path) {
    return baseUrl() + path;
}

QString ApiConstants::supplierReturns(qint64 supplierServerId) {
    return baseUrl() + QStringLiteral("/suppliers/%1/returns").arg(supplierServerId);
}

QString ApiConstants::supplierCreditNotes(qint64 supplierServerId) {
    return baseUrl() + QStringLiteral("/suppliers/%1/credit-notes").arg(supplierServerId);
}

QString ApiConstants::supplierPayments(qint64 supplierServerId) {
    return baseUrl() + QStringLiteral("/suppliers/%1/payments").arg(supplierServerId);
}
