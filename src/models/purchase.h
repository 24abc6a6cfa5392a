#pragma once

#include "core/values/money.h"
#include "models/purchase_item.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// A bill of goods received from a supplier (one row of "purchases") with its lines. Read strictly:
// an amount given as text or a date that does not parse fails the read.
struct Purchase {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 supplierId = 0;
    // A bill pulled before its supplier was stored here: the server's id of that supplier (supplierId
    // is 0 meanwhile). The bill is put under the supplier when one with that server id is stored.
    // Nothing for every other bill.
    std::optional<qint64> supplierServerId;
    QString supplierName;
    // The bill's date and the row's creation time as canonical local texts (IsoDateTime), kept as text
    // until they are shown; an empty text is written as the moment of writing.
    QString purchaseDate;
    QString reference; // empty when the bill has none (NULL in the row)
    QList<PurchaseItem> items;
    Money orderTax;
    Money discount;
    Money shipping;
    QString status = QStringLiteral("Pending");
    QString paymentStatus = QStringLiteral("Unpaid");
    std::optional<QString> description;
    Money subtotal;
    Money totalAmount;
    Money paidAmount;
    Money dueAmount;
    bool status_ = true;
    QString createdOn;
    int isSynced = 0;

    // A row or a server object; the lines are not read (the list starts empty).
    static Purchase fromMap(const QVariantMap& map);
    // Reads one purchase of the server's list as fromMap does, the server's "id" as the server id
    // (ServerId); the purchase counts as synced. Its supplier is named by the server's id.
    static Purchase fromServerJson(const QJsonObject& object);
    // The row, without the lines; amounts as REAL numbers.
    QVariantMap toMap() const;
    // The server body, lines included.
    QJsonObject toJson() const;
    // The body as the server takes it: what toJson writes, with the supplier named by its server id
    // (null when there is none) and each line's product by its server id (null for a product the
    // server does not know).
    QJsonObject toServerJson(std::optional<qint64> supplierServerId,
                             const QHash<qint64, qint64>& productServerIds) const;

    // What lists and reports show for a bill whose supplier name is blank.
    static constexpr const char* unknownSupplier = "Unknown supplier";
    // The supplier as lists and reports show it: the name on the bill, or unknownSupplier (in English)
    // when it is blank.
    static QString supplierShown(const QString& supplierName);

    // The local day of the bill's date (today when it has none).
    QDate purchaseDay() const;

    // "PUR-" followed by the number with at least eight digits ("PUR-00000042").
    static QString referenceFor(qint64 number);
    // The payment status that the paid and due amounts make: "Paid" when nothing is left due,
    // "Partial" when something was paid, else "Unpaid".
    static QString paymentStatusFor(Money paidAmount, Money dueAmount);
};
