/*
 * Handles sign-up, login, the user list, password changes and the rights of sub-users. Accounts
 * form shops: an owner stands at the top and sub-users point to it, and ownerId() is what the
 * handlers compare or search by to stay within one shop. Each handler runs its checks first and
 * touches the store last, so a refused request leaves accounts, passwords and rights as they were.
 * Tokens are issued on an owner's sign-up, on login and after a password change.
 */
#include "dev_account_server.h"
#include "routes/dev_routes.h"
#include "routes/shop_access.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {
const QStringList roles{QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("staff")};
const QString permissionsCollection = QStringLiteral("permissions");

// The password change answers "status" rather than "success".
DevResponse passwordRefusal(const QString& message) {
    return DevResponse::json(
        422, QJsonObject{{QStringLiteral("status"), false}, {QStringLiteral("message"), message}});
}

// A username a sub-user signs in with: 3 to 30 letters, digits or "_".
bool validUsername(const QString& username) {
    // The pattern is anchored because match() would otherwise accept a fitting piece of a longer
    // text: "ab cdef" would pass through "cdef". With it, "till_01" passes and "ab" is too short.
    // Being static, it is compiled once.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{3,30}")));
    return pattern.match(username).hasMatch();
}

// Accepts true or the number 1, as clients may send either. Everything else counts as no,
// including a missing key and the text "1", because toBool() and toInteger() then fall back to
// false and 0.
bool grants(const QJsonValue& value) {
    return value.toBool() || value.toInteger() == 1;
}

// Creates an owner with a shop of its own, or a sub-user within an existing shop. The route is
// public because a new owner has no session yet, so the rights needed to add a sub-user are
// checked in here.
DevResponse registerAccount(DevAccountServer& server, DevRequest& request) {
    const QJsonObject body = request.fields();
    DevStore::NewAccount account;
    account.name = body.value(QStringLiteral("name")).toString().trimmed();
    account.username = body.value(QStringLiteral("username")).toString().trimmed();
    account.email = body.value(QStringLiteral("email")).toString().trimmed();
    account.password = body.value(QStringLiteral("password")).toString();
    // A missing role, or one that is not text, means an owner signing up.
    account.role = body.value(QStringLiteral("role")).toString(QStringLiteral("owner"));
    // A parentId that is not a number is left out, and a sub-user is then refused below for having
    // none.
    if (body.value(QStringLiteral("parentId")).isDouble()) {
        account.parentId = body.value(QStringLiteral("parentId")).toInteger();
    }

    // An unknown role counts as a sub-user at this point; the check against the role list refuses
    // it before the shop checks begin.
    const bool isSubUser = account.role != QLatin1String("owner");
    // A sub-user may sign in by its username alone: it then comes with an empty e-mail.
    const bool byUsernameOnly = isSubUser && account.email.isEmpty() && validUsername(account.username);
    // Owners need an address with an "@". A sub-user may leave it empty if the username is valid,
    // but an address that is given has to contain the "@" too.
    if (account.name.isEmpty() || (!byUsernameOnly && !account.email.contains(QLatin1Char('@')))) {
        return DevResponse::failure(422, QStringLiteral("A name and a valid email are required."));
    }
    if (account.password.size() < 6) {
        return DevResponse::failure(422, QStringLiteral("The password must be at least 6 characters."));
    }
    if (!roles.contains(account.role)) {
        return DevResponse::failure(422, QStringLiteral("The role must be owner, admin or staff."));
    }
    if (account.role == QLatin1String("owner") && account.parentId) {
        return DevResponse::failure(422, QStringLiteral("An owner account has no parent."));
    }
    if (isSubUser) {
        if (!account.parentId) {
            return DevResponse::failure(422, QStringLiteral("A sub-user needs the id of its owner."));
        }
        // The parent may be any account of the shop, not just its owner; what counts is the shop
        // it leads to through ownerId().
        const auto parent = server.store().accountById(*account.parentId);
        if (!parent) {
            return DevResponse::failure(422, QStringLiteral("The owner of this sub-user does not exist."));
        }
        // Only the shop itself adds users to it: its owner, or an account whose rights allow it.
        const auto caller = ShopAccess::bearerAccount(server, request);
        if (!caller) {
            return DevResponse::failure(401, QStringLiteral("Sign in to add users to a shop."));
        }
        if (caller->ownerId() != parent->ownerId()) {
            return DevResponse::failure(403, QStringLiteral("You cannot add users to another shop."));
        }
        if (!ShopAccess::allows(server, *caller, QStringLiteral("users"), QStringLiteral("add"))) {
            return DevResponse::failure(403, QStringLiteral("You may not add users."));
        }
        // A sub-user named by an admin still belongs to the shop's owner.
        account.parentId = parent->ownerId();
    }
    // An empty address is not looked up, since several sub-users may have none.
    if (!account.email.isEmpty() && server.store().emailTaken(account.email)) {
        return DevResponse::failure(422, QStringLiteral("The email has already been taken."));
    }
    if (server.store().usernameTaken(account.username)) {
        return DevResponse::failure(422, QStringLiteral("The username has already been taken."));
    }
    // From here on nothing refuses the request; the checks on name, role, shop and uniqueness have
    // to come before this call.
    const DevAccount created = server.store().createAccount(account);
    QJsonObject answer{{QStringLiteral("success"), true},
                       {QStringLiteral("message"), QStringLiteral("Registration successful")},
                       {QStringLiteral("user"), created.toJson()}};
    // A session only for the owner signing up; whoever adds a sub-user keeps their own.
    if (!isSubUser) {
        answer.insert(QStringLiteral("token"), server.store().issueToken(created.id));
    }
    return DevResponse::json(201, answer);
}

// Exchanges a login and password for a new token. The "email" field is the login name, and may
// hold a username for sub-users that have no address.
DevResponse login(DevAccountServer& server, DevRequest& request) {
    const QJsonObject body = request.fields();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    const auto account = server.store().accountByLogin(email);
    // An unknown login and a wrong password get the same answer, so it does not tell which of the
    // two was wrong.
    if (!account || !server.store().checkPassword(account->id, password)) {
        return DevResponse::failure(401, QStringLiteral("Invalid email or password."));
    }
    // Tested after the password, so the locked state is told only to someone who knows it.
    if (!account->active) {
        return DevResponse::json(
            403, QJsonObject{{QStringLiteral("success"), false},
                             {QStringLiteral("code"), QStringLiteral("ACCOUNT_LOCKED")},
                             {QStringLiteral("message"), QStringLiteral("This account is locked.")}});
    }
    return DevResponse::json(200,
                             QJsonObject{{QStringLiteral("success"), true},
                                         {QStringLiteral("message"), QStringLiteral("Login successful")},
                                         {QStringLiteral("token"), server.store().issueToken(account->id)},
                                         {QStringLiteral("user"), account->toJson()}});
}

// Lists the accounts of the caller's shop, whether the caller is the owner or a sub-user, because
// ownerId() leads both to the same shop.
DevResponse listUsers(DevAccountServer& server, DevRequest& request) {
    const DevAccount& account = *request.account;
    QJsonArray users;
    for (const DevAccount& user : server.store().accountsOfShop(account.ownerId())) {
        users.append(user.toJson());
    }
    return DevResponse::json(
        200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("users"), users}});
}

// Asks for the current password even though the caller is signed in. The refusals go through
// passwordRefusal(), whose answer has a different shape from the other failures here.
DevResponse changePassword(DevAccountServer& server, DevRequest& request) {
    const DevAccount& account = *request.account;
    const QJsonObject body = request.fields();
    const QString current = body.value(QStringLiteral("current_password")).toString();
    const QString next = body.value(QStringLiteral("new_password")).toString();
    const QString confirmation = body.value(QStringLiteral("new_password_confirmation")).toString();
    if (!server.store().checkPassword(account.id, current)) {
        return passwordRefusal(QStringLiteral("The current password is incorrect."));
    }
    if (next.size() < 6) {
        return passwordRefusal(QStringLiteral("The new password must be at least 6 characters."));
    }
    if (next != confirmation) {
        return passwordRefusal(QStringLiteral("The new password confirmation does not match."));
    }
    server.store().setPassword(account.id, next);
    // Every other session of the account ends; the caller carries on with the fresh token.
    server.store().revokeTokensOf(account.id);
    // The token has to be issued after the revocation above; in the other order the new one would
    // be ended together with the old ones.
    return DevResponse::json(200,
                             QJsonObject{{QStringLiteral("status"), true},
                                         {QStringLiteral("message"), QStringLiteral("Password changed")},
                                         {QStringLiteral("token"), server.store().issueToken(account.id)}});
}

// Replaces the rights of one sub-user in three stages: the upload is turned into clean rows, the
// rows are judged against the caller's own rights, and only then are the old rows swapped for the
// new ones.
DevResponse savePermissions(DevAccountServer& server, DevRequest& request) {
    const DevAccount& account = *request.account;
    const QJsonObject body = request.fields();
    if (!body.value(QStringLiteral("userId")).isDouble() ||
        !body.value(QStringLiteral("permissions")).isArray()) {
        return DevResponse::failure(422, QStringLiteral("A userId and a list of permissions are required."));
    }
    const auto target = server.store().accountById(body.value(QStringLiteral("userId")).toInteger());
    // An unknown id, an owner and an account of another shop get the same 404. An owner naming
    // itself therefore ends here, not at the next check.
    if (!target || target->isOwner() || target->ownerId() != account.ownerId()) {
        return DevResponse::failure(404, QStringLiteral("No such sub-user in this shop."));
    }
    if (target->id == account.id) {
        return DevResponse::failure(403, QStringLiteral("You cannot change your own rights."));
    }
    QList<QJsonObject> rows;
    QSet<QString> modules;
    // The rows are only collected in this loop. A fault in the last entry thus refuses the whole
    // upload while the stored rights are still untouched.
    for (const QJsonValue& value : body.value(QStringLiteral("permissions")).toArray()) {
        const QJsonObject entry = value.toObject();
        // Trimmed before the duplicate check, so "stock" and " stock " count as the same module.
        const QString module = entry.value(QStringLiteral("module")).toString().trimmed();
        if (module.isEmpty()) {
            return DevResponse::failure(422, QStringLiteral("Every permission needs a module."));
        }
        // One row per module: a second would be stored beside the first and never judged.
        if (modules.contains(module)) {
            return DevResponse::failure(422, QStringLiteral("The module %1 is named twice.").arg(module));
        }
        modules.insert(module);
        // userId records who granted the rights and subUserId who receives them. The four flags
        // are normalised to 1 or 0, whichever form the client used.
        rows.append(QJsonObject{
            {QStringLiteral("userId"), account.id},
            {QStringLiteral("subUserId"), target->id},
            {QStringLiteral("module"), module},
            {QStringLiteral("canView"), grants(entry.value(QStringLiteral("canView"))) ? 1 : 0},
            {QStringLiteral("canAdd"), grants(entry.value(QStringLiteral("canAdd"))) ? 1 : 0},
            {QStringLiteral("canEdit"), grants(entry.value(QStringLiteral("canEdit"))) ? 1 : 0},
            {QStringLiteral("canDelete"), grants(entry.value(QStringLiteral("canDelete"))) ? 1 : 0}});
    }
    // Nobody hands out more than they hold.
    if (const std::optional<DevResponse> refusal = ShopAccess::grantRefusal(server, account, *target, rows)) {
        return *refusal;
    }
    // The upload replaces the sub-user's rights as a whole.
    for (const QJsonValue& value : server.store().list(account.ownerId(), permissionsCollection)) {
        const QJsonObject stored = value.toObject();
        // The collection holds the rows of the whole shop, so those of other sub-users have to be
        // passed over.
        if (stored.value(QStringLiteral("subUserId")).toInteger() == target->id) {
            server.store().remove(account.ownerId(), permissionsCollection,
                                  stored.value(QStringLiteral("id")).toInteger());
        }
    }
    QJsonArray saved;
    // An empty upload that was not refused inserts nothing here, which leaves the sub-user without
    // stored rights.
    for (const QJsonObject& row : rows) {
        saved.append(server.store().insert(account.ownerId(), permissionsCollection, row));
    }
    return DevResponse::json(201,
                             QJsonObject{{QStringLiteral("success"), true},
                                         {QStringLiteral("message"), QStringLiteral("Permissions saved")},
                                         {QStringLiteral("permissions"), saved}});
}
} // namespace

// Register and login are public, as they are called without a session. The other handlers
// dereference request.account and so need SignedIn.
void registerAuthRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/auth/register"), DevRouter::Access::Public,
                    [&server](DevRequest& request) { return registerAccount(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/auth/login"), DevRouter::Access::Public,
                    [&server](DevRequest& request) { return login(server, request); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/auth/users"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return listUsers(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/auth/change-password"),
                    DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return changePassword(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/permissions"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return savePermissions(server, request); });
}
