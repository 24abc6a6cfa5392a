#include "services/local_user_service.h"

#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/security/password_hasher.h"
#include "core/security/secure_store.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"
#include "services/app_meta_store.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/sql_rows.h"
#include "services/database/synced_table.h"
#include "services/local_permission_service.h"
#include "services/store_errors.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <algorithm>

namespace {
const QString usersTable = QStringLiteral("users");
const SyncedTable syncedUsers(usersTable);

QVariant idValue(qint64 id) {
    return QVariant::fromValue<qlonglong>(id);
}

QString idText(const std::optional<qint64>& id) {
    return id ? QString::number(*id) : QStringLiteral("null");
}

// A password as typed (not empty, not already a hash): the kind that is hashed before storing and
// that an unregistered sub-user needs held for its registration on the server.
bool isTyped(const QString& password) {
    return !password.isEmpty() && !PasswordHasher::isHash(password);
}

// The hashing runs on a worker thread: it takes a good part of a second at the program's cost.
QCoro::Task<QString> storedForm(QString password) {
    if (!isTyped(password)) {
        co_return password;
    }
    co_return co_await PasswordHasher::hashInBackground(password);
}

// A sub-user that the server does not know yet, written with a typed password: the password is
// held for its registration there. The owner always registers on the server first.
bool awaitsRegistration(const User& user, const QString& password) {
    return !user.serverId && !user.isOwner() && isTyped(password);
}

// The row a pulled user takes the place of: the first with its e-mail or its username. An empty
// e-mail (a sub-user known by its username alone) names no account; an account with neither is
// known by its server id.
std::optional<RowMap> pulledUserMatch(SQLite::Database& database, const User& user) {
    const QVariant username = RowValues::textOrNull(user.username);
    if (user.email.isEmpty() && username.isNull()) {
        if (!user.serverId) {
            return std::nullopt;
        }
        return SqlRows::queryOne(
            database,
            QStringLiteral("SELECT id, password, status FROM users WHERE serverId = ? AND email = '' "
                           "ORDER BY id LIMIT 1"),
            {idValue(*user.serverId)});
    }
    return SqlRows::queryOne(
        database,
        QStringLiteral("SELECT id, password, status FROM users WHERE (email = ? AND email <> '') "
                       "OR username = ? ORDER BY id LIMIT 1"),
        {user.email, username});
}

// How an account is named in the log: never by its password.
QString accountLabel(const User& user) {
    if (!user.email.isEmpty()) {
        return user.email;
    }
    return user.username.value_or(QStringLiteral("#") + idText(user.id));
}

// The account (its e-mail and username) of a stored row, for its held password.
std::optional<User> accountOfRow(qint64 id) {
    const auto row = SqlRows::queryOne(DatabaseService::db(),
                                       QStringLiteral("SELECT id, email, username FROM users WHERE id = ?"),
                                       {idValue(id)});
    if (!row) {
        return std::nullopt;
    }
    User account;
    account.id = id;
    account.email = row->value(QStringLiteral("email")).toString();
    const QVariant username = row->value(QStringLiteral("username"));
    if (username.isValid() && !username.isNull()) {
        account.username = username.toString();
    }
    return account;
}

// Whether two lists of rights grant the same, module by module in the same order (what the server
// is sent of them).
bool sameRights(const QList<UserPermission>& stored, const QList<UserPermission>& wanted) {
    return std::equal(stored.cbegin(), stored.cend(), wanted.cbegin(), wanted.cend(),
                      [](const UserPermission& a, const UserPermission& b) { return a.access() == b.access(); });
}

QCoro::Task<void> holdPassword(User user, QString password) {
    const QString key = LocalUserService::pendingPasswordKeyOf(user);
    if (key.isEmpty()) {
        throw AppError(QStringLiteral("An account needs an e-mail or a username"));
    }
    co_await SecureStore::instance().write(key, password);
}

// Forgetting is tidying up: the row is already written, so a failing secure store is only logged.
QCoro::Task<void> forgetPassword(User user) {
    const QString key = LocalUserService::pendingPasswordKeyOf(user);
    if (key.isEmpty()) {
        co_return;
    }
    try {
        co_await SecureStore::instance().remove(key);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Could not forget the held password of " + accountLabel(user) + ": " +
                                    AppError::messageOf(error);
    }
}

} // namespace

LocalUserService& LocalUserService::instance() {
    static LocalUserService service;
    return service;
}

QString LocalUserService::pendingPasswordKey(const QString& email) {
    return QStringLiteral("pending_password_") + email.toLower();
}

QString LocalUserService::pendingPasswordKeyOf(const User& user) {
    if (!user.email.isEmpty()) {
        return pendingPasswordKey(user.email);
    }
    // A prefix no e-mail key has: an account without an e-mail never takes another's password.
    if (user.username && !user.username->isEmpty()) {
        return QStringLiteral("pending_username_password_") + *user.username;
    }
    return QString();
}

void LocalUserService::init() {
    DatabaseService::instance().database();
}

QCoro::Task<qint64> LocalUserService::registerUser(User user) {
    if (awaitsRegistration(user, user.password)) {
        co_await holdPassword(user, user.password);
    }
    const QString stored = co_await storedForm(user.password);
    RowMap row = user.toMap();
    row.insert(QStringLiteral("password"), stored);
    const qint64 id = SqlRows::insert(DatabaseService::db(), usersTable, row, SqlRows::Conflict::Replace);
    qInfo().noquote() << "User saved to SQLite: " + user.email + ", id: " + QString::number(id);
    if (user.serverId) {
        co_await forgetPassword(user);
    }
    co_return id;
}

bool LocalUserService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "), [&] {
        // An account without an e-mail has the empty text: it is no e-mail any account has.
        if (email.isEmpty()) {
            return false;
        }
        return SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT 1 FROM users WHERE email = ? LIMIT 1"), {email})
            .has_value();
    });
}

bool LocalUserService::usernameExists(const QString& username) {
    return StoreErrors::wrap(QStringLiteral("Username check failed: "), [&] {
        return SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT 1 FROM users WHERE username = ? LIMIT 1"),
                                 {username})
            .has_value();
    });
}

bool LocalUserService::ownerExists() {
    // A failing read is raised, not taken for "no owner": that answer would send a shop that has an
    // owner to the registration of a new one.
    return StoreErrors::wrap(QStringLiteral("Owner check failed: "), [&] {
        return SqlRows::queryOne(DatabaseService::db(),
                                 QStringLiteral("SELECT 1 FROM users WHERE role = 'owner' OR role = 'admin' "
                                                "LIMIT 1"))
            .has_value();
    });
}

QCoro::Task<std::optional<User>> LocalUserService::loginUser(QString identifier, QString password) {
    // The empty text is the e-mail of every account known by its username alone: it names none.
    if (identifier.isEmpty()) {
        qInfo().noquote() << "User not found in SQLite";
        co_return std::nullopt;
    }
    const QList<RowMap> rows = SqlRows::query(
        DatabaseService::db(), QStringLiteral("SELECT * FROM users WHERE email = ? OR username = ? ORDER BY id"),
        {identifier, identifier});
    for (const RowMap& row : rows) {
        User user = User::fromMap(row);
        if (!user.status) {
            continue;
        }
        const QString stored = user.password;
        if (stored.isEmpty()) {
            continue;
        }
        if (PasswordHasher::isHash(stored)) {
            const bool matches = co_await PasswordHasher::verifyInBackground(stored, password);
            if (!matches) {
                continue;
            }
        } else {
            if (stored != password) {
                continue;
            }
            // A plain password of an earlier build: keep it for a pending registration, then
            // replace it by its hash.
            if (awaitsRegistration(user, password)) {
                co_await holdPassword(user, password);
            }
            user.password = co_await PasswordHasher::hashInBackground(password);
            SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET password = ? WHERE id = ?"),
                             {user.password, idValue(user.id.value_or(0))});
        }
        qInfo().noquote() << "User found in SQLite: " + user.email + ", id: " + idText(user.id);
        co_return user;
    }
    // Not the identifier: on a miss it may be a password typed into the wrong field.
    qInfo().noquote() << "User not found in SQLite";
    co_return std::nullopt;
}

QCoro::Task<std::optional<User>> LocalUserService::offlineSignIn(QString identifier, QString password) {
    std::optional<User> user = co_await loginUser(identifier, password);
    const QString configured = AppConfig::instance().initialPasswordForPulledAccounts();
    const bool initial =
        password == QLatin1String(formerInitialPassword) || (!configured.isEmpty() && password == configured);
    if (user && user->isOwner() && initial) {
        qWarning().noquote() << "The owner's account does not sign in offline with the initial password";
        co_return std::nullopt;
    }
    // The initial password of earlier builds never opens a pulled account here: an earlier build
    // started again on this database writes it into pulled rows anew, after the clean-up has run. Such
    // a sign-in goes to the server, as for an account without a password on this computer.
    if (user && !user->isOwner() && user->serverId && password == QLatin1String(formerInitialPassword)) {
        qWarning().noquote() << "A pulled account does not sign in offline with the initial password of "
                                "earlier builds";
        co_return std::nullopt;
    }
    co_return user;
}

bool LocalUserService::awaitsFirstServerSignIn(const QString& identifier) {
    if (identifier.isEmpty()) {
        return false;
    }
    return SqlRows::queryOne(DatabaseService::db(),
                             QStringLiteral("SELECT 1 FROM users WHERE (email = ? OR username = ?) AND "
                                            "password = '' AND status = 1 LIMIT 1"),
                             {identifier, identifier})
        .has_value();
}

QCoro::Task<int> LocalUserService::clearFormerInitialPasswords() {
    const QString doneName = QString::fromLatin1(formerInitialPasswordsCleared);
    if (AppMetaStore::value(doneName).has_value()) {
        co_return 0;
    }
    const QString former = QString::fromLatin1(formerInitialPassword);
    const QList<RowMap> rows = SqlRows::query(
        DatabaseService::db(),
        QStringLiteral("SELECT id, password FROM users WHERE role <> 'owner' AND serverId IS NOT NULL AND "
                       "password <> '' ORDER BY id"));
    int cleared = 0;
    for (const RowMap& row : rows) {
        const QString stored = row.value(QStringLiteral("password")).toString();
        bool matches = stored == former;
        if (PasswordHasher::isHash(stored)) {
            matches = co_await PasswordHasher::verifyInBackground(stored, former);
        }
        if (!matches) {
            continue;
        }
        // Only while the row still holds what was checked: a sign-in meanwhile wrote the account's own.
        cleared += SqlRows::execute(DatabaseService::db(),
                                    QStringLiteral("UPDATE users SET password = '' WHERE id = ? AND password = ?"),
                                    {row.value(QStringLiteral("id")), stored});
    }
    AppMetaStore::setValue(doneName, IsoDateTime::format(QDateTime::currentDateTime()));
    qInfo().noquote() << QStringLiteral("Initial password of earlier builds cleared from %1 pulled account(s); "
                                        "they sign in on the server next")
                             .arg(cleared);
    co_return cleared;
}

std::optional<User> LocalUserService::getUserById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get user failed: "), [&]() -> std::optional<User> {
        const auto row =
            SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM users WHERE id = ?"), {idValue(id)});
        if (!row) {
            return std::nullopt;
        }
        return User::fromMap(*row);
    });
}

QList<User> LocalUserService::getAllUsers() {
    return StoreErrors::wrap(QStringLiteral("Get all users failed: "), [&] {
        return SqlRows::queryRecords<User>(DatabaseService::db(), QStringLiteral("SELECT * FROM users ORDER BY id"));
    });
}

QCoro::Task<void> LocalUserService::updateUserById(User user) {
    // An account without an e-mail is found by its local id alone, and only among the accounts
    // without one: the empty e-mail names none of them.
    const bool byEmail = !user.email.isEmpty();
    if (!byEmail && !user.id) {
        qInfo().noquote() << "User without an e-mail or a local id not updated: " + accountLabel(user);
        co_return;
    }
    const bool holds = awaitsRegistration(user, user.password);
    if (holds) {
        co_await holdPassword(user, user.password);
    }
    const QString stored = co_await storedForm(user.password);
    RowMap row = user.toMap();
    row.remove(QStringLiteral("id"));
    row.insert(QStringLiteral("password"), stored);
    const int changed =
        byEmail ? SqlRows::update(DatabaseService::db(), usersTable, row, QStringLiteral("email = ?"), {user.email})
                : SqlRows::update(DatabaseService::db(), usersTable, row, QStringLiteral("id = ? AND email = ''"),
                                  {idValue(*user.id)});
    qInfo().noquote() << "User updated in SQLite: " + user.email + ", id: " + idText(user.id);
    if (user.serverId || (holds && changed == 0)) {
        co_await forgetPassword(user);
    }
}

QList<User> LocalUserService::getUnsyncedUsersAfter(qint64 afterId, int limit) {
    return SqlRows::queryRecords<User>(
        DatabaseService::db(), QStringLiteral("SELECT * FROM users WHERE isSynced = 0 AND id > ? ORDER BY id LIMIT ?"),
        {SqlRows::id(afterId), limit});
}

QCoro::Task<QList<User>> LocalUserService::getUnsyncedUsers() {
    QList<User> users = SqlRows::queryRecords<User>(
        DatabaseService::db(), QStringLiteral("SELECT * FROM users WHERE isSynced = 0 ORDER BY id"));
    for (User& user : users) {
        if (user.serverId) {
            continue;
        }
        const std::optional<QString> held = co_await heldPassword(user);
        if (held) {
            user.password = *held;
        }
    }
    co_return users;
}

QCoro::Task<std::optional<QString>> LocalUserService::heldPassword(User user) {
    const QString key = pendingPasswordKeyOf(user);
    if (key.isEmpty()) {
        co_return std::nullopt;
    }
    std::optional<QString> held = co_await SecureStore::instance().read(key);
    if (held || !user.email.isEmpty()) {
        co_return held;
    }
    // Earlier builds held the password of their one account without an e-mail under the empty
    // e-mail's key: it moves to the account's own key the first time it is asked for.
    const QString formerKey = pendingPasswordKey(QString());
    held = co_await SecureStore::instance().read(formerKey);
    if (held) {
        co_await SecureStore::instance().write(key, *held);
        try {
            co_await SecureStore::instance().remove(formerKey);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Could not forget the password held under the former key: " +
                                        AppError::messageOf(error);
        }
    }
    co_return held;
}

QCoro::Task<void> LocalUserService::insertFullUsers(QList<User> users) {
    // Opt-in only, and never for the owner: a pulled account otherwise has no password here.
    const QString initialPassword = AppConfig::instance().initialPasswordForPulledAccounts();
    const auto getsInitialPassword = [&initialPassword](const User& user) {
        return !initialPassword.isEmpty() && !user.isOwner();
    };
    try {
        // The initial password's hashes (a fresh salt for each new user) are made first, on a worker
        // thread: nothing is awaited once the transaction is open.
        QList<QString> initialHashes;
        for (const User& user : users) {
            const auto known = pulledUserMatch(DatabaseService::db(), user);
            QString hash;
            if (getsInitialPassword(user) &&
                (!known || known->value(QStringLiteral("password")).toString().isEmpty())) {
                hash = co_await PasswordHasher::hashInBackground(initialPassword);
            }
            initialHashes.append(hash);
        }
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        for (qsizetype index = 0; index < users.size(); ++index) {
            const User& user = users.at(index);
            RowMap row{
                {QStringLiteral("serverId"), user.serverId ? idValue(*user.serverId) : QVariant()},
                {QStringLiteral("parentId"), user.parentId ? idValue(*user.parentId) : QVariant()},
                {QStringLiteral("name"), user.name},
                {QStringLiteral("username"), RowValues::textOrNull(user.username)},
                {QStringLiteral("email"), user.email},
                {QStringLiteral("role"), user.role},
                {QStringLiteral("createdOn"), IsoDateTime::format(user.createdOn)},
                {QStringLiteral("isSynced"), 1},
            };
            const auto existing = pulledUserMatch(database, user);
            const QString keptPassword =
                existing ? existing->value(QStringLiteral("password")).toString() : QString();
            // The server's word on the account, except that a user made inactive on this computer
            // stays inactive: a pull never lets such a user back in.
            bool active = user.status;
            if (existing) {
                row.insert(QStringLiteral("id"), existing->value(QStringLiteral("id")));
                active = active &&
                         ValueReader::optionalFlag(existing->value(QStringLiteral("status"))).value_or(true);
            }
            row.insert(QStringLiteral("status"), active ? 1 : 0);
            QString password = keptPassword;
            if (password.isEmpty() && getsInitialPassword(user)) {
                // A row that changed between the two reads is hashed here, the rare slow way.
                password = initialHashes.at(index).isEmpty() ? PasswordHasher::hash(initialPassword)
                                                             : initialHashes.at(index);
            }
            row.insert(QStringLiteral("password"), password);
            SqlRows::insert(database, usersTable, row, SqlRows::Conflict::Replace);
        }
        transaction.commit();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Batch insert failed: " + AppError::messageOf(error);
        throw AppError(AppError::messageOf(error));
    }
    qInfo().noquote() << "Users inserted successfully";
    for (const User& user : users) {
        if (user.serverId) {
            co_await forgetPassword(user);
        }
    }
}

QCoro::Task<int> LocalUserService::deleteUser(qint64 id) {
    const QString protectedEmail = AppConfig::instance().protectedAdminEmail().trimmed();
    std::optional<User> account;
    const int deleted = StoreErrors::wrap(QStringLiteral("Delete user failed: "), [&] {
        account = accountOfRow(id);
        if (account && !protectedEmail.isEmpty() &&
            account->email.trimmed().compare(protectedEmail, Qt::CaseInsensitive) == 0) {
            throw AppError(QStringLiteral("Cannot delete default admin account"));
        }
        return SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM users WHERE id = ?"), {idValue(id)});
    });
    if (account && deleted > 0) {
        co_await forgetPassword(*account);
    }
    co_return deleted;
}

qint64 LocalUserService::insertSubUser(const User& user, QList<UserPermission> rights) {
    if (!PasswordHasher::isHash(user.password)) {
        throw AppError(QStringLiteral("A sub-user's password is stored only as its hash"));
    }
    SQLite::Database& database = DatabaseService::db();
    NestedTransaction transaction(database);
    RowMap row = user.toMap();
    row.remove(QStringLiteral("id"));
    row.insert(QStringLiteral("isSynced"), 0);
    const qint64 id = SqlRows::insert(database, usersTable, row);
    for (UserPermission& right : rights) {
        right.id.reset();
        right.subUserId = id;
    }
    LocalPermissionService::instance().addPermissionsBulk(rights);
    transaction.commit();
    qInfo().noquote() << "User saved to SQLite: " + user.email + ", id: " + QString::number(id);
    return id;
}

bool LocalUserService::updateSubUser(qint64 id, const QString& name, const QString& role,
                                     QList<UserPermission> rights) {
    SQLite::Database& database = DatabaseService::db();
    NestedTransaction transaction(database);
    const bool rightsChange =
        !sameRights(LocalPermissionService::instance().getPermissionsBySubUser(id), rights);
    // The server takes no change of a name or role: for an account it knows, only a change of rights
    // is left to send. One it does not know yet takes its name and role with its registration.
    const int changed = SqlRows::execute(
        database,
        QStringLiteral("UPDATE users SET name = ?, role = ?, "
                       "isSynced = CASE WHEN ? = 1 OR serverId IS NULL THEN 0 ELSE isSynced END WHERE id = ?"),
        {name, role, rightsChange ? 1 : 0, idValue(id)});
    if (changed == 0) {
        return false;
    }
    LocalPermissionService::instance().deletePermissionsBySubUser(id);
    for (UserPermission& right : rights) {
        right.id.reset();
        right.subUserId = id;
    }
    LocalPermissionService::instance().addPermissionsBulk(rights);
    transaction.commit();
    qInfo().noquote() << "User updated in SQLite, id: " + QString::number(id);
    return true;
}

QCoro::Task<int> LocalUserService::deleteSubUser(qint64 id) {
    const QString protectedEmail = AppConfig::instance().protectedAdminEmail().trimmed();
    std::optional<User> account;
    const int deleted = StoreErrors::wrap(QStringLiteral("Delete user failed: "), [&] {
        SQLite::Database& database = DatabaseService::db();
        account = accountOfRow(id);
        if (!account) {
            return 0;
        }
        if (!protectedEmail.isEmpty() &&
            account->email.trimmed().compare(protectedEmail, Qt::CaseInsensitive) == 0) {
            throw AppError(QStringLiteral("Cannot delete default admin account"));
        }
        NestedTransaction transaction(database);
        LocalPermissionService::instance().deletePermissionsBySubUser(id);
        const int count =
            SqlRows::execute(database, QStringLiteral("DELETE FROM users WHERE id = ?"), {idValue(id)});
        transaction.commit();
        return count;
    });
    if (account && deleted > 0) {
        co_await forgetPassword(*account);
    }
    co_return deleted;
}

QCoro::Task<void> LocalUserService::storeRegistration(qint64 id, qint64 serverId, QString username) {
    // The account as it was held for: its username may change below.
    const std::optional<User> account = accountOfRow(id);
    syncedUsers.setServerId(id, serverId);
    // The server id first and alone: a username another row holds here must not cost the row the id
    // the server gave it (it would be registered twice).
    try {
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET username = ? WHERE id = ?"),
                         {username.isEmpty() ? QVariant() : QVariant(username), idValue(id)});
    } catch (const std::exception& error) {
        qWarning().noquote() << "Username " + username + " not stored for user " + QString::number(id) +
                                    ": " + AppError::messageOf(error);
    }
    if (account) {
        co_await forgetPassword(*account);
    }
}

void LocalUserService::markSynced(qint64 id, std::optional<qint64> serverId) {
    syncedUsers.markSynced(id, serverId);
}

void LocalUserService::markUnsent(qint64 id) {
    syncedUsers.updateUnsent(id, {});
}

QCoro::Task<void> LocalUserService::holdPendingPassword(User user, QString password) {
    co_await holdPassword(std::move(user), std::move(password));
}

QCoro::Task<void> LocalUserService::forgetPendingPassword(User user) {
    co_await forgetPassword(std::move(user));
}

void LocalUserService::markRefused(qint64 id) {
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET status = 0 WHERE id = ?"),
                     {idValue(id)});
    qInfo().noquote() << "User refused by the server, inactive here (id: " + QString::number(id) + ")";
}

void LocalUserService::markRefusedByLogin(const QString& identifier) {
    // The empty text would name every account without an e-mail.
    if (identifier.isEmpty()) {
        return;
    }
    const int changed = SqlRows::execute(
        DatabaseService::db(), QStringLiteral("UPDATE users SET status = 0 WHERE email = ? OR username = ?"),
        {identifier, identifier});
    if (changed > 0) {
        qInfo().noquote() << "User refused by the server, inactive here";
    }
}

QCoro::Task<void> LocalUserService::updatePasswordLocal(QString password, qint64 userId) {
    const auto row =
        SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM users WHERE id = ?"), {idValue(userId)});
    if (row) {
        const User user = User::fromMap(*row);
        if (awaitsRegistration(user, password)) {
            co_await holdPassword(user, password);
        }
    }
    const QString stored = co_await storedForm(password);
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET password = ?, isSynced = 0 WHERE id = ?"),
                     {stored, idValue(userId)});
    qInfo().noquote() << "Local password updated (userId: " + QString::number(userId) + ")";
}
