#pragma once

#include "dev_request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

// The development server's data: accounts with salted password hashes, the bearer tokens it has
// issued, and one generic collection store in which each resource family keeps its rows as JSON,
// per shop owner. Collections named after the program's local tables ("products", "orders"...) are
// part of the full backup.
class DevStore {
public:
    // ":memory:" or a file path.
    explicit DevStore(const QString& path);
    ~DevStore();

    SQLite::Database& db() { return *_db; }

    // Accounts.
    struct NewAccount {
        QString name;
        QString username;
        QString email;
        QString password;
        QString role = QStringLiteral("owner");
        std::optional<qint64> parentId;
    };
    DevAccount createAccount(const NewAccount& account);
    std::optional<DevAccount> accountById(qint64 id);
    std::optional<DevAccount> accountByEmail(const QString& email);
    std::optional<DevAccount> accountByLogin(const QString& emailOrUsername);
    bool emailTaken(const QString& email);
    bool usernameTaken(const QString& username);
    bool checkPassword(qint64 accountId, const QString& password);
    void setPassword(qint64 accountId, const QString& password);
    void setActive(qint64 accountId, bool active);
    // The owner's own account and its sub-users.
    QList<DevAccount> accountsOfShop(qint64 ownerId);

    // Tokens: signed, with an expiry ("exp") the client can read.
    QString issueToken(qint64 accountId, qint64 lifetimeSeconds = 7 * 24 * 3600);
    std::optional<DevAccount> accountForToken(const QString& token);
    void revokeTokensOf(qint64 accountId);
    // Why a token is refused: "" when it is good, else "SESSION_SUPERSEDED" or "invalid".
    QString tokenRefusal(const QString& token);
    // Marks a token as superseded by a newer sign-in (the next use answers SESSION_SUPERSEDED).
    void supersedeToken(const QString& token);

    // Collections.
    QJsonObject insert(qint64 ownerId, const QString& collection, QJsonObject row);
    QJsonArray list(qint64 ownerId, const QString& collection);
    std::optional<QJsonObject> find(qint64 ownerId, const QString& collection, qint64 id);
    // Merges the given members into the row; nothing when the row does not exist.
    std::optional<QJsonObject> update(qint64 ownerId, const QString& collection, qint64 id, const QJsonObject& patch);
    bool remove(qint64 ownerId, const QString& collection, qint64 id);

    // Answers kept for requests that carried an "Idempotency-Key": a repeat of the key (for the same
    // shop, method and path) is answered with what the first request got, when it asks the same
    // (the same fingerprint).
    struct KeptAnswer {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        QByteArray fingerprint; // empty: kept without one (any repeat matches)
    };
    std::optional<KeptAnswer> keptAnswer(qint64 ownerId, const QString& method, const QString& path,
                                         const QString& key);
    void keepAnswer(qint64 ownerId, const QString& method, const QString& path, const QString& key,
                    const KeptAnswer& answer);
    // A batch element sent with a "clientKey" is stored once: a repeat of the key finds the id the
    // first one got.
    std::optional<qint64> keptElement(qint64 ownerId, const QString& collection, const QString& clientKey);
    void keepElement(qint64 ownerId, const QString& collection, const QString& clientKey, qint64 id);
    // The element's id: the kept one for its "clientKey", else the id of the row insert() makes now.
    qint64 insertElementOnce(qint64 ownerId, const QString& collection, const QJsonObject& element,
                             const QJsonObject& row);

    static QString now();

private:
    std::unique_ptr<SQLite::Database> _db;
    QByteArray _secret;
};
