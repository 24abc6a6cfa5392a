#pragma once

#include "core/shell/permission_modules.h"
#include "models/user.h"
#include "providers/sync/pushed_rows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The users' push. Nothing of an owner is sent: its row is marked synced (with the signed-in account's
// server id when it is that account). A sub-user the server does not know yet is registered with the
// typed password held for it in the secure store (never its stored hash), under the server id of its
// owner (SubUserRegistration: under its row's key, as it first went); then its rights are sent. A
// sub-user the server knows gets its rights sent, and is marked synced only when they are still the
// ones sent once the server took them. A sub-user whose deletion is under way, and the signed-in
// user's own account, are left alone.
class UserPush final : public PushedRows<User> {
public:
    using CurrentUser = std::function<std::optional<User>()>;
    using BeingDeleted = std::function<bool(qint64 id)>;

    UserPush(CurrentUser currentUser, BeingDeleted beingDeleted, QObject* parent);

    // The rights as the server takes them: one entry a module, in the given order.
    static QJsonArray rightsPayload(const QList<ModuleAccess>& rights);
    // How a user is named in the log: never by its password.
    static QString userLabel(const User& user);

protected:
    QList<User> readUnsentAfter(qint64 afterId, int limit) override;
    std::optional<User> readOne(qint64 id) override;
    bool markSent(const User& sent, std::optional<qint64> serverId) override;
    bool waits(const User& user) override;
    QCoro::Task<SendOutcome> sendRow(User row, QString token) override;
    // Users are registered by sendRow only.
    QCoro::Task<QJsonObject> createOnServer(User row, QString token) override;
    // The server deletes no accounts: a registration that went without an answer for a user deleted
    // here since left one there with no rights, which nothing here follows any more.
    QCoro::Task<QJsonObject> createAgainOfDeleted(IdempotencyKey::Unanswered create, QString token) override;
    QString rowFailureLabel(const User& row) const override {
        Q_UNUSED(row);
        return QStringLiteral("User sync failed: ");
    }
    QString pushFailureLabel() const override { return QStringLiteral("User sync failed: "); }

private:
    QCoro::Task<SendOutcome> registerSubUser(User row, QString token);
    // Sends the stored rights of a user the server knows; marks the row synced when they are still
    // the ones sent once the server took them.
    QCoro::Task<SendOutcome> sendRights(qint64 id, qint64 serverId, QString token);
    // The server id the registration names as the new user's parent: the signed-in user's, else the
    // one of the row's parent; nothing while neither is known.
    std::optional<qint64> registrationParent(const User& row) const;

    CurrentUser _currentUser;
    BeingDeleted _beingDeleted;
};
