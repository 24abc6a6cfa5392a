/*
 * Creates a sub-user on the account server and stores the id it gets. The row's fields pass
 * through a CreateRule first, and what the rule answers is what is posted, compared and stored. An
 * accepted registration brings its id directly, while a refusal that calls the login taken leads
 * to a search among the shop's accounts. Both ways end in the same local write, and the rule is
 * confirmed only after it.
 */
#include "providers/sub_user_registration.h"

#include "core/shell/app_error.h"
#include "core/values/server_id.h"
#include "providers/sync/create_rule.h"
#include "services/local_user_service.h"
#include "services/server_side_services/remote_user_service.h"

#include <QDebug>
#include <QJsonObject>
#include <QVariantMap>

namespace {
// What a registration sends of the row, kept while its answer is not in: never the password, which
// the row holds only until the registration went through.
QJsonObject sentFields(const User& row, const QString& username) {
    return QJsonObject{{QStringLiteral("email"), row.email},
                       {QStringLiteral("name"), row.name},
                       {QStringLiteral("role"), row.role},
                       {QStringLiteral("username"), username}};
}

// Goes by the wording alone, in any letter case; a refusal worded otherwise counts as an ordinary
// one, and no existing account is looked for.
bool saysTaken(const QString& message) {
    return message.contains(QStringLiteral("has already been taken"), Qt::CaseInsensitive);
}

// Falls back from the e-mail to the user name, then to the local id: a row with id 12 and neither
// of them reads "#12".
QString labelOf(const User& row) {
    return row.email.isEmpty() ? row.username.value_or(QStringLiteral("#") + QString::number(row.id.value_or(0)))
                               : row.email;
}
} // namespace

QCoro::Task<std::optional<qint64>> SubUserRegistration::registerUser(User row, QString username, qint64 parent,
                                                                     QString token) {
    // The row must be stored already: its id is read without a test.
    const qint64 id = *row.id;
    const CreateRule rule(QStringLiteral("users"), id, row.createdOn);
    const QJsonObject sent = rule.content(sentFields(row, username));
    // The copy takes its fields from the rule's content, so that existingAccount() compares with
    // what was really sent, even if the row was changed since. Its password stays the row's own,
    // as the content holds none.
    User sending = row;
    sending.email = sent.value(QStringLiteral("email")).toString();
    sending.name = sent.value(QStringLiteral("name")).toString();
    sending.role = sent.value(QStringLiteral("role")).toString();
    const QString sentUsername = sent.value(QStringLiteral("username")).toString();

    const QVariantMap answer =
        co_await RemoteUserService::registerToServer(sending.email, sending.name, sending.password, sending.role,
                                                     sentUsername, parent, token, rule.key());
    std::optional<qint64> serverId;
    if (answer.value(QStringLiteral("success")).toBool()) {
        serverId = ServerId::read(answer.value(QStringLiteral("user")).toMap().value(QStringLiteral("id")));
        // Raised before anything is stored: the rule is then neither confirmed nor failed.
        if (!serverId) {
            throw AppError(QStringLiteral("the server's registration of %1 answered no user id").arg(labelOf(row)));
        }
    } else {
        const QString message = answer.value(QStringLiteral("message")).toString();
        if (saysTaken(message)) {
            // When no account matches, serverId stays empty and the answer is handled below like
            // any other refusal.
            serverId = co_await existingAccount(sending, sentUsername, token);
        }
        if (!serverId) {
            const QVariant status = answer.value(QStringLiteral("statusCode"));
            // Only an answer with a status code is told to the rule as a refusal; without one the
            // rule is left as it was.
            if (status.isValid()) {
                rule.failed(ServerRefusal(status.toInt(), message, message));
            }
            qWarning().noquote() << "User " + labelOf(row) + " not registered: " + message;
            co_return std::nullopt;
        }
        qInfo().noquote() << "User " + labelOf(row) + " was registered before: account " +
                                 QString::number(*serverId) + " taken";
    }
    // The order matters: if storing raises, confirmed() is not reached and the create does not
    // count as finished.
    co_await LocalUserService::instance().storeRegistration(id, *serverId, sentUsername);
    rule.confirmed();
    co_return serverId;
}

QCoro::Task<std::optional<qint64>> SubUserRegistration::existingAccount(User sent, QString username,
                                                                        QString token) {
    QList<User> accounts;
    try {
        // A failed read is logged and answered like a search without a match, so registerUser()
        // goes on to report the refusal.
        accounts = co_await RemoteUserService::getUsers(token);
    } catch (const std::exception& error) {
        qWarning().noquote() << "The shop's users not read: " + AppError::messageOf(error);
        co_return std::nullopt;
    }
    for (const User& account : accounts) {
        // The user name, compared exactly, counts only when no e-mail was sent. With an e-mail,
        // compared in any letter case, an equal user name alone is no match.
        const bool sameLogin = (!sent.email.isEmpty() && account.email.compare(sent.email, Qt::CaseInsensitive) == 0) ||
                               (sent.email.isEmpty() && account.username.value_or(QString()) == username);
        if (sameLogin && account.parentId && account.name == sent.name && account.role == sent.role) {
            co_return account.serverId;
        }
    }
    co_return std::nullopt;
}
