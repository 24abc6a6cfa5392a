/*
 * Writes one service sale as a database row, turning its two enums into the words the row stores.
 */
#include "models/service_transaction.h"

#include "core/values/iso_date_time.h"
#include "models/row_values.h"

QString ServiceTransaction::typeName(TransactionType type) {
    switch (type) {
    case TransactionType::credit:
        return QStringLiteral("credit");
    case TransactionType::debit:
        // Debit shares the final return, so a value outside the enum is also written as "debit".
        // With no default label, compilers can warn when a new member is not handled here.
        break;
    }
    return QStringLiteral("debit");
}

QString ServiceTransaction::categoryName(TransactionCategory category) {
    switch (category) {
    case TransactionCategory::load:
        break;
    }
    // Every category ends here, so a new member needs its own return.
    return QStringLiteral("load");
}

QVariantMap ServiceTransaction::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("simId"), simId},
                       {QStringLiteral("type"), typeName(type)},
                       {QStringLiteral("category"), categoryName(category)},
                       {QStringLiteral("amount"), amount.toDouble()},
                       {QStringLiteral("packageId"), RowValues::orNull(packageId)},
                       {QStringLiteral("description"), RowValues::orNull(description)},
                       {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)}};
}
