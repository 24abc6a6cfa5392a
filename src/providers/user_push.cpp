/*
 * Sends locally stored user rows to the account server one at a time, branching on what the row
 * already has. Owner rows are settled locally without a request, rows with no server id are
 * registered first and then have their rights sent, and rows with a server id go straight to the
 * rights. Both sending paths end in sendRights, which marks the row synced only if its stored
 * rights did not change meanwhile. The local user and permission stores are shared singletons,
 * initialised when the unsent rows are read.
 */
#include "providers/user_push.h"

#include "core/security/password_hasher.h"
#include "core/shell/app_error.h"
#include "providers/sub_user_registration.h"
#include "services/local_permission_service.h"
#include "services/local_user_service.h"
#include "services/server_side_services/remote_permission_service.h"

#include <QDebug>
#include <QPointer>

namespace {

QList<ModuleAccess> rightsOfRows(const QList<UserPermission>& rows) {
    QList<ModuleAccess> rights;
    for (const UserPermission& row : rows) {
        rights.append(row.access());
    }
    return rights;
}

// Reduces the rows to their access values, so the before-and-after comparison in sendRights
// ignores whatever else a permission row carries.
QList<ModuleAccess> storedRightsOf(qint64 id) {
    return rightsOfRows(LocalPermissionService::instance().getPermissionsBySubUser(id));
}

// The name a registration gives the server: the username, else the e-mail before its "@".
QString registrationUsername(const User& user) {
    // A username of blanks only counts as none and falls through to the e-mail.
    const QString typed = user.username.value_or(QString()).trimmed();
    if (!typed.isEmpty()) {
        return typed;
    }
    const qsizetype at = user.email.indexOf(QLatin1Char('@'));
    return at < 0 ? user.email : user.email.left(at);
}

} // namespace

// The two callbacks are kept and called again at each decision, so a sign-out or a deletion begun
// during a push is seen.
UserPush::UserPush(CurrentUser currentUser, BeingDeleted beingDeleted, QObject* parent)
    : PushedRows<User>({QStringLiteral("user"), QStringLiteral("User"), QStringLiteral("user"),
                        QStringLiteral("users"), QStringLiteral("users")},
                       parent)
    , _currentUser(std::move(currentUser))
    , _beingDeleted(std::move(beingDeleted)) {}

QJsonArray UserPush::rightsPayload(const QList<ModuleAccess>& rights) {
    QJsonArray payload;
    for (const ModuleAccess& access : rights) {
        payload.append(QJsonObject{{QStringLiteral("module"), access.module},
                                   {QStringLiteral("canView"), access.canView},
                                   {QStringLiteral("canAdd"), access.canAdd},
                                   {QStringLiteral("canEdit"), access.canEdit},
                                   {QStringLiteral("canDelete"), access.canDelete}});
    }
    return payload;
}

QString UserPush::userLabel(const User& user) {
    if (!user.email.isEmpty()) {
        return user.email;
    }
    // A user with id 12 and neither e-mail nor username is logged as "#12".
    return user.username.value_or(QStringLiteral("#") + QString::number(user.id.value_or(0)));
}

QList<User> UserPush::readUnsentAfter(qint64 afterId, int limit) {
    LocalUserService::instance().init();
    LocalPermissionService::instance().init();
    return LocalUserService::instance().getUnsyncedUsersAfter(afterId, limit);
}

std::optional<User> UserPush::readOne(qint64 id) {
    return LocalUserService::instance().getUserById(id);
}

bool UserPush::markSent(const User& sent, std::optional<qint64> serverId) {
    LocalUserService::instance().markSynced(sent.id.value_or(0), serverId);
    return true;
}

// The id is tested before it is dereferenced; a row without one does not wait.
bool UserPush::waits(const User& user) {
    return user.id && _beingDeleted(*user.id);
}

QCoro::Task<UserPush::SendOutcome> UserPush::sendRow(User row, QString token) {
    // Precondition: the row has an id. It is copied out here because the row may be moved away
    // below.
    const qint64 id = *row.id;
    const std::optional<User> current = _currentUser();
    if (row.isOwner()) {
        // Nothing of an owner is sent. Its row takes the signed-in account's server id only when it is
        // that account.
        std::optional<qint64> serverId = row.serverId;
        if (!serverId && current && current->id == row.id) {
            serverId = current->serverId;
        }
        markSent(row, serverId);
        co_return SendOutcome::sent;
    }
    if (!row.serverId) {
        co_return co_await registerSubUser(std::move(row), std::move(token));
    }
    // Its own account's rights are not the signed-in user's to send, and rights never read here (an
    // account taken from the server) are not sent as if there were none.
    if ((current && current->id == row.id) ||
        LocalPermissionService::instance().getPermissionsBySubUser(id).isEmpty()) {
        qInfo().noquote() << "User " + userLabel(row) + " has no rights of its own to send";
        co_return SendOutcome::unsent;
    }
    co_return co_await sendRights(id, *row.serverId, std::move(token));
}

QCoro::Task<UserPush::SendOutcome> UserPush::registerSubUser(User row, QString token) {
    // The push object can be destroyed while a request is awaited. The pointer then turns null,
    // and no member may be touched after that, so it is tested after each wait that precedes more
    // work here.
    QPointer<SyncedListBase> self(this);
    const qint64 id = *row.id;
    std::optional<QString> held;
    held = co_await LocalUserService::instance().heldPassword(row);
    if (!self) {
        co_return SendOutcome::holderGone;
    }
    // Replaces the password in this coroutine's own copy only. With nothing held, the row's own
    // value goes on to the test below.
    if (held) {
        row.password = *held;
    }
    // The server registers a user with its typed password only: the stored hash is never sent.
    if (row.password.isEmpty() || PasswordHasher::isHash(row.password)) {
        qWarning().noquote() << "User " + userLabel(row) +
                                    " has no password held for its registration; it stays pending";
        co_return SendOutcome::unsent;
    }
    const std::optional<qint64> parent = registrationParent(row);
    if (!parent) {
        qInfo().noquote() << "User " + userLabel(row) + " waits for its owner's server id";
        co_return SendOutcome::unsent;
    }
    std::optional<qint64> serverId;
    serverId = co_await SubUserRegistration::registerUser(row, registrationUsername(row), *parent, token);
    if (!self) {
        co_return SendOutcome::holderGone;
    }
    if (!serverId) {
        co_return SendOutcome::unsent;
    }
    qInfo().noquote() << "User " + userLabel(row) + " registered on the server";
    // Runs even when the new user has no stored rights: an empty list is sent and the row can
    // still be marked synced, unlike for a user already known to the server.
    co_return co_await sendRights(id, *serverId, std::move(token));
}

QCoro::Task<UserPush::SendOutcome> UserPush::sendRights(qint64 id, qint64 serverId, QString token) {
    QPointer<SyncedListBase> self(this);
    // Snapshot taken before the request. If, say, canEdit of one module is switched on while it
    // travels, the second reading differs and the row stays unsent. The list comparison also
    // depends on order.
    const QList<ModuleAccess> sent = storedRightsOf(id);
    co_await RemotePermissionService::createPermissions(rightsPayload(sent), serverId, token);
    if (!self) {
        co_return SendOutcome::holderGone;
    }
    // Rights changed while they travelled wait for the next push.
    if (_beingDeleted(id) || storedRightsOf(id) != sent) {
        co_return SendOutcome::unsent;
    }
    // Nothing is awaited between the second reading and this mark, so no other coroutine on this
    // thread can change the rights in between.
    LocalUserService::instance().markSynced(id);
    qInfo().noquote() << "Rights of user " + QString::number(id) + " sent";
    co_return SendOutcome::sent;
}

// The signed-in user's server id wins even when the row names another parent; the row's parentId,
// a local id, is looked up only when that is missing.
std::optional<qint64> UserPush::registrationParent(const User& row) const {
    const std::optional<User> current = _currentUser();
    if (current && current->serverId) {
        return current->serverId;
    }
    if (row.parentId) {
        const std::optional<User> parent = LocalUserService::instance().getUserById(*row.parentId);
        if (parent && parent->serverId) {
            return parent->serverId;
        }
    }
    return std::nullopt;
}

// Not a coroutine, as it has no co_return: the exception leaves at the call itself, not when the
// task is awaited.
QCoro::Task<QJsonObject> UserPush::createOnServer(User row, QString token) {
    Q_UNUSED(token);
    throw AppError(QStringLiteral("User %1 is registered by its own push").arg(row.id.value_or(0)));
}

QCoro::Task<QJsonObject> UserPush::createAgainOfDeleted(IdempotencyKey::Unanswered create, QString token) {
    Q_UNUSED(create);
    Q_UNUSED(token);
    co_return QJsonObject();
}
