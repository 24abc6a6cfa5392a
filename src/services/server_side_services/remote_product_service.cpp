/*
 * Lists, creates, updates and deletes products on the account server. Create and update share
 * productForm, which copies fields that are already text into a multipart form and does no number
 * formatting itself. Create is the one operation with a second way to succeed: a 409 that names an
 * existing product is turned into a success answer, so the caller can link to that product. Other
 * failures raise, after the status of a write has been logged.
 */
#include "services/server_side_services/remote_product_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/values/decimal_text.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>

namespace {
// Takes the id as text because updateProduct already has it in that form; deleteProduct converts
// its integer first, so 57 ends in /products/57.
QString productUrl(const QString& id) {
    return ApiConstants::url(QStringLiteral("/products/") + id);
}

// The create flag decides only whether "createdBy" is sent; the other fields are the same for both
// operations.
MultipartForm productForm(const ProductFormFields& fields, bool create) {
    MultipartForm form;
    form.addField(QStringLiteral("name"), fields.name);
    form.addField(QStringLiteral("sku"), fields.sku);
    form.addField(QStringLiteral("category"), fields.category);
    form.addField(QStringLiteral("brand"), fields.brand);
    form.addField(QStringLiteral("purchasePrice"), fields.purchasePrice);
    form.addField(QStringLiteral("salePrice"), fields.salePrice);
    // The fallback covers only an absent optional. A margin that holds an empty string is sent
    // empty, not as "0"; the discount further down works the same way.
    form.addField(QStringLiteral("margin"), fields.margin.value_or(QStringLiteral("0")));
    form.addField(QStringLiteral("unit"), fields.unit);
    form.addField(QStringLiteral("quantity"), fields.quantity);
    form.addField(QStringLiteral("quantityAlert"), fields.quantityAlert);
    form.addField(QStringLiteral("productType"), fields.productType);
    form.addField(QStringLiteral("status"), fields.status);
    if (create) {
        form.addField(QStringLiteral("createdBy"), fields.createdBy);
    }
    form.addField(QStringLiteral("description"), fields.description.value_or(QString()));
    form.addField(QStringLiteral("discountValue"), fields.discountValue.value_or(QStringLiteral("0")));
    return form;
}
} // namespace

QCoro::Task<QJsonArray> RemoteProductService::getProducts(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/products"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch products"));
    }
    co_return ServerAnswer::jsonArray(response);
}

QCoro::Task<QJsonObject> RemoteProductService::createProduct(ProductFormFields fields, QString token,
                                                             QString idempotencyKey) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/products")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .multipart(productForm(fields, true)));
    qInfo().noquote() << "Product create status: " + QString::number(response.status);
    // Only 200 and a usable 409 return from here on; any other status drops through to the refusal
    // at the end.
    if (response.status == 200) {
        co_return response.jsonObject();
    }
    if (response.status == 409) {
        // The server already has a product with this SKU: link to it.
        const QJsonValue body = response.json();
        // toObject gives an empty object when the body is a list or a plain value, so the lookup
        // yields an undefined id instead of failing.
        const QJsonValue id = body.toObject().value(QStringLiteral("id"));
        // A 409 without a usable id cannot be linked and falls through to the refusal. With {"id":
        // 57} the caller gets success true, id 57 and existing true, and can tell from "existing"
        // that nothing new was created.
        if (body.isObject() && !id.isNull() && !id.isUndefined()) {
            co_return QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("existing"), true}};
        }
    }
    throw response.refusal(QStringLiteral("Failed to create product"));
}

// Here a 409 has no special meaning and raises like any other status but 200.
QCoro::Task<QJsonObject> RemoteProductService::updateProduct(QString id, ProductFormFields fields,
                                                             QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(productUrl(id)).bearer(token).multipart(productForm(fields, false)));
    qInfo().noquote() << "Product update status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to update product"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteProductService::deleteProduct(qint64 id, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::remove(productUrl(QString::number(id))).bearer(token));
    qInfo().noquote() << "Product delete status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete product"));
    }
    co_return true;
}

// Amounts in ProductFormFields are text, so they have to be formatted before the form is built;
// this gives callers the matching format.
QString RemoteProductService::amountText(double amount) {
    return DecimalText::of(amount);
}
