#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A customer of the shop (one row of "customers").
struct Customer {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    QString phone;
    QString address;
    QString city;
    QString state;
    QString country;
    QString postalCode;
    bool status = true;
    std::optional<QString> imagePath;
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;

    // First name, one blank, last name (the blank is always there).
    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }

    // A database row, or the customer kept with a held sale. Its "createdOn" must be present.
    static Customer fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    // One object of the server's list: its "id" is the server id, and the customer counts as synced.
    static Customer fromServerJson(const QJsonObject& object);
};
