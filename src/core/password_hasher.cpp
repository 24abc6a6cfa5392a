/*
 * Hashes passwords with libsodium and checks them against the stored text, which carries its own
 * salt and cost. verify() therefore needs no cost setting, and hashes made at another cost still
 * match. Both paths go through startSodium() before they call the library.
 */
#include "core/password_hasher.h"

#include "core/app_error.h"

#include <QRegularExpression>
#include <mutex>
#include <sodium.h>

namespace {
bool lowestCost = false;

void startSodium() {
    // An exception thrown inside call_once leaves the flag unset, so the next call tries the start
    // again.
    static std::once_flag started;
    std::call_once(started, [] {
        if (sodium_init() < 0) {
            throw AppError(QStringLiteral("The password library could not start."));
        }
    });
}
} // namespace

QString PasswordHasher::hash(const QString& password) {
    startSodium();
    const QByteArray utf8 = password.toUtf8();
    const unsigned long long opsLimit =
        lowestCost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t memLimit = lowestCost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(text, utf8.constData(), static_cast<unsigned long long>(utf8.size()), opsLimit,
                          memLimit) != 0) {
        throw AppError(QStringLiteral("The password could not be protected (not enough memory)."));
    }
    return QString::fromLatin1(text);
}

bool PasswordHasher::verify(const QString& storedHash, const QString& password) {
    // Empty or differently formed text is a plain mismatch, not an error.
    if (!isHash(storedHash)) {
        return false;
    }
    startSodium();
    const QByteArray stored = storedHash.toLatin1();
    // Must be the same encoding as in hash(), or passwords with non-ASCII letters would stop
    // matching.
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool PasswordHasher::isHash(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\$argon2id?\$v=\d+\$m=\d+,t=\d+,p=\d+\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$)"));
    // The size stays strictly below the limit because crypto_pwhash_STRBYTES includes the
    // terminating null.
    return text.size() < crypto_pwhash_STRBYTES && form.match(text).hasMatch();
}

void PasswordHasher::useLowestCostForTests() {
    lowestCost = true;
}

bool PasswordHasher::usesLowestCost() {
    return lowestCost;
}
