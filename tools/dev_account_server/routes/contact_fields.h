#pragma once

#include "routes/field_values.h"

#include <QJsonObject>
#include <QStringList>

// The text fields of a customer or supplier form, with "status" kept as the number 1 or 0.
inline QJsonObject contactFrom(const QJsonObject& fields) {
    static const QStringList keys{
        QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("email"),
        QStringLiteral("phone"),     QStringLiteral("address"),  QStringLiteral("city"),
        QStringLiteral("state"),     QStringLiteral("country"),  QStringLiteral("postalCode")};
    QJsonObject row;
    for (const QString& key : keys) {
        row.insert(key, FieldValues::text(fields.value(key)));
    }
    row.insert(QStringLiteral("status"),
               FieldValues::text(fields.value(QStringLiteral("status"))) == QLatin1String("1") ? 1 : 0);
    return row;
}
