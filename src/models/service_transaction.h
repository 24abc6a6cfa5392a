#pragma once

#include "core/values/money.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// Kinds of movement of a SIM's balance; stored by member name.
enum class TransactionType { debit, credit };
// Kinds of service sold from a SIM; stored by member name.
enum class TransactionCategory { load };

// One load sold at the till from a SIM (one row of "service_transactions"). Only written: nothing
// reads these rows back.
struct ServiceTransaction {
    std::optional<qint64> id;
    qint64 simId = 0;
    TransactionType type = TransactionType::debit;
    TransactionCategory category = TransactionCategory::load;
    Money amount;
    std::optional<qint64> packageId;
    std::optional<QString> description;
    QDateTime createdOn = QDateTime::currentDateTime();

    // The row, the amount as a REAL number.
    QVariantMap toMap() const;

    static QString typeName(TransactionType type);
    static QString categoryName(TransactionCategory category);
};
