/*
 * Lists, creates, changes and removes the shop's sub-users and their rights. A creation or change
 * is stored here first and then pushed to the server; a removal takes the rights away on the
 * server first and deletes the local row after. Creation and change share administer, which runs
 * their checking and storing step between the loading flag and the push. Refusals and failures
 * reach the screens through _errorMessage. A coroutine that waits holds a QPointer to this object
 * and tests it before touching members again, because the holder may be destroyed meanwhile.
 */
#include "providers/user_administration_provider.h"

#include "core/network/network_helper.h"
#include "core/security/password_hasher.h"
#include "core/shell/app_error.h"
#include "providers/rights_grant.h"
#include "providers/user_push.h"
#include "providers/user_provider.h"
#include "services/idempotency_key.h"
#include "services/local_permission_service.h"
#include "services/local_user_service.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_permission_service.h"
#include "services/server_side_services/remote_user_service.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString usersModule = QStringLiteral("users");
const QString offlineRemovalRefusal = QStringLiteral("Connect to the internet to remove this user's access.");

// Every right off, for each module the account has or may have rights in.
QList<ModuleAccess> noAccess(const QList<UserPermission>& stored) {
    // Starts from the empty matrix and adds the stored modules that keys() does not list, so that
    // a right held under such a module is sent as off too.
    QList<ModuleAccess> rights = PermissionModules::emptyMatrix();
    for (const UserPermission& row : stored) {
        if (!PermissionModules::keys().contains(row.module)) {
            rights.append(ModuleAccess{row.module});
        }
    }
    return rights;
}

// Compares exactly, letter case included: "admin" and "staff" pass, "owner" and "Admin" do not, so
// neither storing step below can hand out the owner's role.
bool isSubUserRole(const QString& role) {
    return role == QLatin1String("admin") || role == QLatin1String("staff");
}

} // namespace

// The push gets two questions instead of values, so it sees the current user and the ids under
// deletion as they are when it asks. It is a child of this object and goes with it. The session
// may be null; otherwise its changed signal is passed on as this holder's own.
UserAdministrationProvider::UserAdministrationProvider(UserProvider* session, QObject* parent)
    : QObject(parent)
    , _session(session)
    , _userPush(new UserPush([this] { return currentUser(); },
                             [this](qint64 id) { return _deleting.contains(id); }, this)) {
    if (session != nullptr) {
        connect(session, &UserProvider::changed, this, &UserAdministrationProvider::changed);
    }
}

// Answers a reference, so the case without a session needs an object that outlives the call: the
// static empty optional.
const std::optional<User>& UserAdministrationProvider::currentUser() const {
    static const std::optional<User> nobody;
    return _session ? _session->currentUser() : nobody;
}

// Without a session no right is held, so the permission checks below refuse.
bool UserAdministrationProvider::hasPermission(const QString& module, const QString& action) const {
    return _session && _session->hasPermission(module, action);
}

// Reads the local table, pulls when it holds at most one row, and sets _users only as the last
// step. A failure on the way, such as a pull that got no answer, skips that step: the list keeps
// its former content and _errorMessage tells the cause.
QCoro::Task<void> UserAdministrationProvider::loadUsers() {
    QPointer<UserAdministrationProvider> self(this);
    _isLoading = true;
    emit changed();
    try {
        LocalUserService& store = LocalUserService::instance();
        store.init();
        QList<User> rows = store.getAllUsers();
        // A computer that holds no more than the signed-in account takes the shop's users, but not
        // while a restore runs: it brings them, and would refuse the write.
        if (rows.size() <= 1 && !RestoreGate::restoring()) {
            // Having no token is not a failure: the list then shows the local rows.
            const std::optional<QString> token = co_await NetworkHelper::syncToken();
            if (!self) {
                co_return;
            }
            if (token) {
                const QList<User> pulled = co_await RemoteUserService::getUsers(*token);
                if (!self) {
                    co_return;
                }
                // A restore begun meanwhile: they are not stored either.
                if (!pulled.isEmpty() && !RestoreGate::restoring()) {
                    co_await store.insertFullUsers(pulled);
                    if (!self) {
                        co_return;
                    }
                    // Read again, so that the list holds the rows as the store keeps them and not
                    // as the server sent them.
                    rows = store.getAllUsers();
                }
            }
        }
        _users = rows;
    } catch (const std::exception& error) {
        // The exception may come out of a wait during which the holder went, so the test is needed
        // here too.
        if (!self) {
            co_return;
        }
        _errorMessage = AppError::messageOf(error);
        qWarning().noquote() << "Users: " + *_errorMessage;
    }
    if (!self) {
        co_return;
    }
    _isLoading = false;
    emit changed();
}

// A user is shown when the name or e-mail contains the query and the role equals the filter. The
// filter's letter case does not matter for a role, so "Admin" finds the role "admin", but "All"
// must be spelled exactly so to let every role through.
QList<User> UserAdministrationProvider::filteredUsers() const {
    QList<User> shown;
    const bool allRoles = _statusFilter == QLatin1String("All");
    const QString role = _statusFilter.toLower();
    for (const User& user : _users) {
        const bool found = _searchQuery.isEmpty() || user.name.toLower().contains(_searchQuery) ||
                           user.email.toLower().contains(_searchQuery);
        if (found && (allRoles || user.role.toLower() == role)) {
            shown.append(user);
        }
    }
    return shown;
}

void UserAdministrationProvider::setSearchQuery(const QString& text) {
    // Lower-cased once here, because filteredUsers compares it with lower-cased names and e-mails.
    _searchQuery = text.toLower();
    emit changed();
}

void UserAdministrationProvider::setStatusFilter(const QString& role) {
    _statusFilter = role;
    emit changed();
}

QList<UserPermission> UserAdministrationProvider::getUserPermissions(qint64 subUserId) {
    LocalPermissionService::instance().init();
    return LocalPermissionService::instance().getPermissionsBySubUser(subUserId);
}

// Nobody may change an owner or the own account through this holder, whatever rights the session
// has. The own account is known by equal ids; when either id is missing, the two count as
// different accounts.
bool UserAdministrationProvider::mayChangeUser(const User& user, const QString& action) const {
    if (!currentUser() || !hasPermission(usersModule, action) || user.isOwner()) {
        return false;
    }
    return !(user.id && currentUser()->id && *user.id == *currentUser()->id);
}

// Adds who is asking, owner or not and with which rights, and leaves the decision to RightsGrant.
// A creation passes no stored rights and a removal no wanted ones.
std::optional<QString> UserAdministrationProvider::grantRefusal(const PermissionMatrix& wanted,
                                                                const QList<UserPermission>& stored,
                                                                bool accountIsAdmin) const {
    return RightsGrant::refusal(
        currentUser() && currentUser()->isOwner(),
        [this](const QString& module, const QString& action) { return hasPermission(module, action); },
        wanted, stored, accountIsAdmin);
}

// Makes one row for each module of the matrix, also for a module with every right off. It reads
// currentUser() without a test, so a user must be signed in. The rows name no sub-user here: the
// store gets them together with the user they belong to.
QList<UserPermission> UserAdministrationProvider::rightsRows(const PermissionMatrix& permissions) const {
    QList<UserPermission> rows;
    for (const ModuleAccess& access : permissions) {
        UserPermission row;
        row.ownerId = currentUser()->id.value_or(0);
        row.module = access.module;
        row.canView = access.canView;
        row.canAdd = access.canAdd;
        row.canEdit = access.canEdit;
        row.canDelete = access.canDelete;
        row.isSynced = 0;
        rows.append(row);
    }
    return rows;
}

// Runs write and then the push, with _isLoading set for the whole time. A write that answers false
// has put its refusal into _errorMessage itself, while one that throws gets the prefix: "Failed to
// update user: User not found". The answer tells only whether the local write succeeded; a failed
// push does not change it, because pushUsers logs the failure and returns.
QCoro::Task<bool> UserAdministrationProvider::administer(QString failurePrefix, QString pushLabel,
                                                         Write write) {
    QPointer<UserAdministrationProvider> self(this);
    _isLoading = true;
    _errorMessage.reset();
    emit changed();

    bool written = false;
    try {
        LocalUserService::instance().init();
        LocalPermissionService::instance().init();
        // The writes use currentUser() and its id without a test of their own, so both must exist
        // before write starts.
        if (!currentUser() || !currentUser()->id) {
            throw AppError(QStringLiteral("Owner not found"));
        }
        written = co_await write();
    } catch (const std::exception& error) {
        if (!self) {
            co_return false;
        }
        _errorMessage = failurePrefix + AppError::messageOf(error);
        written = false;
    }
    if (!self) {
        co_return false;
    }
    if (written) {
        // The server's part: a failure there leaves the user waiting for the push.
        co_await pushUsers(pushLabel);
        if (!self) {
            co_return false;
        }
    }
    _isLoading = false;
    emit changed();
    co_return written;
}

// The lambda copies the matrix and the user because administer keeps it and calls it later, when
// this function's parameters may be gone. It is no coroutine itself: it hands back the task of
// storeNewSubUser, which takes its own copies.
QCoro::Task<bool> UserAdministrationProvider::createSubUserWithPermissions(PermissionMatrix permissions,
                                                                           User user) {
    return administer(QStringLiteral("Failed to create sub user: "), QStringLiteral("Server sync skipped: "),
                      [this, permissions, user] { return storeNewSubUser(permissions, user); });
}

QCoro::Task<bool> UserAdministrationProvider::updateSubUserWithPermissions(PermissionMatrix permissions,
                                                                           User user) {
    // Only the rights travel: the server takes no change of a user's name or role.
    return administer(QStringLiteral("Failed to update user: "),
                      QStringLiteral("Server permission sync skipped: "),
                      [this, permissions, user] { return storeSubUserChanges(permissions, user); });
}

// Checks first and writes afterwards: the first check that fails gives the refusal, and the
// look-ups for a taken e-mail or username run only when no earlier one did. A refusal answers
// false, a failed insert throws, and administer treats the two differently.
QCoro::Task<bool> UserAdministrationProvider::storeNewSubUser(PermissionMatrix permissions, User user) {
    QPointer<UserAdministrationProvider> self(this);
    LocalUserService& store = LocalUserService::instance();
    if (user.username && user.username->isEmpty()) {
        user.username.reset();
    }
    std::optional<QString> refusal;
    if (!hasPermission(usersModule, QStringLiteral("add"))) {
        refusal = QStringLiteral("You don't have permission to add users.");
    } else if (!isSubUserRole(user.role)) {
        refusal = QStringLiteral("A user's role must be admin or staff.");
    } else if (user.password.trimmed().size() < 6) {
        // Spaces at either end do not count towards the six, although the password is kept as
        // typed: "  abcd  " counts four and is refused.
        refusal = QStringLiteral("Password must be at least 6 characters");
    } else if (LocalUserService::pendingPasswordKeyOf(user).isEmpty()) {
        // Neither an e-mail nor a username: nothing would name the account at its sign-in.
        refusal = QStringLiteral("An email or a username is required");
    } else {
        // A new account holds no rights yet, hence the empty list of stored ones.
        refusal = grantRefusal(permissions, {}, user.role == QLatin1String("admin"));
    }
    // An empty e-mail (an account known by its username alone) is no other account's.
    if (!refusal && store.emailExists(user.email)) {
        refusal = QStringLiteral("Email already exists");
    }
    if (!refusal && user.username && !user.username->isEmpty() && store.usernameExists(*user.username)) {
        refusal = QStringLiteral("Username already taken");
    }
    if (refusal) {
        _errorMessage = refusal;
        co_return false;
    }
    // Whatever ids and sync mark the caller passed are replaced: the row starts without a server
    // id and as unsent, under the signed-in account.
    user.id.reset();
    user.serverId.reset();
    user.parentId = currentUser()->id;
    user.isSynced = 0;
    const QString typed = user.password;
    // The typed password waits in the secure store until the server has registered the user; the
    // row holds only its hash, made once, off the interface thread.
    co_await store.holdPendingPassword(user, typed);
    if (!self) {
        co_return false;
    }
    user.password = co_await PasswordHasher::hashInBackground(typed);
    if (!self) {
        co_return false;
    }
    // The failure is carried out of the handler because C++ allows no co_await inside a catch
    // block, and the held password has to be forgotten with one. Without that step a password
    // would stay behind for a user that was never stored.
    std::optional<QString> failure;
    try {
        store.insertSubUser(user, rightsRows(permissions));
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (failure) {
        co_await store.forgetPendingPassword(user);
        throw AppError(*failure);
    }
    co_return true;
}

// Judges the account by its stored row, so the caller's copy cannot hide that it is the owner's or
// the user's own; only the wanted role comes from the copy. There is no wait in here, so the
// checks and the write run in one go and no QPointer is needed.
QCoro::Task<bool> UserAdministrationProvider::storeSubUserChanges(PermissionMatrix permissions, User user) {
    LocalUserService& store = LocalUserService::instance();
    const std::optional<User> stored = user.id ? store.getUserById(*user.id) : std::nullopt;
    if (!stored) {
        throw AppError(QStringLiteral("User not found"));
    }
    std::optional<QString> refusal;
    if (!hasPermission(usersModule, QStringLiteral("edit"))) {
        refusal = QStringLiteral("You don't have permission to edit users.");
    } else if (stored->isOwner()) {
        refusal = QStringLiteral("Owner account cannot be edited.");
    } else if (*stored->id == *currentUser()->id) {
        refusal = QStringLiteral("You cannot change your own account.");
    } else if (!isSubUserRole(user.role)) {
        refusal = QStringLiteral("A user's role must be admin or staff.");
    } else {
        // The account counts as an admin when it is one now or is to become one, so both promoting
        // to admin and taking that role away are judged as changes to an admin.
        refusal =
            grantRefusal(permissions, LocalPermissionService::instance().getPermissionsBySubUser(*stored->id),
                         stored->isAdmin() || user.role == QLatin1String("admin"));
    }
    if (refusal) {
        _errorMessage = refusal;
        co_return false;
    }
    // Of the passed user only the name and the role are written, together with the rights; an
    // edited e-mail or password is not.
    if (!store.updateSubUser(*stored->id, user.name, user.role, rightsRows(permissions))) {
        throw AppError(QStringLiteral("User not found"));
    }
    co_return true;
}

// Answers true only when the account is gone here. An account without a server id is deleted
// locally at once. One with a server id must first pass the grant check, wait out a running push,
// and have its rights removed on the server; a refusal at any of these steps leaves the local row
// in place. The id stays in _deleting throughout, where the push can ask for it.
QCoro::Task<bool> UserAdministrationProvider::deleteUser(qint64 id) {
    QPointer<UserAdministrationProvider> self(this);
    std::optional<QString> refusal;
    bool deleted = false;
    _deleting.insert(id);
    try {
        LocalUserService& store = LocalUserService::instance();
        store.init();
        LocalPermissionService::instance().init();
        const std::optional<User> stored = store.getUserById(id);
        if (!hasPermission(usersModule, QStringLiteral("delete"))) {
            refusal = QStringLiteral("You don't have permission to delete users.");
        } else if (!stored) {
            // A row that is gone already counts as deleted, so a repeated removal succeeds.
            deleted = true;
        } else if (stored->isOwner()) {
            refusal = QStringLiteral("Owner account cannot be deleted.");
        } else if (currentUser() && currentUser()->id == stored->id) {
            refusal = QStringLiteral("You cannot delete your own account.");
        } else {
            // Held from the server's part until the account is gone here too: a restore waits for it.
            std::optional<RestoreGate::Change> change;
            if (stored->serverId) {
                // The server takes the account's rights away first: a change of rights like any other.
                refusal = grantRefusal({}, LocalPermissionService::instance().getPermissionsBySubUser(id),
                                       stored->isAdmin());
            }
            if (stored->serverId && !refusal) {
                // The server has no deletion of users: the account loses every right there first.
                // A send of its rights that is under way ends before.
                while (_userPush->isPushing()) {
                    // The loop tests again after the signal, since another push may have begun
                    // before this coroutine resumes.
                    co_await qCoro(_userPush, &SyncedListBase::pushFinished);
                    if (!self) {
                        co_return false;
                    }
                }
                const std::optional<QString> token = co_await NetworkHelper::syncToken();
                if (!self) {
                    co_return false;
                }
                if (!token) {
                    refusal = offlineRemovalRefusal;
                } else if (const std::optional<QString> restoring = RestoreGate::refusal()) {
                    refusal = *restoring;
                } else {
                    // Taken right after the gate was asked, with no wait between, so no other
                    // coroutine of this thread can start a restore in the gap.
                    change.emplace();
                    const QJsonArray payload = UserPush::rightsPayload(
                        noAccess(LocalPermissionService::instance().getPermissionsBySubUser(id)));
                    std::optional<QString> failure;
                    try {
                        co_await RemotePermissionService::createPermissions(payload, *stored->serverId,
                                                                            *token);
                    } catch (const std::exception& error) {
                        // Caught here and not by the outer handler, because this failure needs
                        // more than a message: the rights are marked for sending again and the
                        // local deletion is skipped.
                        failure = AppError::messageOf(error);
                    }
                    if (!self) {
                        co_return false;
                    }
                    if (failure) {
                        qWarning().noquote() << "The rights of " + UserPush::userLabel(*stored) +
                                                    " could not be removed on the server: " + *failure;
                        // The server may have taken them all the same (its answer lost): the rights
                        // the account keeps here go again with the next push.
                        store.markUnsent(id);
                        refusal = offlineRemovalRefusal;
                    }
                }
            }
            if (!refusal) {
                // Reached only when the server confirmed the removal of the rights or never gave
                // this user an id.
                co_await store.deleteSubUser(id);
                deleted = true;
                if (!stored->serverId) {
                    // The server deletes no accounts: a registration that went without an answer
                    // left one there with no rights, which nothing here follows any more.
                    IdempotencyKey::forget(QStringLiteral("users"), id);
                }
            }
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return false;
        }
        // The cause goes to the log and the screen gets the short text. By now the stack has
        // unwound past change, so the hold on restores has ended.
        qWarning().noquote() << "Delete user failed: " + AppError::messageOf(error);
        refusal = QStringLiteral("Delete failed");
        deleted = false;
    }
    if (!self) {
        co_return false;
    }
    // Success, refusal and failure all pass here while the holder exists; an id left in the set
    // would go on being reported to the push as under deletion.
    _deleting.remove(id);
    if (refusal) {
        _errorMessage = refusal;
        deleted = false;
    }
    co_return deleted;
}

// Without a token nothing is pushed or reloaded. Otherwise the list is read again even after a
// failed push, so that it shows which rows were marked as sent.
QCoro::Task<void> UserAdministrationProvider::syncUnsyncedUsers() {
    QPointer<UserAdministrationProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self || !token) {
        co_return;
    }
    co_await pushUsers(QStringLiteral("Sync step failed: "));
    if (!self) {
        co_return;
    }
    co_await loadUsers();
}

// Loads, pushes and loads again, then counts, so that pending reflects what the push left unsent.
// When the holder goes on the way, the report is returned as far as it was filled, perhaps without
// a count.
QCoro::Task<SyncReport> UserAdministrationProvider::syncUsers() {
    QPointer<UserAdministrationProvider> self(this);
    SyncReport report;
    co_await loadUsers();
    if (!self) {
        co_return report;
    }
    report.online = co_await NetworkHelper::canSync();
    if (!self) {
        co_return report;
    }
    co_await syncUnsyncedUsers();
    if (!self) {
        co_return report;
    }
    co_await loadUsers();
    if (!self) {
        co_return report;
    }
    for (const User& user : _users) {
        // Counts users, not their rights: sync marks of 1, 0 and 0 add two.
        report.pending += user.isSynced == 0 ? 1 : 0;
    }
    co_return report;
}

// A failure ends here in the log under the caller's label, so callers carry on after it:
// administer still answers true for a stored user. The label is taken by value because it is used
// after the wait.
QCoro::Task<void> UserAdministrationProvider::pushUsers(QString failureLabel) {
    QPointer<UserAdministrationProvider> self(this);
    try {
        co_await _userPush->push();
    } catch (const std::exception& error) {
        if (self) {
            qWarning().noquote() << failureLabel + AppError::messageOf(error);
        }
    }
}

// Shows the push as its base type only. The object belongs to this holder, so the reference must
// not be kept beyond the holder's life.
SyncedListBase& UserAdministrationProvider::userRows() const {
    return *_userPush;
}
