/*
 * Creates, updates and deletes employees on the account server. The caller supplies the fields as
 * an ordered list of name and value pairs, which formOf turns into a multipart form for both
 * create and update. Outside the success path, the redacted body of the answer becomes the
 * exception text, so what the caller sees depends on what the server wrote. The status of each
 * operation is logged before it is tested.
 */
#include "services/server_side_services/remote_employee_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"

#include <QDebug>

namespace {
MultipartForm formOf(const RemoteEmployeeService::Form& fields) {
    MultipartForm form;
    for (const auto& [name, value] : fields) {
        // An omitted field tells the server nothing about that value. Zero is still a value and
        // goes out as "0", and an empty string that is not null goes out as an empty field.
        if (value.isValid() && !value.isNull()) {
            form.addField(name, value.toString());
        }
    }
    return form;
}

QString employeePath(qint64 serverId) {
    return ApiConstants::url(QStringLiteral("/employees/%1").arg(serverId));
}
} // namespace

// The key comes ready-made from the caller and is passed on as it is, since a list of fields has
// no row id or creation time to build one from.
QCoro::Task<QJsonObject> RemoteEmployeeService::createEmployee(Form fields, QString token,
                                                               QString idempotencyKey) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/employees")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .multipart(formOf(fields)));
    qInfo().noquote() << "Employee create status: " + QString::number(response.status);
    if (response.status != 200) {
        throw response.refusal(LogRedaction::answerBody(response.body));
    }
    co_return response.jsonObject();
}

QCoro::Task<QJsonObject> RemoteEmployeeService::updateEmployee(Form fields, qint64 serverId, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(employeePath(serverId)).bearer(token).multipart(formOf(fields)));
    qInfo().noquote() << "Employee update status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(LogRedaction::answerBody(response.body));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteEmployeeService::deleteEmployee(qint64 serverId, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::remove(employeePath(serverId)).bearer(token));
    qInfo().noquote() << "Employee delete status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(LogRedaction::answerBody(response.body));
    }
    // The body of a successful delete is not read, so status 200 is enough whatever it contains.
    co_return true;
}
