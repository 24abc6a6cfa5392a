/*
 * Sends customer reads and writes to the account server as coroutines that hold no state of their
 * own. A call builds one ApiRequest with the bearer token, suspends on ApiClient::send, tests the
 * status, and only then reads the answer. Create and update both take their multipart body from
 * ContactForm::of; create adds an idempotency key, while update and delete name the record by its
 * server id in the path.
 */
#include "services/server_side_services/remote_customer_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/idempotency_key.h"
#include "services/server_side_services/contact_form.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>

QCoro::Task<QList<Customer>> RemoteCustomerService::getCustomers(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/customers"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch customers"));
    }
    // Reached only on status 200. The status branch's failure text is passed along, so both ways
    // of failing can read the same to the caller.
    co_return ServerAnswer::records<Customer>(response, QStringLiteral("Failed to fetch customers"));
}

// Customer and token are taken by value so that the coroutine frame owns them. With references, a
// caller's temporary could be gone by the time the request resumes.
QCoro::Task<QJsonObject> RemoteCustomerService::createCustomer(Customer customer, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/customers")))
                                     .bearer(token)
                                     .idempotencyKey(IdempotencyKey::forRow(QStringLiteral("customers"),
                                                                            customer.id, customer.createdOn))
                                     .multipart(ContactForm::of(customer)));
    // Logged ahead of the check, so a refused create leaves its status in the log too.
    qInfo().noquote() << "Customer create status: " + QString::number(response.status);
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to create customer"));
    }
    co_return response.jsonObject();
}

// The path uses the serverId argument, not an id read from the customer: serverId 7 is put to
// /customers/7.
QCoro::Task<QJsonObject> RemoteCustomerService::updateCustomer(Customer customer, qint64 serverId,
                                                               QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(ApiConstants::url(QStringLiteral("/customers/%1").arg(serverId)))
            .bearer(token)
            .multipart(ContactForm::of(customer)));
    qInfo().noquote() << "Customer update status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to update customer"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteCustomerService::deleteCustomer(qint64 serverId, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::remove(ApiConstants::url(QStringLiteral("/customers/%1").arg(serverId))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete customer"));
    }
    co_return true;
}
