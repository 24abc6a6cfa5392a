/*
 * Carries a purchase between its table row, its JSON form and the server's, and holds the small
 * rules that derive its day, reference, payment status and shown supplier. fromServerJson() goes
 * through fromMap(), and toServerJson() starts from toJson() and swaps local ids for server ids.
 * The lines are written in the JSON forms alone: neither fromMap() nor toMap() touches items.
 */
#include "models/purchase.h"

#include "core/values/iso_date_time.h"
#include "core/values/money.h"
#include "core/values/server_id.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

#include <QJsonArray>

namespace {

// A stored moment's text; an unset one is the moment of writing.
QString purchaseMomentText(const QString& moment) {
    // The time is taken at each call and not kept in the purchase, so writing the same unset
    // moment twice can give two different texts.
    return moment.isEmpty() ? IsoDateTime::now() : moment;
}
} // namespace

Purchase Purchase::fromMap(const QVariantMap& map) {
    Purchase purchase;
    purchase.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    purchase.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    // supplierId is a plain number, so a row without one gives 0, while the optional ids around it
    // stay unset.
    purchase.supplierId =
        ValueReader::strictInt(map.value(QStringLiteral("supplierId")), QStringLiteral("supplierId"))
            .value_or(0);
    purchase.supplierServerId = ValueReader::strictInt(map.value(QStringLiteral("supplierServerId")),
                                                       QStringLiteral("supplierServerId"));
    purchase.supplierName =
        ValueReader::text(map.value(QStringLiteral("supplierName")), QStringLiteral("supplierName"));
    purchase.purchaseDate =
        ValueReader::dateTimeTextOrNow(map.value(QStringLiteral("purchaseDate")), QStringLiteral("purchaseDate"));
    purchase.reference =
        ValueReader::text(map.value(QStringLiteral("reference")), QStringLiteral("reference"));
    purchase.orderTax = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("orderTax")));
    purchase.discount = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("discount")));
    purchase.shipping = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("shipping")));
    purchase.status = ValueReader::text(map.value(QStringLiteral("status")), QStringLiteral("status"),
                                        QStringLiteral("Pending"));
    purchase.paymentStatus = ValueReader::text(map.value(QStringLiteral("paymentStatus")),
                                               QStringLiteral("paymentStatus"), QStringLiteral("Unpaid"));
    purchase.description =
        ValueReader::optionalText(map.value(QStringLiteral("description")), QStringLiteral("description"));
    // The totals are read as stored, not worked out again from the lines or from each other.
    purchase.subtotal = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("subtotal")));
    purchase.totalAmount =
        Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("totalAmount")));
    purchase.paidAmount =
        Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("paidAmount")));
    purchase.dueAmount = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("dueAmount")));
    // Only the integer 1 is true; a missing flag counts as 0.
    const QVariant flag = map.value(QStringLiteral("status_"));
    // The type is tested first because a JSON true arrives as a Bool: it ends as false here, and
    // only other kinds of value go on to ValueReader::flag().
    purchase.status_ = flag.typeId() != QMetaType::Bool && ValueReader::flag(flag);
    purchase.createdOn =
        ValueReader::dateTimeTextOrNow(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    purchase.isSynced = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0));
    return purchase;
}

QVariantMap Purchase::toMap() const {
    // The row holds the local supplier id and the server's side by side. toJson() leaves out id,
    // serverId, supplierServerId, createdOn and isSynced, so a new column has to be considered for
    // each form separately.
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("supplierId"), supplierId},
                       {QStringLiteral("supplierServerId"), RowValues::orNull(supplierServerId)},
                       {QStringLiteral("supplierName"), supplierName},
                       {QStringLiteral("purchaseDate"), purchaseMomentText(purchaseDate)},
                       // No reference is NULL, so that any number of purchases may have none.
                       {QStringLiteral("reference"), reference.isEmpty() ? QVariant() : QVariant(reference)},
                       {QStringLiteral("orderTax"), orderTax.toDouble()},
                       {QStringLiteral("discount"), discount.toDouble()},
                       {QStringLiteral("shipping"), shipping.toDouble()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("paymentStatus"), paymentStatus},
                       {QStringLiteral("description"), RowValues::orNull(description)},
                       {QStringLiteral("subtotal"), subtotal.toDouble()},
                       {QStringLiteral("totalAmount"), totalAmount.toDouble()},
                       {QStringLiteral("paidAmount"), paidAmount.toDouble()},
                       {QStringLiteral("dueAmount"), dueAmount.toDouble()},
                       {QStringLiteral("status_"), status_ ? 1 : 0},
                       {QStringLiteral("createdOn"), purchaseMomentText(createdOn)},
                       {QStringLiteral("isSynced"), isSynced}};
}

QJsonObject Purchase::toJson() const {
    QJsonArray lines;
    for (const PurchaseItem& item : items) {
        lines.append(item.toJson());
    }
    // supplierId is still the local one here, which is why toServerJson() replaces it. An empty
    // reference stays an empty text, where the row has NULL.
    return QJsonObject{{QStringLiteral("supplierId"), supplierId},
                       {QStringLiteral("supplierName"), supplierName},
                       {QStringLiteral("purchaseDate"), purchaseMomentText(purchaseDate)},
                       {QStringLiteral("reference"), reference},
                       {QStringLiteral("orderTax"), orderTax.toDouble()},
                       {QStringLiteral("discount"), discount.toDouble()},
                       {QStringLiteral("shipping"), shipping.toDouble()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("paymentStatus"), paymentStatus},
                       {QStringLiteral("description"), RowValues::jsonOrNull(description)},
                       {QStringLiteral("subtotal"), subtotal.toDouble()},
                       {QStringLiteral("totalAmount"), totalAmount.toDouble()},
                       {QStringLiteral("paidAmount"), paidAmount.toDouble()},
                       {QStringLiteral("dueAmount"), dueAmount.toDouble()},
                       {QStringLiteral("status_"), status_ ? 1 : 0},
                       {QStringLiteral("items"), lines}};
}

QJsonObject Purchase::toServerJson(std::optional<qint64> supplierServerId,
                                   const QHash<qint64, qint64>& productServerIds) const {
    QJsonObject body = toJson();
    // insert() overwrites the local supplierId from toJson(). Without a server id it becomes null,
    // so the server does not take a local number for one of its own.
    body.insert(QStringLiteral("supplierId"), RowValues::jsonOrNull(supplierServerId));
    QJsonArray lines;
    for (const PurchaseItem& item : items) {
        QJsonObject line = item.toJson();
        // The hash goes from local product id to server id. If it maps 7 to 42, a line for product
        // 7 goes out with productId 42, and a line for product 8, which it lacks, with null.
        const auto serverId = productServerIds.constFind(item.productId);
        line.insert(QStringLiteral("productId"), serverId == productServerIds.cend()
                                                     ? QJsonValue(QJsonValue::Null)
                                                     : QJsonValue(serverId.value()));
        lines.append(line);
    }
    // Replaces the whole array that toJson() built, whose lines did not go through the change of
    // product ids.
    body.insert(QStringLiteral("items"), lines);
    return body;
}

QDate Purchase::purchaseDay() const {
    // An unset date is today, in step with purchaseMomentText(), which writes an unset date as the
    // current moment.
    if (purchaseDate.isEmpty()) {
        return QDate::currentDate();
    }
    // The canonical text starts with the local day.
    const QDate day = QDate::fromString(purchaseDate.left(10), QStringLiteral("yyyy-MM-dd"));
    // Ten characters cover the year, month and day with their two dashes, so a canonical text
    // needs no parsing of its time. A text in another form goes on to the full parse below.
    if (day.isValid()) {
        return day;
    }
    const std::optional<QDateTime> moment = IsoDateTime::parse(purchaseDate);
    // A text that is no readable moment gives a null QDate, so a caller has to check isValid()
    // before using the day.
    return moment ? moment->date() : QDate();
}

QString Purchase::supplierShown(const QString& supplierName) {
    // Trimming serves the test alone: a name of nothing but blanks is shown as unknownSupplier,
    // while a name with blanks around it is returned as it stands.
    return supplierName.trimmed().isEmpty() ? QString::fromLatin1(unknownSupplier) : supplierName;
}

QString Purchase::referenceFor(qint64 number) {
    // Pads with zeros to eight digits, so 42 gives PUR-00000042. The width is a minimum: a number
    // of nine digits is written in full.
    return QStringLiteral("PUR-") + QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
}

QString Purchase::paymentStatusFor(Money paidAmount, Money dueAmount) {
    // The due amount is looked at first, so a purchase with nothing due is "Paid" even when
    // nothing was paid, as with a total of 0. With 60.00 due, 40.00 paid gives "Partial" and 0
    // paid gives "Unpaid".
    if (!dueAmount.isPositive()) {
        return QStringLiteral("Paid");
    }
    return paidAmount.isPositive() ? QStringLiteral("Partial") : QStringLiteral("Unpaid");
}

Purchase Purchase::fromServerJson(const QJsonObject& object) {
    Purchase purchase = fromMap(object.toVariantMap());
    // fromMap() has already taken the same "id" as the local id. The server id is read from the
    // raw JSON value afterwards, so it replaces any serverId the object brought.
    purchase.serverId = ServerId::read(object.value(QStringLiteral("id")));
    // Has to follow fromMap(), which sets the flag from the object's own isSynced, or to 0 when
    // there is none.
    purchase.isSynced = 1;
    return purchase;
}
