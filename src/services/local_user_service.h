#pragma once

#include "core/shell/app_config.h"
#include "models/user.h"
#include "models/user_permission.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The accounts of the till (the users table). Passwords are stored only as salted hashes
// (PasswordHasher); a value already in the hash form is written unchanged, an empty one stays empty
// (it matches no password), any other is hashed first.
//
// A sub-user created while the account server was unreachable still needs its typed password for
// its later registration there; that password is held in the secure store under its account's key
// (pendingPasswordKeyOf: its e-mail, or for an account without one its username) until a write gives
// the row a server id, or the row is deleted. (The owner registers on the server before its row
// exists: nothing is held.)
//
// An account may have no e-mail (a sub-user known by its username alone): the empty e-mail names no
// account, so any number of such accounts live side by side, and nothing that finds an account by
// its e-mail takes one of them for another.
//
// The operations that hash or check a password (on a worker thread) or touch the secure store are
// coroutines; the others are plain synchronous calls on the shared connection.
class LocalUserService {
public:
    static LocalUserService& instance();

    // Opens the shared database; nothing else is kept.
    void init();

    // Inserts the user, replacing any row with the same id, e-mail or username; answers the new id.
    // Logs "User saved to SQLite: <email>, id: <id>". Database and secure-store errors reach the
    // caller unchanged.
    QCoro::Task<qint64> registerUser(User user);
    // Exact comparisons; the empty text names no account (false). Raise "Email check failed: " /
    // "Username check failed: " + the cause.
    bool emailExists(const QString& email);
    bool usernameExists(const QString& username);
    // Whether an owner or an admin exists. Raises "Owner check failed: " + the cause when the table
    // cannot be read.
    bool ownerExists();
    // The offline sign-in: the first active row, in stored order, whose e-mail or username equals the
    // identifier exactly and whose password matches. A plain password of an earlier build matches
    // when equal and is then replaced by its hash. An inactive user never signs in here, nor does an
    // empty identifier (it is no account's e-mail).
    QCoro::Task<std::optional<User>> loginUser(QString identifier, QString password);
    // The check of the sign-in's offline road: loginUser, except that the owner's account never signs
    // in here with the initial password of pulled accounts (the configured one, or the one earlier
    // builds gave every pulled account): the owner's row pulled onto a computer where an admin signed
    // in first may still hold its hash. Nor does a pulled admin or staff account ever sign in here with
    // the initial password of earlier builds, whether clearFormerInitialPasswords has run or not (an
    // earlier build started again on the same data writes its hash anew). Such a sign-in goes to the
    // server instead.
    QCoro::Task<std::optional<User>> offlineSignIn(QString identifier, QString password);
    // The initial password that earlier builds gave every pulled account.
    static constexpr const char* formerInitialPassword = AppConfig::formerInitialPassword;
    // Whether the identifier names an active account of this computer that has no password here yet:
    // pulled from the server, it must sign in there once before it signs in here offline.
    bool awaitsFirstServerSignIn(const QString& identifier);
    // Once for the database (recorded in "app_meta" under formerInitialPasswordsCleared): every
    // pulled admin or staff row (one with a server id) whose password is still the initial password
    // earlier builds gave pulled accounts loses it, so that its next sign-in goes to the server. The
    // owner's row and rows holding any other password are left alone; a row whose password changed
    // meanwhile too. The hashes are checked on a worker thread, one after the other. Answers the
    // number of rows cleared (0 once it has run). Database errors are raised, and it runs again at
    // the next start.
    QCoro::Task<int> clearFormerInitialPasswords();
    static constexpr const char* formerInitialPasswordsCleared = "former_initial_password_cleared";
    // Raises "Get user failed: " + the cause.
    std::optional<User> getUserById(qint64 id);
    // Raises "Get all users failed: " + the cause.
    QList<User> getAllUsers();
    // Writes every column but the id to the row whose e-mail equals the record's; a record whose
    // e-mail is not stored changes nothing. A record without an e-mail writes to the row of its local
    // id, when that row has no e-mail either (never to another account without one). Logs
    // "User updated in SQLite: <email>, id: <id>".
    QCoro::Task<void> updateUserById(User user);
    // At most `limit` rows not yet sent whose id is above `afterId`, by id (as stored: a row's held
    // typed password is read apart, by heldPassword).
    QList<User> getUnsyncedUsersAfter(qint64 afterId, int limit);
    // Every row not yet sent; a row without a server id carries its held typed password, when there is one.
    QCoro::Task<QList<User>> getUnsyncedUsers();
    // Stores the users pulled from the server, as synced, in one transaction. A pulled user whose
    // e-mail or username matches a row takes that row's place but keeps its local id and its
    // password (the signed-in session, the offline sign-in and the sub-users' rights rest on them);
    // a new one has no password here (it signs in on the server first), unless the configuration sets
    // an initial password, whose hash an admin or staff account then gets (never the owner's). Each
    // takes the server's status,
    // except that a row made inactive here stays inactive. A failure is logged ("Batch
    // insert failed: "), rolls everything back and is raised.
    QCoro::Task<void> insertFullUsers(QList<User> users);
    // Answers the number of rows deleted (0 for an unknown id). Raises "Delete user failed: " + the
    // cause, also "Delete user failed: Cannot delete default admin account" for the protected
    // administrator account of the configuration.
    QCoro::Task<int> deleteUser(qint64 id);
    // The server refused the account (locked, removed, or its password changed there): its row turns
    // inactive, so that it no longer signs in offline nor resumes with the PIN; its sync state stays
    // as it was (this is the server's word, nothing to send). The next sign-in the server accepts
    // makes it active again. By local id, or by the sign-in identifier (its e-mail or username).
    void markRefused(qint64 id);
    void markRefusedByLogin(const QString& identifier);
    // Stores the new password's hash and marks the row unsynced. Logs
    // "Local password updated (userId: <id>)".
    QCoro::Task<void> updatePasswordLocal(QString password, qint64 userId);

    // The sub-users of the user administration, each written with its rights in one transaction
    // (nothing is awaited inside it).
    //
    // A new sub-user and its rights: the user's password must already be in the hash form (it is
    // hashed off the interface thread first); each right is written for the new row's id, marked
    // unsynced. Answers the new id. An e-mail or username already stored, or a row the database
    // refuses, writes nothing and raises the database error.
    qint64 insertSubUser(const User& user, QList<UserPermission> rights);
    // The sub-user's name and role, with its rights replacing the stored ones; no other column
    // changes. The row is marked unsynced when its rights change or the server does not know it yet
    // (its registration carries the name and role); a change of name or role alone leaves the sync
    // state of an account the server knows as it was, since the server takes no such change. Answers
    // false (writing nothing) when no row has the id; a failure writes nothing and raises the
    // database error.
    bool updateSubUser(qint64 id, const QString& name, const QString& role, QList<UserPermission> rights);
    // Deletes the row and its rights in one transaction, then its held password. Answers the number
    // of users deleted (0 for an unknown id). Raises like deleteUser, also for the protected
    // administrator account.
    QCoro::Task<int> deleteSubUser(qint64 id);
    // The account server registered the user under its server id and username: both are stored, the
    // row stays unsynced (its rights are still to be sent) and the held password is forgotten.
    QCoro::Task<void> storeRegistration(qint64 id, qint64 serverId, QString username);
    // The row is on the server as stored: marked synced, with the server id when one is given.
    void markSynced(qint64 id, std::optional<qint64> serverId = std::nullopt);
    // The server may hold other rights for the account than the ones stored (a change of them went
    // without an answer): the row waits for the next push, which sends them again.
    void markUnsent(qint64 id);

    // A typed password held for the registration of a sub-user the server does not know yet, under
    // its account's key; a failing secure store raises, and so does an account with neither an e-mail
    // nor a username. Forgetting it never raises (a failure is logged).
    QCoro::Task<void> holdPendingPassword(User user, QString password);
    QCoro::Task<void> forgetPendingPassword(User user);
    // The typed password held for the account's registration, when there is one; a failing secure
    // store raises.
    QCoro::Task<std::optional<QString>> heldPassword(User user);

    // The secure-store key of the password held for an account: "pending_password_" + its e-mail in
    // lower case (pendingPasswordKey), or, for an account without an e-mail,
    // "pending_username_password_" + its username; empty for an account with neither.
    static QString pendingPasswordKeyOf(const User& user);
    static QString pendingPasswordKey(const QString& email);

private:
    LocalUserService() = default;
};
