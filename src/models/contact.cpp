/*
 * Holds the reading and writing that customers and suppliers have in common. The map overloads
 * wrap their map as a value source and pass it on, so both kinds of input follow the same field
 * rules. Ids, email, status, image, creation time and sync flag are not set by readName or
 * readAddress; the derived type's own reader fills them in.
 */
#include "models/contact.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"
#include "models/row_values.h"

// The creation time is formatted as it stands, with no fallback to the current time. A contact
// made with FromStored starts without one, so its reader must set createdOn before the row is
// built.
QVariantMap Contact::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("firstName"), firstName},
                       {QStringLiteral("lastName"), lastName},
                       {QStringLiteral("email"), RowValues::textOrNull(email)},
                       {QStringLiteral("phone"), phone},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("city"), city},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("country"), country},
                       {QStringLiteral("postalCode"), postalCode},
                       {QStringLiteral("status"), status ? 1 : 0},
                       {QStringLiteral("imagePath"), RowValues::orNull(imagePath)},
                       {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                       {QStringLiteral("isSynced"), isSynced}};
}

void Contact::readName(const QVariantMap& map) {
    // The wrapper is a temporary that lasts for this call, which is enough because the fields hold
    // their own strings.
    readName(MapValueSource(map));
}

void Contact::readAddress(const QVariantMap& map) {
    readAddress(MapValueSource(map));
}

QString Contact::textOf(const QVariantMap& map, const char* key) {
    // The one key serves both to look up the value and to name the field to the reader.
    const QString field = QString::fromLatin1(key);
    return ValueReader::text(map.value(field), field);
}

// The keys are literals, so that a query's row reader finds their columns by address after the
// first row.
void Contact::readName(const ValueSource& source) {
    firstName = textOf(source, QStringLiteral("firstName"));
    lastName = textOf(source, QStringLiteral("lastName"));
}

void Contact::readAddress(const ValueSource& source) {
    phone = textOf(source, QStringLiteral("phone"));
    address = textOf(source, QStringLiteral("address"));
    city = textOf(source, QStringLiteral("city"));
    state = textOf(source, QStringLiteral("state"));
    country = textOf(source, QStringLiteral("country"));
    postalCode = textOf(source, QStringLiteral("postalCode"));
}

QString Contact::textOf(const ValueSource& source, const QString& key) {
    return ValueReader::text(source, key);
}

bool Contact::serverStatus(const QJsonValue& status) {
    // A value that cannot be read as true or false counts as inactive rather than failing.
    return ValueReader::truthValue(status.toVariant()).value_or(false);
}
