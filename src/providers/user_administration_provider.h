#pragma once

#include "core/shell/permission_modules.h"
#include "models/user.h"
#include "models/user_permission.h"
#include "providers/sync/sync_report.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class SyncedListBase;
class UserPush;
class UserProvider;

// The shop's accounts as the signed-in user administers them: the list of users with its search and
// role filter, and the sub-users (admin and staff) with their rights per module. Writes go to this
// computer first, each user with its rights in one transaction, then to the account server when the
// machine is online and signed in; what does not get there waits for the users' push (one at a time;
// a second caller joins).
//
// The holder checks the signed-in user's rights itself (asking the session holder): adding needs
// "add" in "users", changing "edit", deleting "delete"; nobody changes their own account or the
// owner's, and a user who is not the owner gives or takes away only rights it holds itself. A
// sub-user's typed password is never logged and never stored in clear: the row holds its hash, and
// until the server has registered the user the typed password waits in the secure store. It tells its
// listeners when the signed-in user changes too, since what the list offers follows that user's rights.
class UserAdministrationProvider : public QObject {
    Q_OBJECT
public:
    explicit UserAdministrationProvider(UserProvider* session, QObject* parent = nullptr);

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
    // ones, then sends the rights when the server knows the user. The server takes no change of a
    // name or role: for a user it knows, such a change stays on this computer and is not counted as
    // waiting to be sent. False with the error text on a refusal or a failure; a failure on the
    // server's side still answers true.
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
    // The users' push (UserPush), for the synchronisation.
    SyncedListBase& userRows() const;

    // Whether the signed-in user may edit ("edit") or delete ("delete") this account: it holds the
    // right, and the account is neither the owner's nor its own.
    bool mayChangeUser(const User& user, const QString& action) const;

    const QList<User>& users() const { return _users; }
    const QString& searchQuery() const { return _searchQuery; }
    const QString& statusFilter() const { return _statusFilter; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }

signals:
    void changed();

private:
    // The session holder's signed-in user and its rights; nobody and none once it is gone.
    const std::optional<User>& currentUser() const;
    bool hasPermission(const QString& module, const QString& action) const;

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

    QPointer<UserProvider> _session;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    QList<User> _users;
    QString _searchQuery;
    QString _statusFilter = QStringLiteral("All");
    UserPush* _userPush;
    // Sub-users whose deletion is under way: the push leaves them alone.
    QSet<qint64> _deleting;
};
