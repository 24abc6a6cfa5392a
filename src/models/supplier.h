#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A supplier of the shop (one row of "suppliers").
struct Supplier {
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

    static Supplier fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    // One object of the server's list: its "id" is the server id, and the supplier counts as synced.
    static Supplier fromServerJson(const QJsonObject& object);
    // A copy that differs only in id.
    Supplier copyWith(std::optional<qint64> newId) const;
};
