#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The form fields of a product create or update, all as text: amounts in the shortest decimal text
// of a floating value ("12.0", see amountText), integers as digits, status "1" or "0".
struct ProductFormFields {
    QString name;
    QString sku;
    QString category;
    QString brand;
    QString purchasePrice;
    QString salePrice;
    QString unit;
    QString quantity;
    QString quantityAlert;
    QString productType;
    QString status;
    QString createdBy;                    // sent by the create only
    // Sent by the create and the update alike, so that an update never clears what is stored.
    std::optional<QString> margin;        // "0" when not given
    std::optional<QString> description;   // "" when not given
    std::optional<QString> discountValue; // "0" when not given
};

// The account server's "/products" resource. Creates and updates send multipart forms of text
// fields only (pictures stay on this computer). Failures raise the operation's fixed text; a
// time-out, a transport failure or an unreadable accepted answer reaches the caller as raised.
class RemoteProductService {
public:
    // The server's product objects. Raises "Failed to fetch products".
    static QCoro::Task<QJsonArray> getProducts(QString token);
    // The created product object. A 409 answer naming the existing product's "id" succeeds with
    // {"success": true, "id": id, "existing": true}. Raises "Failed to create product".
    static QCoro::Task<QJsonObject> createProduct(ProductFormFields fields, QString token,
                                                  QString idempotencyKey = {});
    // id: the server id as text. Raises "Failed to update product".
    static QCoro::Task<QJsonObject> updateProduct(QString id, ProductFormFields fields, QString token);
    // True once deleted. Raises "Failed to delete product".
    static QCoro::Task<bool> deleteProduct(qint64 id, QString token);

    // An amount as the server expects it: in money, the shortest decimal text, always with a
    // fraction part (12 becomes "12.0", 12.5 stays "12.5"; see DecimalText).
    static QString amountText(double amount);
};
