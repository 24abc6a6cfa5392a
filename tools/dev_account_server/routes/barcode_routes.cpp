#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <SQLiteCpp/Transaction.h>

namespace {
const QString barcodes = QStringLiteral("generated_barcodes");

// Stores every label row sent, all in one transaction; answers 201 with their ids in the order sent.
// A list with a row that is not an object, or without a barcode value, stores nothing. A row sent
// again under its "clientKey" is not stored twice: its first id is answered.
DevResponse bulkCreate(DevAccountServer& server, DevRequest& request) {
    const QJsonValue sent = request.fields().value(QStringLiteral("barcodes"));
    if (!sent.isArray()) {
        return DevResponse::failure(422, QStringLiteral("\"barcodes\" must be a list."));
    }
    static const QStringList keys{
        QStringLiteral("productId"),    QStringLiteral("productName"),    QStringLiteral("sku"),
        QStringLiteral("barcodeValue"), QStringLiteral("barcodeFormat"),  QStringLiteral("price"),
        QStringLiteral("companyName"),  QStringLiteral("sequenceNumber"), QStringLiteral("quantity"),
        QStringLiteral("paperSize"),    QStringLiteral("generatedAt")};
    QList<QJsonObject> rows;
    QList<QJsonObject> elements;
    for (const QJsonValue& element : sent.toArray()) {
        elements.append(element.toObject());
        if (!element.isObject() ||
            element.toObject().value(QStringLiteral("barcodeValue")).toString().isEmpty()) {
            return DevResponse::failure(422, QStringLiteral("Every barcode needs a barcode value."));
        }
        QJsonObject row;
        for (const QString& key : keys) {
            row.insert(key, element.toObject().value(key));
        }
        rows.append(row);
    }
    QJsonArray ids;
    SQLite::Transaction transaction(server.store().db());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ids.append(server.store().insertElementOnce(request.account->ownerId(), barcodes, elements.at(i),
                                                    rows.at(i)));
    }
    transaction.commit();
    return DevResponse::json(201,
                             QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("ids"), ids}});
}
} // namespace

void registerBarcodeRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/barcodes/bulk"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return bulkCreate(server, request); });
    CollectionRoutes::addList(server, QStringLiteral("/barcodes"), barcodes);
    CollectionRoutes::addRemove(server, QStringLiteral("/barcodes"), barcodes,
                                QStringLiteral("Barcode not found."));
}
