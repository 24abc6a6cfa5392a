#pragma once

#include "core/shell/permission_modules.h"
#include "models/user.h"
#include "models/user_permission.h"
#include "providers/sync/sync_report.h"
#include "services/local_shop_binding.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class SerialRun;

// The signed-in user: sign-in on this computer first and then on the account server, the binding of
// the computer to one shop owner, the owner's registration, sign-out and the PIN-only resume, and
// the permission test every screen asks before it acts. Never raises: sign-in and registration
// answer false and leave the text for the screen in errorMessage().
//
// It also administers the shop's accounts: the list of users with its search and role filter, and
// the sub-users (admin and staff) with their rights per module. Writes go to this computer first, each
// user with its rights in one transaction, then to the account server when the machine is online and
// signed in; what does not get there waits for the users' push (one at a time; a second caller joins).
// The holder checks the signed-in user's rights itself: adding needs "add" in "users", changing
// "edit", deleting "delete"; nobody changes their own account or the owner's, and a user who is not
// the owner gives or takes away only rights it holds itself. A sub-user's typed password is never
// logged and never stored in clear: the row holds its hash, and until the server has registered the
// user the typed password waits in the secure store.
class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(QObject* parent = nullptr);

    // Opens the stores and resumes the stored session when the token and the remembered user are valid.
    QCoro::Task<void> init();
    // Whether the users table holds an owner or an admin. Raises when the table cannot be read: "no
    // owner" would send the shop to the registration of a new one.
    bool ownerExists();

    // The identifier is an e-mail address or a username (trimmed by the screen); the password as typed.
    QCoro::Task<bool> loginUser(QString identifier, QString password, bool rememberMe);
    // Registers the shop owner on the account server and stores its row; the owner signs in afterwards.
    QCoro::Task<bool> ownerRegister(QString email, QString name, QString password, QString username);
    // Signs out: forgets the user, the permissions and the token, and ends the PIN-only resume (the
    // shop PIN locks a session, it does not open one).
    QCoro::Task<void> logout();
    // The sign-out of "Switch account" and of a forced sign-out; the same as logout.
    QCoro::Task<void> logoutSwitchAccount();
    // The forced sign-out of an account the server refused (locked): it is marked inactive here first,
    // so that neither the offline sign-in nor the PIN lets it back in before the server does.
    QCoro::Task<void> signOutRefusedAccount();
    // Makes the user of a session that was never signed out ("current_user_id") current again
    // without a password, for the PIN lock; never an inactive one.
    QCoro::Task<bool> restoreLocalSessionForPin();
    // Finds the signed-in user again after a cloud restore rebuilt the users table.
    QCoro::Task<void> rebindSessionAfterRestore();

    // Changes the signed-in user's own password ("current_user_id"); the current one must match the
    // stored one (its hash, or the plain text an earlier build kept). Online and signed in, the account
    // server changes it first and its fresh token is kept; only then does the local one change, so a
    // refusal there changes nothing. Offline only the local one changes (the row waits, unsynced).
    // Raises the loading flag meanwhile; false with the error text on any failure ("Exception: " and
    // the reason for a refusal). Neither password is ever logged.
    QCoro::Task<bool> changePassword(QString currentPassword, QString newPassword);

    // The owner may do everything; any other user holds exactly the rights of its rows.
    // Actions: "view", "add", "edit", "delete".
    bool hasPermission(const QString& module, const QString& action) const;
    std::optional<UserPermission> getPermissionForModule(const QString& module) const;
    // Online and signed in: the gate before the user administration's server calls.
    QCoro::Task<bool> canSync();

    // The e-mail the sign-in form opens with: the saved one while remember-me is on, else empty.
    QString rememberedEmail() const;

    // Reads the users of this computer; with one row or none, while online and signed in, the
    // server's users are taken first (when it has any). Raises the loading flag meanwhile; a failure
    // becomes the error text and leaves the list as it was.
    QCoro::Task<void> loadUsers();
    // The users whose name or e-mail holds the search text (any letter case; the username is not
    // searched) and whose role is the role filter (any letter case; "All" passes every role).
    QList<User> filteredUsers() const;
    // Kept in lower case.
    void setSearchQuery(const QString& text);
    // "All", "owner", "staff" or "admin"; kept as given.
    void setStatusFilter(const QString& role);
    // The sub-user's rights rows in stored order. Raises when they cannot be read.
    QList<UserPermission> getUserPermissions(qint64 subUserId);

    // Stores a new sub-user (its name, its e-mail or else its username, its password as typed, its
    // role "admin" or "staff") with its rights, then registers it on the server when it can. False
    // with the error text on a refusal or a failure; a failure on the server's side still answers
    // true (the user waits for the push).
    QCoro::Task<bool> createSubUserWithPermissions(PermissionMatrix permissions, User user);
    // Stores the sub-user's name and role (by its local id) with its rights replacing the stored
    // ones, then sends the rights when the server knows the user. False with the error text on a
    // refusal or a failure; a failure on the server's side still answers true.
    QCoro::Task<bool> updateSubUserWithPermissions(PermissionMatrix permissions, User user);
    // Deletes a sub-user with its rights. One the server knows loses its access there first (all its
    // rights sent as off); without a connection, or when the server refuses, nothing is deleted. The
    // loading flag and the listeners are left alone. An unknown id answers true.
    QCoro::Task<bool> deleteUser(qint64 id);
    // The users' push: registers the sub-users the server does not know yet (with the password held
    // for them) and sends the rights of the known ones that changed; marks an owner's row synced.
    // Then reads the list again. Only when online and signed in; never raises (failures are logged).
    QCoro::Task<void> syncUnsyncedUsers();
    // The list read, the push, the list read again; answers whether the push could run and how many
    // users still wait for the server.
    QCoro::Task<SyncReport> syncUsers();

    // Whether the signed-in user may edit ("edit") or delete ("delete") this account: it holds the
    // right, and the account is neither the owner's nor its own.
    bool mayChangeUser(const User& user, const QString& action) const;

    const QList<User>& users() const { return _users; }
    const QString& searchQuery() const { return _searchQuery; }
    const QString& statusFilter() const { return _statusFilter; }

    const std::optional<User>& currentUser() const { return _currentUser; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    const QList<UserPermission>& permissions() const { return _permissions; }

    static constexpr const char* currentUserKey = "current_user_id";
    // Written by the sign-out of earlier builds for a PIN-only resume; now only removed.
    static constexpr const char* pinUserKey = "pin_user_id";
    static constexpr const char* rememberMeKey = "remember_me";
    static constexpr const char* savedEmailKey = "saved_email";
    static constexpr const char* boundOwnerKey = LocalShopBinding::preferenceKey;
    static constexpr const char* registeredKey = "is_registered";

    // The refusal of every sign-in while the database holds a shop's rows that belong to no known
    // account.
    static constexpr const char* unboundDataMessage =
        "This computer holds a shop's data but no record of which account it belongs to, so nobody can "
        "sign in. Put back the preferences file (preferences.ini) that belongs with this data, or move "
        "the database file (vazurir.db) out of its folder to start afresh.";

signals:
    void changed();

private:
    QCoro::Task<void> autoLogin();
    void loadPermissionsForCurrentUser();
    // The server's sign-in behind a local one: stores the fresh token, or signs the user out when the
    // server refuses the account itself (401 or 403).
    QCoro::Task<void> silentServerSync(QString identifier, QString password);
    // Signs out and has the shell show the login alone with the message.
    QCoro::Task<void> endRefusedSession(QString message);
    void bindTenantOrWipe(qint64 ownerId);
    // The two roads of a sign-in: the users table of this computer, else the account server.
    QCoro::Task<bool> signInHereOrOnServer(QString identifier, QString password);
    // The server road of a sign-in and of the owner's registration, once the server has answered.
    QCoro::Task<bool> acceptServerLogin(QVariantMap answer, QString identifier, QString password);
    QCoro::Task<bool> acceptRegistration(QVariantMap answer, QString email, QString password, QString username);
    // Why an answer of another shop's account must not be taken: the wipe would lose unsent changes.
    std::optional<QString> refusalToRebind(const std::optional<qint64>& ownerId) const;

    // One write of the administration: raises the loading flag, needs a signed-in user, runs the
    // write (false with the error text set on a refusal; a failure becomes failurePrefix and its
    // cause), and after a write runs the users' push (its failure logged after pushLabel).
    using Write = std::function<QCoro::Task<bool>()>;
    QCoro::Task<bool> administer(QString failurePrefix, QString pushLabel, Write write);
    QCoro::Task<bool> storeNewSubUser(PermissionMatrix permissions, User user);
    QCoro::Task<bool> storeSubUserChanges(PermissionMatrix permissions, User user);
    // Why the signed-in user may not give the account these rights (RightsGrant): a right it lacks
    // itself that would change from what the account holds (stored), or any change of an admin's
    // rights by anyone but the owner.
    std::optional<QString> grantRefusal(const PermissionMatrix& wanted, const QList<UserPermission>& stored,
                                        bool accountIsAdmin) const;
    // The rights rows of the matrix, granted by the signed-in user.
    QList<UserPermission> rightsRows(const PermissionMatrix& permissions) const;
    // Runs the users' push (or joins the running one); a failure is logged after the label.
    QCoro::Task<void> pushUsers(QString failureLabel);
    QCoro::Task<void> pushUsersRound();
    QCoro::Task<void> pushSubUser(User row, QString token);
    // Sends the stored rights of a user the server knows; marks the row synced when they are still
    // the ones sent once the server took them.
    QCoro::Task<void> sendRights(qint64 id, qint64 serverId, QString token);
    // The server id the registration names as the new user's parent: the signed-in user's, else the
    // one of the row's parent; nothing while neither is known.
    std::optional<qint64> registrationParent(const User& row) const;

    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    std::optional<User> _currentUser;
    QList<UserPermission> _permissions;

    QList<User> _users;
    QString _searchQuery;
    QString _statusFilter = QStringLiteral("All");
    SerialRun* _userPush;
    // Sub-users whose deletion is under way: the push leaves them alone.
    QSet<qint64> _deleting;
};
