/*
 * Turns a 401 or 403 answer that carries one of two known codes into a forced sign-out, handed to
 * a DetachedTask so that inspect can answer at once. A sign-out asked for through endSession takes
 * the same path, forceLogout, which runs the installed handler, if there is one.
 */
#include "core/session_manager.h"

#include "core/detached_task.h"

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
    const QString code = body.isObject() ? body.toObject().value(QStringLiteral("code")).toString() : QString();
    QString message;
    if (code == QLatin1String("SESSION_SUPERSEDED")) {
        message = QString::fromUtf8(supersededMessage);
    } else if (code == QLatin1String("ACCOUNT_LOCKED")) {
        message = QString::fromUtf8(lockedMessage);
    } else {
        return false;
    }
    DetachedTask::start(forceLogout(message), QStringLiteral("Forced sign-out"));
    return true;
}

void SessionManager::endSession(const QString& message) {
    forceLogout(message);
}

QCoro::Task<void> SessionManager::forceLogout(QString message) {
    // The flag stays set across the co_await below: when several requests are refused together,
    // the later calls return here while the first sign-out is still suspended.
    if (_loggingOut) {
        co_return;
    }
    _loggingOut = true;
    try {
        if (_forcedLogout) {
            co_await _forcedLogout(message);
        }
    } catch (const std::exception&) {
        // The sign-out goes on as far as it can; nothing is raised to the refused request.
    }
    _loggingOut = false;
}
