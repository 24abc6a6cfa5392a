/*
 * Uploads barcode rows in one bulk request and deletes single ones by server id. Each uploaded row
 * starts as the model's own JSON and is then completed with the product's server id and the row's
 * key. The returned ids are matched to the rows by position, so the array must keep the order of
 * the list passed in. Both calls raise when the status is not the expected one.
 */
#include "services/server_side_services/remote_barcode_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/idempotency_key.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

QCoro::Task<QList<qint64>> RemoteBarcodeService::bulkCreateBarcodes(QList<BarcodeUpload> barcodes,
                                                                    QString token) {
    QJsonArray rows;
    for (const BarcodeUpload& upload : barcodes) {
        QJsonObject row = upload.barcode.toJson();
        // insert overwrites an existing key, so this value wins over a "productId" that toJson may
        // have written. Without a server id the key is sent as an explicit null.
        row.insert(QStringLiteral("productId"), upload.serverProductId ? QJsonValue(*upload.serverProductId)
                                                                       : QJsonValue(QJsonValue::Null));
        // The key is derived from the table name, the row's id and its generation time, so these
        // must stay the same between attempts for the row to be recognised.
        const QString clientKey = IdempotencyKey::forRow(QStringLiteral("generated_barcodes"),
                                                         upload.barcode.id, upload.barcode.generatedAt);
        if (!clientKey.isEmpty()) {
            row.insert(QStringLiteral("clientKey"), clientKey);
        }
        rows.append(row);
    }
    const QJsonObject body{{QStringLiteral("barcodes"), rows}};
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(ApiConstants::url(QStringLiteral("/barcodes/bulk"))).bearer(token).json(body));
    if (response.status != 201) {
        throw response.refusal(QStringLiteral("Failed to bulk sync barcodes"));
    }
    const QJsonValue ids = response.jsonObject().value(QStringLiteral("ids"));
    if (ids.isNull() || ids.isUndefined()) {
        throw AppError(QStringLiteral("Server did not return IDs"));
    }
    co_return ServerAnswer::serverIds(ids, QStringLiteral("ids"));
}

QCoro::Task<bool> RemoteBarcodeService::deleteBarcode(qint64 id, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::remove(ApiConstants::url(QStringLiteral("/barcodes/") + QString::number(id)))
            .bearer(token)
            .jsonContentType());
    // Logged before the check, so that the status of a failed delete is recorded too; the
    // exception does not carry it.
    qInfo().noquote() << "Delete status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete barcode"));
    }
    co_return true;
}
