#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// The bearer token of the signed-in account. It lives in the secure store under "auth_token" and is
// cached for the rest of the process once read; a token read from the store that has less than ten
// seconds of validity left is thrown away.
class TokenStore {
public:
    // The token, or nothing when signed out or expired. Never raises. A token stored, or forgotten,
    // while the secure store is being read wins over what that read finds.
    static QCoro::Task<std::optional<QString>> getToken();
    // Caches the token and writes it to the secure store. Raises what the secure store raises.
    static QCoro::Task<void> setToken(QString token);
    // Forgets the token everywhere. Never raises. When the secure store does not let the token go,
    // TokenEvents says so (removalFailed) and the token is never answered again in this run: each
    // later getToken tries the removal once more, until it succeeds or a new token is stored.
    static QCoro::Task<void> clear();

    // Whether a JSON Web Token's "exp" lies less than ten seconds ahead. A token that cannot be read
    // counts as valid.
    static bool isExpired(const QString& token);

    // Forgets the cached token and the one-time move of the old preference (a new process, to a test).
    static void resetForTesting();

    static constexpr const char* tokenKey = "auth_token";
    static constexpr const char* legacyPasswordKey = "saved_password";
};
