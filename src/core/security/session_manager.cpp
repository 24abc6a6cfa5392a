/*
 * Turns a refused answer, or a caller's own message, into one forced sign-out at a time. inspect()
 * picks the message and whether the account itself is refused; endSession() brings its own
 * message. Both start forceLogout() detached, which runs the handler given to setForcedLogout().
 */
#include "core/security/session_manager.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"

#include <QDebug>
#include <QJsonObject>

SessionManager& SessionManager::instance() {
    static SessionManager manager;
    return manager;
}

void SessionManager::setForcedLogout(ForcedLogout forcedLogout) {
    _forcedLogout = std::move(forcedLogout);
}

bool SessionManager::inspect(int statusCode, const QJsonValue& body) {
    if (statusCode != 401 && statusCode != 403) {
        return false;
    }
    // A 401 or 403 alone ends nothing: a body that is no object, or has no known code, gives false
    // and is left to the caller.
    const QString code = body.isObject() ? body.toObject().value(QStringLiteral("code")).toString() : QString();
    QString message;
    bool accountRefused = false;
    if (code == QLatin1String("SESSION_SUPERSEDED")) {
        // The account is fine: it was only opened on another computer.
        message = QString::fromUtf8(supersededMessage);
    } else if (code == QLatin1String("ACCOUNT_LOCKED")) {
        message = QString::fromUtf8(lockedMessage);
        accountRefused = true;
    } else {
        return false;
    }
    DetachedTask::start(forceLogout(message, accountRefused), QStringLiteral("Forced sign-out"));
    return true;
}

void SessionManager::endSession(const QString& message) {
    DetachedTask::start(forceLogout(message, false), QStringLiteral("Forced sign-out"));
}

QCoro::Task<void> SessionManager::forceLogout(QString message, bool accountRefused) {
    if (_loggingOut) {
        co_return;
    }
    // Raised before the first wait, so a second refusal during the sign-out returns above.
    // inspect() still answers true for it.
    _loggingOut = true;
    try {
        if (_forcedLogout) {
            co_await _forcedLogout(message, accountRefused);
        }
    } catch (const std::exception& error) {
        // The sign-out went as far as it could (the shell shows what it left); nothing is raised to
        // the refused request.
        qWarning().noquote() << "Forced sign-out failed: " + AppError::messageOf(error);
    }
    // Reached after a caught failure too; otherwise one failed sign-out would block all later
    // ones.
    _loggingOut = false;
}
