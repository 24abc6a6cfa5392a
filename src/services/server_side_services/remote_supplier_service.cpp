#include "services/server_side_services/remote_supplier_service.h"

#include "core/api_client.h"
#include "core/api_constants.h"
#include "core/app_error.h"

#include <QDebug>
#include <QJsonArray>

namespace {
// The ten text fields of a create or update. The e-mail must be present (an empty one is sent as
// it is).
MultipartForm formOf(const Supplier& supplier, const QString& failure) {
    if (!supplier.email) {
        throw AppError(failure + QStringLiteral(": the supplier has no e-mail"));
    }
    MultipartForm form;
    form.addField(QStringLiteral("firstName"), supplier.firstName);
    form.addField(QStringLiteral("lastName"), supplier.lastName);
    form.addField(QStringLiteral("email"), *supplier.email);
    form.addField(QStringLiteral("phone"), supplier.phone);
    form.addField(QStringLiteral("address"), supplier.address);
    form.addField(QStringLiteral("city"), supplier.city);
    form.addField(QStringLiteral("state"), supplier.state);
    form.addField(QStringLiteral("country"), supplier.country);
    form.addField(QStringLiteral("postalCode"), supplier.postalCode);
    form.addField(QStringLiteral("status"), supplier.status ? QStringLiteral("1") : QStringLiteral("0"));
    return form;
}
} // namespace

QCoro::Task<QList<Supplier>> RemoteSupplierService::getSuppliers(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/suppliers"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch suppliers"));
    }
    const QJsonValue value = response.json();
    if (!value.isArray()) {
        throw AppError(QStringLiteral("Failed to fetch suppliers: the answer is not a list"));
    }
    QList<Supplier> suppliers;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) {
            throw AppError(QStringLiteral("Failed to fetch suppliers: an element is not an object"));
        }
        suppliers.append(Supplier::fromServerJson(element.toObject()));
    }
    co_return suppliers;
}

QCoro::Task<QJsonObject> RemoteSupplierService::createSupplier(Supplier supplier, QString token) {
    const MultipartForm form = formOf(supplier, QStringLiteral("Failed to create supplier"));
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(ApiConstants::url(QStringLiteral("/suppliers"))).bearer(token).multipart(form));
    qInfo().noquote() << "SUPPLIER CREATE STATUS: " + QString::number(response.status);
    qInfo().noquote() << "SUPPLIER CREATE BODY: " + response.text();
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to create supplier"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteSupplierService::updateSupplier(Supplier supplier, QString token) {
    if (!supplier.id) {
        throw AppError(QStringLiteral("Failed to update supplier: the supplier has no server id"));
    }
    const MultipartForm form = formOf(supplier, QStringLiteral("Failed to update supplier"));
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(ApiConstants::url(QStringLiteral("/suppliers/%1").arg(*supplier.id)))
            .bearer(token)
            .multipart(form));
    qInfo().noquote() << "SUPPLIER UPDATE STATUS: " + QString::number(response.status);
    qInfo().noquote() << "SUPPLIER UPDATE BODY: " + response.text();
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to update supplier"));
    }
    co_return true;
}

QCoro::Task<bool> RemoteSupplierService::deleteSupplier(qint64 serverId, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::remove(ApiConstants::url(QStringLiteral("/suppliers/%1").arg(serverId))).bearer(token));
    qInfo().noquote() << "SUPPLIER DELETE STATUS: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete supplier"));
    }
    co_return true;
}
