/*
 * Lists, creates, updates and deletes categories through ApiClient, with the address and the body
 * built by two shared helpers. Every call accepts status 200 alone and raises otherwise. Only the
 * list is converted to models; creating hands back the server's object as it came.
 */
#include "services/server_side_services/remote_category_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>
#include <QJsonArray>

namespace {
QString categoryUrl(qint64 id) {
    return ApiConstants::url(QStringLiteral("/categories/") + QString::number(id));
}

// Creating and updating share this body, so an update sends both the name and the status even when
// just one of them changed.
QJsonObject categoryBody(const QString& name, const QString& status) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("status"), status}};
}
} // namespace

QCoro::Task<QList<Category>> RemoteCategoryService::getCategories(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/categories"))).bearer(token).jsonContentType());
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch categories"));
    }
    // The status is checked before the body is parsed, so an error answer is never read as a list.
    // The categories keep the server's order.
    QList<Category> categories;
    for (const QJsonValue& element : ServerAnswer::jsonArray(response)) {
        categories.append(Category::fromServerJson(element.toObject()));
    }
    co_return categories;
}

QCoro::Task<QJsonObject> RemoteCategoryService::createCategory(QString name, QString status, QString token,
                                                               QString idempotencyKey) {
    // Only creating carries an idempotency key: an update or a delete names its row by id, while a
    // repeated create could otherwise add a second one.
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/categories")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .json(categoryBody(name, status)));
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to create category"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteCategoryService::updateCategory(qint64 id, QString name, QString status,
                                                        QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(categoryUrl(id)).bearer(token).json(categoryBody(name, status)));
    // Logged before the check, because the exception below does not carry the status.
    qInfo().noquote() << "Category update status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to update category"));
    }
    co_return true;
}

// The result is true or an exception, never false, so a caller must catch the failure instead of
// testing the value. RemoteCashTransactionService::deleteCashTransaction does the opposite.
QCoro::Task<bool> RemoteCategoryService::deleteCategory(qint64 id, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::remove(categoryUrl(id)).bearer(token).jsonContentType());
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete category"));
    }
    co_return true;
}
