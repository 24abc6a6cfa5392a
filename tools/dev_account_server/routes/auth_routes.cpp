#include "dev_account_server.h"
#include "routes/dev_routes.h"

#include <QJsonObject>

namespace {
const QStringList roles{QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("staff")};

DevResponse registerAccount(DevAccountServer& server, DevRequest& request) {
    const QJsonObject body = request.fields();
    DevStore::NewAccount account;
    account.name = body.value(QStringLiteral("name")).toString().trimmed();
    account.username = body.value(QStringLiteral("username")).toString().trimmed();
    account.email = body.value(QStringLiteral("email")).toString().trimmed();
    account.password = body.value(QStringLiteral("password")).toString();
    account.role = body.value(QStringLiteral("role")).toString(QStringLiteral("owner"));
    if (body.value(QStringLiteral("parentId")).isDouble()) {
        account.parentId = body.value(QStringLiteral("parentId")).toInteger();
    }

    if (account.name.isEmpty() || account.email.isEmpty() || !account.email.contains(QLatin1Char('@'))) {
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
    if (account.role != QLatin1String("owner")) {
        if (!account.parentId) {
            return DevResponse::failure(422, QStringLiteral("A sub-user needs the id of its owner."));
        }
        const auto parent = server.store().accountById(*account.parentId);
        if (!parent || !parent->isOwner()) {
            return DevResponse::failure(422, QStringLiteral("The owner of this sub-user does not exist."));
        }
    }
    if (server.store().emailTaken(account.email)) {
        return DevResponse::failure(422, QStringLiteral("The email has already been taken."));
    }
    if (server.store().usernameTaken(account.username)) {
        return DevResponse::failure(422, QStringLiteral("The username has already been taken."));
    }
    const DevAccount created = server.store().createAccount(account);
    return DevResponse::json(201, QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("message"), QStringLiteral("Registration successful")},
                                              {QStringLiteral("token"), server.store().issueToken(created.id)},
                                              {QStringLiteral("user"), created.toJson()}});
}

DevResponse login(DevAccountServer& server, DevRequest& request) {
    const QJsonObject body = request.fields();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    const auto account = server.store().accountByLogin(email);
    if (!account || !server.store().checkPassword(account->id, password)) {
        return DevResponse::failure(401, QStringLiteral("Invalid email or password."));
    }
    if (!account->active) {
        return DevResponse::json(403, QJsonObject{{QStringLiteral("success"), false},
                                                  {QStringLiteral("code"), QStringLiteral("ACCOUNT_LOCKED")},
                                                  {QStringLiteral("message"),
                                                   QStringLiteral("This account is locked.")}});
    }
    return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("message"), QStringLiteral("Login successful")},
                                              {QStringLiteral("token"), server.store().issueToken(account->id)},
                                              {QStringLiteral("user"), account->toJson()}});
}
} // namespace

void registerAuthRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/auth/register"), DevRouter::Access::Public,
                    [&server](DevRequest& request) { return registerAccount(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/auth/login"), DevRouter::Access::Public,
                    [&server](DevRequest& request) { return login(server, request); });
}
