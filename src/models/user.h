#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// One account that may use the till: the shop's owner or one of the admin and staff users the owner
// created (a row of the users table).
struct User {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    // The owner a sub-user belongs to; nothing for the owner.
    std::optional<qint64> parentId;
    QString name;
    std::optional<QString> username;
    QString email;
    // Read from a row: the stored password hash. Made from input: the password as typed.
    QString password;
    QString role = QStringLiteral("staff");
    // Active.
    bool status = true;
    QDateTime createdOn = QDateTime::currentDateTime();
    qint64 isSynced = 0;

    bool isOwner() const { return role == QLatin1String("owner"); }
    bool isAdmin() const { return role == QLatin1String("admin"); }
    bool isStaff() const { return role == QLatin1String("staff"); }
    // What the account signs in with, as the screens show it: its e-mail, else its username (a
    // sub-user known by its username alone has the empty e-mail).
    QString login() const { return email.isEmpty() ? username.value_or(QString()) : email; }

    // Reads a row (or a map of the same keys). The three ids must be integers or absent, the texts
    // texts or absent; "status" is active when absent, 1 or JSON true; a "createdOn" that is not a
    // date raises. Raises AppError on a value of the wrong kind.
    static User fromMap(const QVariantMap& map);
    // The row: the 11 columns, "status" as 1 or 0 and "createdOn" as local ISO-8601 text.
    QVariantMap toMap() const;
    // The server form: "id" is the server id; no "isSynced".
    QJsonObject toJson() const;

    // The fields copyWith may replace; the others (id, email, password, status, createdOn) are kept.
    struct Changes {
        std::optional<qint64> isSynced = std::nullopt;
        std::optional<QString> name = std::nullopt;
        std::optional<qint64> parentId = std::nullopt;
        std::optional<QString> role = std::nullopt;
        std::optional<qint64> serverId = std::nullopt;
        std::optional<QString> username = std::nullopt;
    };
    User copyWith(const Changes& changes) const;
};
