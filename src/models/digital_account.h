#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// A digital wallet or bank account of the shop (one row of "digital_accounts"). Read strictly.
struct DigitalAccount {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString bankName;
    QString accountTitle;
    QString accountNumber;
    double balance = 0;
    int status = 1;
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;

    static DigitalAccount fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    // A copy whose isSynced is replaced.
    DigitalAccount copyWith(int newIsSynced) const;
};
