#include "providers/session_password.h"

#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "providers/user_provider.h"
#include "services/local_user_service.h"
#include "services/server_side_services/remote_user_service.h"

#include <QDebug>
#include <QPointer>

namespace {
// The server knows the account and turned the password (or the account) away.
bool refusedByServer(const QVariantMap& answer) {
    const int status = answer.value(QStringLiteral("statusCode")).toInt();
    return status == 401 || status == 403;
}

bool sameAccount(const User& user, const QVariantMap& answered) {
    const QVariant id = answered.value(QStringLiteral("id"));
    if (user.serverId && id.isValid() && !id.isNull()) {
        return id.toLongLong() == *user.serverId;
    }
    // An account without an e-mail is its username: the empty e-mail is every such account's.
    if (user.email.isEmpty()) {
        const QString username = user.username.value_or(QString());
        return !username.isEmpty() && answered.value(QStringLiteral("username")).toString() == username;
    }
    return answered.value(QStringLiteral("email")).toString().compare(user.email, Qt::CaseInsensitive) == 0;
}

bool stillSignedIn(const QPointer<UserProvider>& users, const User& user) {
    return users && users->currentUser().has_value() && users->currentUser()->id == user.id;
}
} // namespace

QCoro::Task<SessionPassword::Outcome> SessionPassword::confirm(UserProvider& users, QString password) {
    QPointer<UserProvider> holder(&users);
    Outcome outcome;
    if (!users.currentUser() || password.isEmpty()) {
        outcome.message = QString::fromLatin1(wrongPassword);
        co_return outcome;
    }
    const User user = *users.currentUser();
    const QString identifier =
        user.email.isEmpty() ? user.username.value_or(QString()) : user.email.toLower();
    QString serverMessage;
    if (NetworkHelper::isConnected()) {
        const QVariantMap answer = co_await RemoteUserService::loginFromServer(identifier, password);
        if (!stillSignedIn(holder, user)) {
            // The session signed out (and another may have opened) while the server answered: the
            // token is this account's, and no session of it is open to take it.
            co_return outcome;
        }
        const QString token = answer.value(QStringLiteral("token")).toString();
        if (answer.value(QStringLiteral("success")).toBool() && !token.isEmpty() &&
            sameAccount(user, answer.value(QStringLiteral("user")).toMap())) {
            co_await TokenStore::setToken(token);
            qInfo().noquote() << "Password confirmed by the server; the session has a token again";
            outcome.accepted = true;
            outcome.tokenRenewed = true;
            co_return outcome;
        }
        if (refusedByServer(answer)) {
            outcome.message = answer.value(QStringLiteral("message")).toString();
            if (outcome.message.isEmpty()) {
                outcome.message = QString::fromLatin1(wrongPassword);
            }
            co_return outcome;
        }
        serverMessage = answer.value(QStringLiteral("message")).toString();
    }
    if (!holder) {
        co_return outcome;
    }
    // The server could not be asked: this computer's copy of the password decides.
    const std::optional<User> here =
        co_await LocalUserService::instance().offlineSignIn(identifier, password);
    if (here && here->id == user.id) {
        qInfo().noquote() << "Password confirmed on this computer (the server could not be asked)";
        outcome.accepted = true;
        outcome.message = serverMessage;
        co_return outcome;
    }
    outcome.message = QString::fromLatin1(wrongPassword);
    co_return outcome;
}
