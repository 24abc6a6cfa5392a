/*
 * Reads and writes the row of a digital account. fromMap hands over to fromSource, so maps and
 * query rows are read alike. The creation time stays a text from end to end, unlike the date
 * objects of other records, and the balance passes through a double in both directions.
 */
#include "models/digital_account.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

DigitalAccount DigitalAccount::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

DigitalAccount DigitalAccount::fromSource(const ValueSource& source) {
    DigitalAccount account;
    account.id = ValueReader::strictInt(source, QStringLiteral("id"));
    account.serverId = ValueReader::strictInt(source, QStringLiteral("serverId"));
    account.bankName = ValueReader::text(source, QStringLiteral("bankName"));
    account.accountTitle = ValueReader::text(source, QStringLiteral("accountTitle"));
    account.accountNumber = ValueReader::text(source, QStringLiteral("accountNumber"));
    // A missing balance starts the account at zero.
    account.balance =
        Money::fromDouble(ValueReader::strictDouble(source, QStringLiteral("balance")).value_or(0));
    // The defaults differ on purpose of meaning: a row without "status" gets 1, as a new account
    // does, while one without "isSynced" gets 0 and counts as not synced.
    account.status = static_cast<int>(ValueReader::strictInt(source, QStringLiteral("status")).value_or(1));
    account.createdOn = ValueReader::dateTimeTextOrNow(source, QStringLiteral("createdOn"));
    account.isSynced = static_cast<int>(ValueReader::strictInt(source, QStringLiteral("isSynced")).value_or(0));
    return account;
}

QVariantMap DigitalAccount::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("bankName"), bankName},
                       {QStringLiteral("accountTitle"), accountTitle},
                       {QStringLiteral("accountNumber"), accountNumber},
                       {QStringLiteral("balance"), balance.toDouble()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("createdOn"), createdOn.isEmpty() ? IsoDateTime::now() : createdOn},
                       {QStringLiteral("isSynced"), isSynced}};
}

// Works on a full copy, so the balance and both ids carry over and the original keeps its flag.
DigitalAccount DigitalAccount::copyWith(int newIsSynced) const {
    DigitalAccount copy = *this;
    copy.isSynced = newIsSynced;
    return copy;
}
