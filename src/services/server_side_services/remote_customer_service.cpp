#include "services/server_side_services/remote_customer_service.h"

#include "core/api_client.h"
#include "core/api_constants.h"
#include "core/app_error.h"

#include <QDebug>
#include <QJsonArray>

namespace {
// An absent e-mail is sent as the empty text, the status as "1" or "0".
MultipartForm formOf(const Customer& customer) {
    MultipartForm form;
    form.addField(QStringLiteral("firstName"), customer.firstName);
    form.addField(QStringLiteral("lastName"), customer.lastName);
    form.addField(QStringLiteral("email"), customer.email.value_or(QString()));
    form.addField(QStringLiteral("phone"), customer.phone);
    form.addField(QStringLiteral("address"), customer.address);
    form.addField(QStringLiteral("city"), customer.city);
    form.addField(QStringLiteral("state"), customer.state);
    form.addField(QStringLiteral("country"), customer.country);
    form.addField(QStringLiteral("postalCode"), customer.postalCode);
    form.addField(QStringLiteral("status"), customer.status ? QStringLiteral("1") : QStringLiteral("0"));
    return form;
}
} // namespace

QCoro::Task<QList<Customer>> RemoteCustomerService::getCustomers(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/customers"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch customers"));
    }
    const QJsonValue value = response.json();
    if (!value.isArray()) {
        throw AppError(QStringLiteral("Failed to fetch customers: the answer is not a list"));
    }
    QList<Customer> customers;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) {
            throw AppError(QStringLiteral("Failed to fetch customers: an element is not an object"));
        }
        customers.append(Customer::fromServerJson(element.toObject()));
    }
    co_return customers;
}

QCoro::Task<QJsonObject> RemoteCustomerService::createCustomer(Customer customer, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/customers")))
                                     .bearer(token)
                                     .multipart(formOf(customer)));
    qInfo().noquote() << "CUSTOMER CREATE STATUS: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to create customer"));
    }
    co_return response.jsonObject();
}

QCoro::Task<QJsonObject> RemoteCustomerService::updateCustomer(Customer customer, qint64 serverId,
                                                               QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(ApiConstants::url(QStringLiteral("/customers/%1").arg(serverId)))
            .bearer(token)
            .multipart(formOf(customer)));
    qInfo().noquote() << "CUSTOMER UPDATE STATUS: " + QString::number(response.status);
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
