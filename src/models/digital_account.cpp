#include "models/digital_account.h"

#include "core/iso_date_time.h"
#include "core/value_reader.h"
#include "models/row_values.h"

DigitalAccount DigitalAccount::fromMap(const QVariantMap& map) {
    DigitalAccount account;
    account.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    account.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    account.bankName = ValueReader::text(map.value(QStringLiteral("bankName")), QStringLiteral("bankName"));
    account.accountTitle =
        ValueReader::text(map.value(QStringLiteral("accountTitle")), QStringLiteral("accountTitle"));
    account.accountNumber =
        ValueReader::text(map.value(QStringLiteral("accountNumber")), QStringLiteral("accountNumber"));
    account.balance =
        ValueReader::strictDouble(map.value(QStringLiteral("balance")), QStringLiteral("balance"))
            .value_or(0);
    account.status = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("status")), QStringLiteral("status")).value_or(1));
    account.createdOn =
        ValueReader::dateTimeOrNow(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    account.isSynced = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0));
    return account;
}

QVariantMap DigitalAccount::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("bankName"), bankName},
                       {QStringLiteral("accountTitle"), accountTitle},
                       {QStringLiteral("accountNumber"), accountNumber},
                       {QStringLiteral("balance"), balance},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                       {QStringLiteral("isSynced"), isSynced}};
}

DigitalAccount DigitalAccount::copyWith(int newIsSynced) const {
    DigitalAccount copy = *this;
    copy.isSynced = newIsSynced;
    return copy;
}
