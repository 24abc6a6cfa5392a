#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <optional>

class ValueSource;

// A person or firm the shop deals with: the columns that "customers" and "suppliers" share.
struct Contact {
    // A record read from a row or a server object takes its creation time from there: made with
    // this, it does not ask the clock (which costs a time-zone lookup per record on a long list).
    struct FromStored {};

    Contact() = default;
    explicit Contact(FromStored)
        : createdOn() {}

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

    // The database row.
    QVariantMap toMap() const;

    // The parts that both kinds read alike from a row or a server object. A value present must be
    // text; an absent one reads as the empty text.
    void readName(const QVariantMap& map);    // "firstName", "lastName"
    void readAddress(const QVariantMap& map); // "phone", "address", "city", "state", "country", "postalCode"
    static QString textOf(const QVariantMap& map, const char* key);
    // The same, from the current row of a query or any other source.
    void readName(const ValueSource& source);
    void readAddress(const ValueSource& source);
    static QString textOf(const ValueSource& source, const QString& key);
    // Active for a truth value that reads true (1, "1", true, "true"); inactive otherwise.
    static bool serverStatus(const QJsonValue& status);
};
