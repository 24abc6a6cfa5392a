/*
 * Reads and writes a till shift and sums up its cash. Local rows enter through fromMap or
 * fromSource with camelCase keys, server answers through fromJson with snake_case keys, and toMap
 * writes the local form. Each route fills the same record, but only fromJson sets the server id
 * from "id" and marks the shift as synced. ShiftSummary holds the sales and cash movements from
 * which the expected drawer cash is calculated.
 */
#include "models/shift_model.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"
#include "models/row_values.h"

namespace {
// Keeps a missing amount apart from a zero one. Callers choose what missing means: the opening
// cash and total sales fall back to zero, the closing cash stays empty.
std::optional<Money> shiftAmount(const QVariant& value, const QString& field) {
    const std::optional<double> amount = ValueReader::strictDouble(value, field);
    return amount ? std::optional<Money>(Money::fromDouble(*amount)) : std::nullopt;
}
} // namespace

QVariantMap ShiftModel::toMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("id"), RowValues::orNull(id));
    map.insert(QStringLiteral("serverId"), RowValues::orNull(serverId));
    map.insert(QStringLiteral("userId"), QVariant::fromValue<qlonglong>(userId));
    map.insert(QStringLiteral("userName"), userName);
    map.insert(QStringLiteral("cashInHand"), cashInHand.toDouble());
    map.insert(QStringLiteral("startTime"), IsoDateTime::format(startTime));
    // NULL while the shift has no end time; fromSource reads that back as an empty endTime.
    map.insert(QStringLiteral("endTime"), endTime ? QVariant(IsoDateTime::format(*endTime)) : QVariant());
    map.insert(QStringLiteral("totalSales"), totalSales.toDouble());
    map.insert(QStringLiteral("totalOrders"), QVariant::fromValue<qlonglong>(totalOrders));
    map.insert(QStringLiteral("status"), status);
    // An unset creation time is replaced by the current moment, because fromSource requires a date
    // in this column. The record itself is not changed, so a second call may write a later time.
    map.insert(QStringLiteral("createdOn"),
               createdOn.isValid() ? IsoDateTime::format(createdOn) : IsoDateTime::now());
    map.insert(QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced));
    // NULL says that no closing cash is recorded, which differs from a recorded 0.
    map.insert(QStringLiteral("closingCash"), closingCash ? QVariant(closingCash->toDouble()) : QVariant());
    return map;
}

// Wraps the map as a source so that both kinds of input follow the same reading rules.
ShiftModel ShiftModel::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

ShiftModel ShiftModel::fromSource(const ValueSource& source) {
    auto value = [&source](const char* key) {
        return source.value(QString::fromLatin1(key));
    };
    ShiftModel shift;
    shift.id = ValueReader::strictInt(value("id"), QStringLiteral("id"));
    shift.serverId = ValueReader::strictInt(value("serverId"), QStringLiteral("serverId"));
    // The user and the start and creation times are required; the counts and amounts below have
    // fallbacks.
    shift.userId = ValueReader::requiredInt(value("userId"), QStringLiteral("userId"));
    shift.userName = ValueReader::text(value("userName"), QStringLiteral("userName"));
    shift.cashInHand =
        shiftAmount(value("cashInHand"), QStringLiteral("cashInHand")).value_or(Money());
    shift.startTime = ValueReader::requiredDateTime(value("startTime"), QStringLiteral("startTime"));
    shift.endTime = ValueReader::optionalDateTime(value("endTime"), QStringLiteral("endTime"));
    shift.totalSales =
        shiftAmount(value("totalSales"), QStringLiteral("totalSales")).value_or(Money());
    shift.totalOrders =
        ValueReader::strictInt(value("totalOrders"), QStringLiteral("totalOrders")).value_or(0);
    // A row without a status reads as an active shift, whereas fromJson demands the status.
    shift.status = ValueReader::text(value("status"), QStringLiteral("status"), QStringLiteral("active"));
    shift.createdOn = ValueReader::requiredDateTime(value("createdOn"), QStringLiteral("createdOn"));
    shift.isSynced = ValueReader::strictInt(value("isSynced"), QStringLiteral("isSynced")).value_or(0);
    shift.closingCash = shiftAmount(value("closingCash"), QStringLiteral("closingCash"));
    return shift;
}

ShiftModel ShiftModel::fromJson(const QJsonObject& object) {
    const QVariantMap map = object.toVariantMap();
    auto value = [&map](const char* key) {
        return map.value(QString::fromLatin1(key));
    };
    ShiftModel shift;
    // The server's "id" is its own number for the shift, so it goes to serverId and the local id
    // stays empty. A caller that already has a local row can supply that id through copyWith.
    shift.serverId = ValueReader::strictInt(value("id"), QStringLiteral("id"));
    shift.userId = ValueReader::requiredInt(value("user_id"), QStringLiteral("user_id"));
    shift.userName = ValueReader::text(value("user_name"), QStringLiteral("user_name"));
    shift.cashInHand =
        shiftAmount(value("cash_in_hand"), QStringLiteral("cash_in_hand")).value_or(Money());
    shift.totalSales =
        shiftAmount(value("total_sales"), QStringLiteral("total_sales")).value_or(Money());
    shift.totalOrders =
        ValueReader::strictInt(value("total_orders"), QStringLiteral("total_orders")).value_or(0);
    shift.startTime = ValueReader::requiredDateTime(value("start_time"), QStringLiteral("start_time"));
    shift.endTime = ValueReader::optionalDateTime(value("end_time"), QStringLiteral("end_time"));
    shift.status = ValueReader::requiredText(value("status"), QStringLiteral("status"));
    shift.createdOn = ValueReader::requiredDateTime(value("created_at"), QStringLiteral("created_at"));
    shift.closingCash = shiftAmount(value("closing_cash"), QStringLiteral("closing_cash"));
    // A close without a count carries the expected cash there, and says it was not counted.
    if (ValueReader::optionalFlag(value("cash_counted")) == false) {
        // Runs after the amount is read, so the expected cash is not kept as if it had been
        // counted. A missing flag does not compare equal to false, so an answer without
        // "cash_counted" keeps its closing cash.
        shift.closingCash.reset();
    }
    // The data came from the server, so there is nothing to send back yet.
    shift.isSynced = 1;
    return shift;
}

// Only the two ids and the sync mark can be changed this way; everything else is copied as it is.
ShiftModel ShiftModel::copyWith(const Changes& changes) const {
    ShiftModel copy = *this;
    if (changes.id) {
        copy.id = *changes.id;
    }
    if (changes.serverId) {
        copy.serverId = *changes.serverId;
    }
    if (changes.isSynced) {
        copy.isSynced = *changes.isSynced;
    }
    return copy;
}

// Only the cash part of the sales counts, not totalSales. With 5000 in hand, 12000 cash sales, 500
// in, 300 out and 2000 in transfer payouts, the drawer should hold 15200. Nothing stops the result
// at zero, so larger payouts give a negative amount.
Money ShiftSummary::expectedCash(Money cashInHand) const {
    return cashInHand + cashSales + cashIn - cashOut - transferPayouts;
}

// The expected cash is left out, since it also depends on the cash in hand, which the summary does
// not hold.
QVariantMap ShiftSummary::toMap() const {
    return QVariantMap{{QStringLiteral("totalSales"), totalSales.toDouble()},
                       {QStringLiteral("cashSales"), cashSales.toDouble()},
                       {QStringLiteral("totalOrders"), QVariant::fromValue<qlonglong>(totalOrders)},
                       {QStringLiteral("cashIn"), cashIn.toDouble()},
                       {QStringLiteral("cashOut"), cashOut.toDouble()},
                       {QStringLiteral("transferPayouts"), transferPayouts.toDouble()}};
}
