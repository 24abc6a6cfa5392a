/*
 * Lists, creates, updates and deletes suppliers on the account server. Creates and updates first
 * turn the supplier into a multipart form, which fails before any request when the e-mail is
 * unset, then send it, log the redacted answer and check the status. The supplier's id plays two
 * parts: on a create it is the local row id that feeds the idempotency key, on an update it must
 * be the server id, as it goes into the address.
 */
#include "services/server_side_services/remote_supplier_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "services/idempotency_key.h"
#include "services/server_side_services/contact_form.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>

namespace {
// The form of a create or update. The e-mail must be present (an empty one is sent as it is).
MultipartForm formOf(const Supplier& supplier, const QString& failure) {
    // Tests whether the optional is set, not whether the text is empty. The caller's failure text
    // is put in front, giving "Failed to create supplier: the supplier has no e-mail".
    if (!supplier.email) {
        throw AppError(failure + QStringLiteral(": the supplier has no e-mail"));
    }
    return ContactForm::of(supplier);
}
} // namespace

QCoro::Task<QList<Supplier>> RemoteSupplierService::getSuppliers(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/suppliers"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch suppliers"));
    }
    // The same text is passed on for a list that cannot be read, so a caller sees one message for
    // a bad status and a bad body.
    co_return ServerAnswer::records<Supplier>(response, QStringLiteral("Failed to fetch suppliers"));
}

QCoro::Task<QJsonObject> RemoteSupplierService::createSupplier(Supplier supplier, QString token) {
    // Built before the request, so a supplier without an e-mail never reaches the server.
    const MultipartForm form = formOf(supplier, QStringLiteral("Failed to create supplier"));
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/suppliers")))
                                     .bearer(token)
                                     .idempotencyKey(IdempotencyKey::forRow(QStringLiteral("suppliers"),
                                                                            supplier.id, supplier.createdOn))
                                     .multipart(form));
    // Logged ahead of the status check, so that a refused create leaves its status and redacted
    // body in the log too.
    qInfo().noquote() << "Supplier create status: " + QString::number(response.status);
    qInfo().noquote() << "Supplier create body: " + LogRedaction::answerBody(response.body);
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to create supplier"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteSupplierService::updateSupplier(Supplier supplier, QString token) {
    // Without an id there is no row to address, and dereferencing the empty optional below would
    // be undefined behaviour.
    if (!supplier.id) {
        throw AppError(QStringLiteral("Failed to update supplier: the supplier has no server id"));
    }
    const MultipartForm form = formOf(supplier, QStringLiteral("Failed to update supplier"));
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(ApiConstants::url(QStringLiteral("/suppliers/%1").arg(*supplier.id)))
            .bearer(token)
            .multipart(form));
    qInfo().noquote() << "Supplier update status: " + QString::number(response.status);
    qInfo().noquote() << "Supplier update body: " + LogRedaction::answerBody(response.body);
    if (response.status != 200) {
        // Raises the fixed text alone; only a create passes on a refusal built from the answer.
        throw AppError(QStringLiteral("Failed to update supplier"));
    }
    // The result is true or an exception, never false, so callers must catch to learn of a
    // failure.
    co_return true;
}

QCoro::Task<bool> RemoteSupplierService::deleteSupplier(qint64 serverId, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::remove(ApiConstants::url(QStringLiteral("/suppliers/%1").arg(serverId))).bearer(token));
    qInfo().noquote() << "Supplier delete status: " + QString::number(response.status);
    // Any other status raises, a 404 for a supplier that is already gone included.
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete supplier"));
    }
    co_return true;
}
