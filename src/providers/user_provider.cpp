#include "providers/user_provider.h"

#include "core/localization/app_language.h"
#include "core/network/network_helper.h"
#include "core/security/password_hasher.h"
#include "core/security/session_manager.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/shell/preferences.h"
#include "core/values/server_id.h"
#include "services/database/database_service.h"
#include "services/local_permission_service.h"
#include "services/local_shop_binding.h"
#include "services/local_user_service.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_user_service.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace {
Preferences& preferences() {
    return Preferences::instance();
}

std::optional<qint64> storedId(const char* key) {
    const QString name = QString::fromLatin1(key);
    if (!preferences().contains(name)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = preferences().value(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

void storeId(const char* key, qint64 id) {
    preferences().setValue(QString::fromLatin1(key), id);
}

void removeKey(const char* key) {
    preferences().remove(QString::fromLatin1(key));
}

// The server's message of a failed answer, or the fallback.
QString messageOf(const QVariantMap& answer, const QString& fallback) {
    const QString message = answer.value(QStringLiteral("message")).toString();
    return message.isEmpty() ? fallback : message;
}

// The shop owner's server id in a server's user object: its "parentId", else its own "id".
std::optional<qint64> ownerIdFrom(const QVariantMap& user) {
    const QVariant parent = user.value(QStringLiteral("parentId"));
    if (parent.isValid() && !parent.isNull()) {
        return ServerId::read(parent);
    }
    return ServerId::read(user.value(QStringLiteral("id")));
}

std::optional<qint64> optionalInteger(const QVariantMap& user, const QString& key) {
    const QVariant value = user.value(key);
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool) {
        throw AppError(QStringLiteral("The server sent \"%1\" as %2 where an integer was expected")
                           .arg(key, value.typeName()));
    }
    return value.toLongLong();
}

QString requiredText(const QVariantMap& user, const QString& key) {
    const QVariant value = user.value(key);
    if (value.typeId() != QMetaType::QString) {
        throw AppError(QStringLiteral("The server's user has no text \"%1\"").arg(key));
    }
    return value.toString();
}

// Signing in as another shop's account wipes this computer; changes not yet sent would be lost.
QString unsentWorkRefusal(int pending) {
    return QStringLiteral(
               "This computer still holds %1 change(s) or held sale(s) of another shop that have not "
               "reached the server. Sign in with that shop's account, finish its held sales and let "
               "it synchronise first.")
        .arg(pending);
}

// Whether the account server knows the account, so that its refusal speaks about this account: a
// sub-user created while the server was unreachable has no server id until its registration there.
bool knownToServer(const User& user) {
    return user.serverId.has_value() || user.isOwner();
}

int statusOf(const QVariantMap& answer) {
    return answer.value(QStringLiteral("statusCode")).toInt();
}

// A refusal of the account itself (the server answered 401 or 403), as opposed to a server that
// could not be asked (no answer, a 5xx): only the first speaks about the account.
bool isDefinitiveRefusal(const QVariantMap& answer) {
    const int status = statusOf(answer);
    return status == 401 || status == 403;
}

QString uncountedWorkRefusal(const QString& cause) {
    return QStringLiteral("This computer holds the data of another shop, and whether all of it reached the "
                          "server could not be checked (%1). Nothing was deleted.")
        .arg(cause);
}

// Marks the account the server refused inactive here. A failure is only logged: the sign-out that
// follows still happens, and the server refuses the account at its next sign-in anyway.
void markRefused(const std::optional<qint64>& localId) {
    if (!localId.has_value()) {
        return;
    }
    try {
        LocalUserService::instance().markRefused(*localId);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Could not mark the refused account inactive: " + AppError::messageOf(error);
    }
}

std::optional<User> userWithEmail(const QString& email) {
    for (const User& user : LocalUserService::instance().getAllUsers()) {
        if (user.email == email) {
            return user;
        }
    }
    return std::nullopt;
}

// The row of an account without an e-mail that the server let sign in: the one with its server id,
// else the one with the username it signed in with. The empty e-mail is every such account's.
std::optional<User> userWithoutEmail(const std::optional<qint64>& serverId, const QString& identifier) {
    const QList<User> all = LocalUserService::instance().getAllUsers();
    for (const User& user : all) {
        if (user.email.isEmpty() && serverId && user.serverId == serverId) {
            return user;
        }
    }
    for (const User& user : all) {
        if (user.email.isEmpty() && !identifier.isEmpty() && user.username == identifier) {
            return user;
        }
    }
    return std::nullopt;
}

// The server could not be asked (no answer, or a failure of its own), as opposed to a refusal.
bool serverDidNotAnswer(const QVariantMap& answer) {
    return statusOf(answer) == 0 || statusOf(answer) >= 500;
}

// The account a session's token belongs to, as the token store records it: the e-mail, or the
// username of an account without one (the empty e-mail is every such account's). Case is ignored,
// as the sign-in ignores it.
std::optional<QString> tokenAccountOf(const User& user) {
    if (!user.email.isEmpty()) {
        return QStringLiteral("email:") + user.email.toLower();
    }
    if (user.username.has_value() && !user.username->isEmpty()) {
        return QStringLiteral("username:") + user.username->toLower();
    }
    return std::nullopt;
}
} // namespace

UserProvider::UserProvider(QObject* parent)
    : QObject(parent) {}

UserProvider::~UserProvider() {
    // The session this holder kept open ends with it.
    if (_currentUser.has_value()) {
        TokenStore::setSessionAccount(std::nullopt);
    }
}

QCoro::Task<void> UserProvider::init() {
    QPointer<UserProvider> self(this);
    LocalUserService::instance().init();
    // A database of an earlier build takes the binding the preferences kept for it.
    LocalShopBinding::instance().boundOwner();
    // A start tries a removal of a signed-out token left owed (a locked keychain asks for its unlock
    // here, once, while the splash is shown).
    co_await TokenStore::retryOwedRemoval();
    if (!self) {
        co_return;
    }
    co_await autoLogin();
}

QCoro::Task<void> UserProvider::autoLogin() {
    QPointer<UserProvider> self(this);
    const std::optional<qint64> id = storedId(currentUserKey);
    if (!id.has_value()) {
        co_return;
    }
    std::optional<User> user = LocalUserService::instance().getUserById(*id);
    if (!user.has_value()) {
        qInfo().noquote() << "No local user for stored session → clearing stale session";
        co_await TokenStore::clear();
        removeKey(currentUserKey);
        co_return;
    }
    // Only a token of the remembered user's own account resumes its session.
    TokenStore::setSessionAccount(tokenAccountOf(*user));
    const std::optional<QString> token = co_await TokenStore::getToken();
    if (!self) {
        co_return;
    }
    if (!token.has_value() || token->isEmpty()) {
        TokenStore::setSessionAccount(std::nullopt);
        co_return;
    }
    if (!user->status) {
        qInfo().noquote() << "Stored user is inactive → session not resumed";
        TokenStore::setSessionAccount(std::nullopt);
        co_await TokenStore::clear();
        removeKey(currentUserKey);
        co_return;
    }
    becomeCurrent(std::move(user));
    loadPermissionsForCurrentUser();
    emit changed();
    qInfo().noquote() << "Session resumed from stored token";
}

void UserProvider::becomeCurrent(std::optional<User> user) {
    _currentUser = std::move(user);
    TokenStore::setSessionAccount(_currentUser.has_value() ? tokenAccountOf(*_currentUser) : std::nullopt);
}

bool UserProvider::ownerExists() {
    LocalUserService::instance().init();
    return LocalUserService::instance().ownerExists();
}

void UserProvider::loadPermissionsForCurrentUser() {
    if (!_currentUser.has_value()) {
        return;
    }
    LocalPermissionService::instance().init();
    if (!_currentUser->parentId.has_value() || !_currentUser->id.has_value()) {
        _permissions.clear();
        return;
    }
    _permissions = LocalPermissionService::instance().getPermissionsBySubUser(*_currentUser->id);
}

QCoro::Task<bool> UserProvider::loginUser(QString identifier, QString password, bool rememberMe) {
    QPointer<UserProvider> self(this);
    _isLoading = true;
    _errorMessage.reset();
    emit changed();

    bool success = false;
    const QString lowered = identifier.toLower();
    try {
        LocalUserService::instance().init();
        LocalPermissionService::instance().init();
        preferences().setValue(QString::fromLatin1(rememberMeKey), rememberMe);
        if (rememberMe) {
            preferences().setValue(QString::fromLatin1(savedEmailKey), lowered);
        }
        // A sign-in tries a removal of a signed-out token left owed.
        co_await TokenStore::retryOwedRemoval();
        if (!self) {
            co_return false;
        }

        // Data whose shop cannot be told is nobody's to sign in to: any account would take it.
        if (LocalShopBinding::instance().holdsUnboundData()) {
            qWarning().noquote() << "The database holds a shop's rows but no binding → sign-in refused";
            _errorMessage = QString::fromUtf8(unboundDataMessage);
        } else {
            success = co_await signInHereOrOnServer(lowered, password);
            if (!self) {
                co_return false;
            }
        }
    } catch (const std::exception& error) {
        const QString cause = AppError::messageOf(error);
        qWarning().noquote() << "Login error: " + cause;
        _errorMessage = Lang::translate(QStringLiteral("Login failed: %1")).arg(cause);
        success = false;
    }
    if (!self) {
        co_return false;
    }
    _isLoading = false;
    emit changed();
    co_return success;
}

QCoro::Task<bool> UserProvider::signInHereOrOnServer(QString identifier, QString password) {
    QPointer<UserProvider> self(this);
    // This computer first: a user it knows signs in offline.
    std::optional<User> local = co_await LocalUserService::instance().offlineSignIn(identifier, password);
    if (!self) {
        co_return false;
    }
    if (local.has_value()) {
        becomeCurrent(std::move(local));
        storeId(currentUserKey, _currentUser->id.value_or(0));
        loadPermissionsForCurrentUser();
        qInfo().noquote() << "Local login success";
        DetachedTask::start(silentServerSync(identifier, password),
                            QStringLiteral("Background sign-in")); // not awaited
        co_return true;
    }
    qInfo().noquote() << "Trying server login...";
    const QVariantMap answer = co_await RemoteUserService::loginFromServer(identifier, password);
    if (!self) {
        co_return false;
    }
    co_return co_await acceptServerLogin(answer, identifier, password);
}

QCoro::Task<bool> UserProvider::acceptServerLogin(QVariantMap answer, QString identifier, QString password) {
    QPointer<UserProvider> self(this);
    if (answer.value(QStringLiteral("success")).toBool() != true) {
        // The server knows the account and turns it away (locked or deactivated): this computer does
        // too from now on. A wrong password (401) says nothing about the account.
        if (statusOf(answer) == 403) {
            LocalUserService::instance().markRefusedByLogin(identifier);
        }
        _errorMessage = messageOf(answer, QStringLiteral("Invalid email or password"));
        // An account pulled here has no password on this computer until its first sign-in on the server.
        // The sentence in the language of the moment (the screen's translation cannot find it with the
        // cause behind it); the cause as the request gave it, on a line of its own below.
        if (serverDidNotAnswer(answer) && LocalUserService::instance().awaitsFirstServerSignIn(identifier)) {
            _errorMessage = Lang::translate(QString::fromUtf8(firstSignInNeedsServerMessage)) +
                            QLatin1Char('\n') + *_errorMessage;
        }
        co_return false;
    }
    const QString token = answer.value(QStringLiteral("token")).toString();
    if (token.isEmpty()) {
        _errorMessage = QStringLiteral("Invalid server token");
        co_return false;
    }
    const QVariantMap user = answer.value(QStringLiteral("user")).toMap();
    const std::optional<qint64> ownerId = ownerIdFrom(user);
    if (const std::optional<QString> refusal = refusalToRebind(ownerId)) {
        _errorMessage = *refusal;
        co_return false;
    }

    // The wipe before the token: a wipe that fails leaves the previous shop's data and no token of
    // the new account beside it.
    if (ownerId.has_value()) {
        bindTenantOrWipe(*ownerId);
    }

    User record;
    record.serverId = optionalInteger(user, QStringLiteral("id"));
    record.parentId = optionalInteger(user, QStringLiteral("parentId"));
    record.name = requiredText(user, QStringLiteral("name"));
    record.email = requiredText(user, QStringLiteral("email"));
    record.role = requiredText(user, QStringLiteral("role"));
    record.password = password;
    record.status = true;
    record.createdOn = QDateTime::currentDateTime();
    record.isSynced = 1;

    LocalUserService& users = LocalUserService::instance();
    // The row of this account is found by the address the server gave as much as by what was typed,
    // so a sign-in by username updates the row in place instead of replacing it (its local id carries
    // the permissions and the remembered session). An account without an e-mail is found by its
    // server id or its username, and its row is written by its local id: never another's.
    const bool withoutEmail = record.email.isEmpty();
    const std::optional<User> existing =
        withoutEmail ? userWithoutEmail(record.serverId, identifier) : userWithEmail(record.email);
    if (withoutEmail) {
        const QVariant username = user.value(QStringLiteral("username"));
        record.id = existing.has_value() ? existing->id : std::nullopt;
        record.username = username.typeId() == QMetaType::QString && !username.toString().isEmpty()
                              ? username.toString()
                              : identifier;
    } else if (const QVariant username = user.value(QStringLiteral("username"));
               username.typeId() == QMetaType::QString && !username.toString().isEmpty() &&
               !users.usernameExists(username.toString())) {
        // The username the server keeps goes into the row as well: the read-back below, and every
        // later sign-in here, may find the account by it (the first one on a new computer too).
        record.username = username.toString();
    }
    if (existing.has_value() && existing->username.has_value()) {
        record.username = existing->username;
    }
    // The token is this account's: its session, which opens below, is the one it is answered to.
    TokenStore::setSessionAccount(tokenAccountOf(record));
    co_await TokenStore::setToken(token);
    if (!self) {
        co_return false;
    }
    std::optional<qint64> writtenId = record.id;
    if (existing.has_value() || (!withoutEmail && users.emailExists(identifier))) {
        co_await users.updateUserById(record);
    } else {
        writtenId = co_await users.registerUser(record);
    }
    if (!self) {
        co_return false;
    }

    // An account without an e-mail is read back from the row just written (its username as the
    // server keeps it may differ in case from the one typed).
    std::optional<User> stored;
    if (withoutEmail && writtenId.has_value()) {
        stored = users.getUserById(*writtenId);
    } else {
        stored = co_await users.loginUser(identifier, password);
    }
    if (!self) {
        co_return false;
    }
    if (!stored.has_value()) {
        throw AppError(QStringLiteral("User reload failed after server login"));
    }
    becomeCurrent(std::move(stored));
    storeId(currentUserKey, _currentUser->id.value_or(0));
    loadPermissionsForCurrentUser();
    qInfo().noquote() << "Server login + local sync complete";
    co_return true;
}

QCoro::Task<void> UserProvider::silentServerSync(QString identifier, QString password) {
    QPointer<UserProvider> self(this);
    // The user this sign-in speaks for: the one the local road has just made current.
    const std::optional<User> signedIn = _currentUser;
    try {
        const QVariantMap answer = co_await RemoteUserService::loginFromServer(identifier, password);
        if (!self) {
            co_return;
        }
        // Whoever signed out or in meanwhile is not this sign-in's business.
        const bool stillSignedIn =
            signedIn.has_value() && _currentUser.has_value() && _currentUser->id == signedIn->id;
        if (!stillSignedIn) {
            co_return;
        }
        const QString token = answer.value(QStringLiteral("token")).toString();
        if (answer.value(QStringLiteral("success")).toBool() != true) {
            // The server turned this account away (a changed password, a locked or removed account):
            // the local match no longer counts, now or offline later. A server that could not be asked
            // changes nothing.
            if (isDefinitiveRefusal(answer) && knownToServer(*signedIn)) {
                const QString message = messageOf(answer, QStringLiteral("Login failed"));
                qWarning().noquote() << "Server refused the signed-in account → signing out: " + message;
                markRefused(signedIn->id);
                co_await endRefusedSession(message);
            }
            co_return;
        }
        if (!token.isEmpty()) {
            co_await TokenStore::setToken(token);
            const QVariant user = answer.value(QStringLiteral("user"));
            if (user.typeId() == QMetaType::QVariantMap) {
                const std::optional<qint64> ownerId = ownerIdFrom(user.toMap());
                LocalShopBinding& binding = LocalShopBinding::instance();
                if (ownerId.has_value() && !binding.boundOwner().has_value()) {
                    binding.bind(*ownerId);
                }
            }
            qInfo().noquote() << "Silent server sync success";
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Silent sync failed: " + AppError::messageOf(error);
    }
}

QCoro::Task<void> UserProvider::endRefusedSession(QString message) {
    QPointer<UserProvider> self(this);
    co_await logoutSwitchAccount();
    if (!self) {
        co_return;
    }
    // The shell shows the login alone and says why.
    SessionManager::instance().endSession(message);
}

std::optional<QString> UserProvider::refusalToRebind(const std::optional<qint64>& ownerId) const {
    const std::optional<qint64> bound = LocalShopBinding::instance().boundOwner();
    if (!ownerId.has_value() || !bound.has_value() || *bound == *ownerId) {
        return std::nullopt;
    }
    // The wipe goes ahead only on a count that succeeded and found nothing of the other shop's own.
    int pending = 0;
    try {
        pending = DatabaseService::instance().localWorkCount();
    } catch (const std::exception& error) {
        const QString cause = AppError::messageOf(error);
        qWarning().noquote() << "Different owner on this device, but its unsent work cannot be counted (" +
                                    cause + ") → sign-in refused, nothing wiped";
        return uncountedWorkRefusal(cause);
    }
    if (pending > 0) {
        qWarning().noquote() << "Different owner on this device, but " + QString::number(pending) +
                                    " change(s) or held sale(s) are unsent → sign-in refused, nothing wiped";
        return unsentWorkRefusal(pending);
    }
    return std::nullopt;
}

void UserProvider::bindTenantOrWipe(qint64 ownerId) {
    LocalShopBinding& binding = LocalShopBinding::instance();
    const std::optional<qint64> bound = binding.boundOwner();
    if (bound.has_value() && *bound != ownerId) {
        qInfo().noquote() << "Different owner (" + QString::number(ownerId) +
                                 ") on this device → wiping previous tenant (" + QString::number(*bound) +
                                 ") data";
        DatabaseService::instance().clearAllData();
        _permissions.clear();
        removeKey(currentUserKey);
    }
    binding.bind(ownerId);
}

QCoro::Task<bool> UserProvider::ownerRegister(QString email, QString name, QString password,
                                              QString username) {
    QPointer<UserProvider> self(this);
    _isLoading = true;
    _errorMessage.reset();
    emit changed();

    bool success = false;
    try {
        LocalUserService& users = LocalUserService::instance();
        users.init();
        if (LocalShopBinding::instance().holdsUnboundData()) {
            // The new owner would be bound to a shop's data whose owner cannot be told.
            _errorMessage = QString::fromUtf8(unboundDataMessage);
        } else if (users.usernameExists(username)) {
            _errorMessage = QStringLiteral("Username already taken");
        } else if (const std::optional<QString> restoring = RestoreGate::refusal()) {
            _errorMessage = *restoring;
        } else {
            const RestoreGate::Change change;
            const QVariantMap answer = co_await RemoteUserService::registerToServer(
                email, name, password, QStringLiteral("owner"), username);
            if (!self) {
                co_return false;
            }
            success = co_await acceptRegistration(answer, email, password, username);
            if (!self) {
                co_return false;
            }
        }
    } catch (const std::exception& error) {
        _errorMessage =
            Lang::translate(QStringLiteral("Registration failed: %1")).arg(AppError::messageOf(error));
        success = false;
    }
    if (!self) {
        co_return false;
    }
    _isLoading = false;
    emit changed();
    co_return success;
}

QCoro::Task<bool> UserProvider::acceptRegistration(QVariantMap answer, QString email, QString password,
                                                   QString username) {
    QPointer<UserProvider> self(this);
    if (answer.value(QStringLiteral("success")).toBool() != true) {
        _errorMessage = messageOf(answer, QStringLiteral("Registration failed"));
        co_return false;
    }
    const QVariantMap user = answer.value(QStringLiteral("user")).toMap();
    const std::optional<qint64> ownerId = ownerIdFrom(user);
    if (const std::optional<QString> refusal = refusalToRebind(ownerId)) {
        _errorMessage = *refusal;
        co_return false;
    }
    // The wipe before the token: a wipe that fails leaves the previous shop's data and no token of
    // the new account beside it.
    if (ownerId.has_value()) {
        bindTenantOrWipe(*ownerId);
    }
    LocalUserService& users = LocalUserService::instance();
    User record;
    // The owner's server id becomes its local key, unless a row of another account already has it.
    const std::optional<qint64> serverId = optionalInteger(user, QStringLiteral("id"));
    if (serverId.has_value()) {
        const std::optional<User> holder = users.getUserById(*serverId);
        if (!holder.has_value() || holder->email.compare(email, Qt::CaseInsensitive) == 0) {
            record.id = serverId;
        }
    }
    record.name = requiredText(user, QStringLiteral("name"));
    record.username = username;
    record.email = requiredText(user, QStringLiteral("email"));
    record.password = password;
    record.role = requiredText(user, QStringLiteral("role"));
    record.status = true;
    record.createdOn = QDateTime::currentDateTime();
    record.isSynced = 0;

    const QString token = answer.value(QStringLiteral("token")).toString();
    if (!token.isEmpty()) {
        // The new owner's token, answered to its session.
        TokenStore::setSessionAccount(tokenAccountOf(record));
        co_await TokenStore::setToken(token);
        if (!self) {
            co_return false;
        }
    }
    preferences().setValue(QString::fromLatin1(registeredKey), true);

    if (users.emailExists(email)) {
        co_await users.updateUserById(record);
    } else {
        co_await users.registerUser(record);
    }
    if (!self) {
        co_return false;
    }
    becomeCurrent(record);
    co_return true;
}

QCoro::Task<void> UserProvider::logout() {
    QPointer<UserProvider> self(this);
    becomeCurrent(std::nullopt);
    _permissions.clear();
    // The shop PIN locks a session; it is no key to one. After a sign-out nobody is remembered for
    // the PIN-only resume (it stays for a locked session and a program closed while signed in).
    removeKey(pinUserKey);
    removeKey(currentUserKey);
    preferences().setValue(QString::fromLatin1(rememberMeKey), false);
    co_await TokenStore::clear();
    if (!self) {
        co_return;
    }
    emit changed();
}

QCoro::Task<void> UserProvider::logoutSwitchAccount() {
    QPointer<UserProvider> self(this);
    co_await logout();
    if (!self) {
        co_return;
    }
    removeKey(pinUserKey);
}

QCoro::Task<void> UserProvider::signOutRefusedAccount() {
    markRefused(_currentUser.has_value() ? _currentUser->id : std::nullopt);
    co_await logoutSwitchAccount();
}

QCoro::Task<bool> UserProvider::restoreLocalSessionForPin() {
    if (_currentUser.has_value()) {
        co_return true;
    }
    LocalUserService::instance().init();
    // Only a session that was never signed out: one left locked, or a program closed while signed
    // in. (A "pin_user_id" left behind by a sign-out of an earlier build opens nothing.)
    const std::optional<qint64> id = storedId(currentUserKey);
    if (!id.has_value()) {
        co_return false;
    }
    std::optional<User> user = LocalUserService::instance().getUserById(*id);
    if (!user.has_value()) {
        co_return false;
    }
    if (!user->status) {
        qInfo().noquote() << "Remembered user is inactive → no PIN-only entry";
        co_return false;
    }
    becomeCurrent(std::move(user));
    storeId(currentUserKey, _currentUser->id.value_or(*id));
    loadPermissionsForCurrentUser();
    emit changed();
    qInfo().noquote() << "Local session restored for PIN-only entry";
    co_return true;
}

QCoro::Task<void> UserProvider::rebindSessionAfterRestore() {
    if (!_currentUser.has_value() || _currentUser->email.isEmpty()) {
        co_return;
    }
    LocalUserService::instance().init();
    const QString email = _currentUser->email.toLower();
    for (const User& user : LocalUserService::instance().getAllUsers()) {
        if (user.email.toLower() != email) {
            continue;
        }
        if (!user.id.has_value()) {
            co_return;
        }
        if (!user.status) {
            qWarning().noquote() << "Restored user is inactive → signing out";
            co_await endRefusedSession(QString::fromUtf8(SessionManager::lockedMessage));
            co_return;
        }
        becomeCurrent(user);
        storeId(currentUserKey, *user.id);
        loadPermissionsForCurrentUser();
        emit changed();
        qInfo().noquote() << "Session re-bound to restored user #" + QString::number(*user.id);
        co_return;
    }
}

QString UserProvider::rememberedEmail() const {
    if (!preferences().value(QString::fromLatin1(rememberMeKey), false).toBool()) {
        return QString();
    }
    return preferences().string(QString::fromLatin1(savedEmailKey));
}

bool UserProvider::hasPermission(const QString& module, const QString& action) const {
    if (!_currentUser.has_value()) {
        return false;
    }
    if (_currentUser->role == QLatin1String("owner")) {
        return true;
    }
    const std::optional<UserPermission> row = getPermissionForModule(module);
    if (!row.has_value()) {
        return false;
    }
    if (action == QLatin1String("view")) {
        return row->canView;
    }
    if (action == QLatin1String("add")) {
        return row->canAdd;
    }
    if (action == QLatin1String("edit")) {
        return row->canEdit;
    }
    if (action == QLatin1String("delete")) {
        return row->canDelete;
    }
    return false;
}

std::optional<UserPermission> UserProvider::getPermissionForModule(const QString& module) const {
    for (const UserPermission& permission : _permissions) {
        if (permission.module == module) {
            return permission;
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> UserProvider::canSync() {
    co_return co_await NetworkHelper::canSync();
}

// ---- The signed-in user's own password ----

namespace {
// Whether a typed password is the one a users row holds: its hash, or the plain text of an earlier
// build (compared as it stands); an empty stored password matches nothing.
QCoro::Task<bool> storedPasswordMatches(QString stored, QString typed) {
    if (stored.isEmpty()) {
        co_return false;
    }
    if (PasswordHasher::isHash(stored)) {
        co_return co_await PasswordHasher::verifyInBackground(stored, typed);
    }
    co_return stored == typed;
}

QString passwordRefusal(const QString& reason) {
    return QStringLiteral("Exception: ") + reason;
}
} // namespace

QCoro::Task<bool> UserProvider::changePassword(QString currentPassword, QString newPassword) {
    QPointer<UserProvider> self(this);
    _isLoading = true;
    _errorMessage.reset();
    emit changed();

    std::optional<QString> failure;
    try {
        const std::optional<qint64> id = storedId(currentUserKey);
        const std::optional<QString> token = co_await TokenStore::getToken();
        if (!self) {
            co_return false;
        }
        std::optional<User> user;
        if (id.has_value()) {
            LocalUserService::instance().init();
            user = LocalUserService::instance().getUserById(*id);
        }
        bool matches = false;
        if (user.has_value()) {
            matches = co_await storedPasswordMatches(user->password, currentPassword);
            if (!self) {
                co_return false;
            }
        }
        if (!id.has_value()) {
            failure = passwordRefusal(QStringLiteral("User not logged in"));
        } else if (!user.has_value()) {
            failure = passwordRefusal(QStringLiteral("User not found on this computer"));
        } else if (!matches) {
            failure = passwordRefusal(QStringLiteral("Current password is incorrect"));
        } else if (const std::optional<QString> restoring = RestoreGate::refusal()) {
            // The server would take the new password while the restore puts back the old one here.
            failure = *restoring;
        } else {
            // Held until the password here is changed too: a restore waits for it.
            const RestoreGate::Change change;
            bool online = false;
            if (token.has_value()) {
                online = co_await canSync();
                if (!self) {
                    co_return false;
                }
            }
            if (online) {
                // The server first: the password here changes only once the server has taken it.
                const QVariantMap answer =
                    co_await RemoteUserService::changePasswordOnServer(currentPassword, newPassword, *token);
                if (!self) {
                    co_return false;
                }
                if (answer.value(QStringLiteral("success")).toBool() != true) {
                    failure = passwordRefusal(messageOf(answer, QStringLiteral("Failed")));
                } else if (const QString fresh = answer.value(QStringLiteral("token")).toString();
                           !fresh.isEmpty() && _currentUser.has_value() && _currentUser->id == id) {
                    // The account's new token, kept only while its session is the one open (a sign-out
                    // meanwhile leaves it to the account's next sign-in).
                    co_await TokenStore::setToken(fresh);
                    if (!self) {
                        co_return false;
                    }
                }
            }
            if (!failure.has_value()) {
                co_await LocalUserService::instance().updatePasswordLocal(newPassword, *id);
                if (!self) {
                    co_return false;
                }
            }
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return false;
        }
        failure = AppError::messageOf(error);
    }
    if (failure.has_value()) {
        qWarning().noquote() << "Password change failed";
    } else {
        qInfo().noquote() << "Password changed";
    }
    _errorMessage = failure;
    _isLoading = false;
    emit changed();
    co_return !failure.has_value();
}
