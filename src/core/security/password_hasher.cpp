/*
 * Hashes and checks passwords with libsodium, either on the calling thread or on a worker. The
 * background versions run the same hash and verify through small wrappers that catch exceptions
 * and hand back an outcome, which the awaiting coroutine turns into a result or an AppError. Every
 * path that hashes or compares goes through startSodium first, and isHash screens stored texts
 * before the library sees them.
 */
#include "core/security/password_hasher.h"

#include "core/shell/app_error.h"

#include <QCoroFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <mutex>
#include <sodium.h>

namespace {
// Read by the worker threads of the background operations.
std::atomic<bool> lowestCost = false;

// What a worker hands back: errors travel as text and are raised again on the caller's thread.
struct HashOutcome {
    QString hash;
    QString error;
};

HashOutcome hashOnWorker(QString password) {
    HashOutcome outcome;
    try {
        outcome.hash = PasswordHasher::hash(password);
    } catch (const std::exception& error) {
        outcome.error = AppError::messageOf(error);
    }
    return outcome;
}

struct VerifyOutcome {
    bool matches = false;
    QString error;
};

VerifyOutcome verifyOnWorker(QString storedHash, QString password) {
    VerifyOutcome outcome;
    try {
        outcome.matches = PasswordHasher::verify(storedHash, password);
    } catch (const std::exception& error) {
        outcome.error = AppError::messageOf(error);
    }
    return outcome;
}

void startSodium() {
    static std::once_flag started;
    // When the lambda throws, the flag stays unset and the next call tries again. Workers that
    // arrive together wait here for the one start.
    std::call_once(started, [] {
        if (sodium_init() < 0) {
            throw AppError(QStringLiteral("The password library could not start."));
        }
    });
}
} // namespace

QString PasswordHasher::hash(const QString& password) {
    startSodium();
    // Must stay the same encoding as in verify: the library compares bytes, and a letter such as é
    // is two bytes in UTF-8.
    const QByteArray utf8 = password.toUtf8();
    // The cost applies to new hashes only; verify takes it from the stored text, so hashes made at
    // different costs stay valid side by side.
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
    if (!isHash(storedHash)) {
        return false;
    }
    startSodium();
    // Loses nothing, since isHash has let only ASCII characters through.
    const QByteArray stored = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QCoro::Task<QString> PasswordHasher::hashInBackground(QString password) {
    const HashOutcome outcome = co_await QtConcurrent::run(hashOnWorker, password);
    // An empty error text is the sign of success, here and in verifyInBackground.
    if (!outcome.error.isEmpty()) {
        throw AppError(outcome.error);
    }
    co_return outcome.hash;
}

QCoro::Task<bool> PasswordHasher::verifyInBackground(QString storedHash, QString password) {
    // A text that is not a hash needs no worker (and must not start the library for nothing).
    if (!isHash(storedHash)) {
        co_return false;
    }
    const VerifyOutcome outcome = co_await QtConcurrent::run(verifyOnWorker, storedHash, password);
    if (!outcome.error.isEmpty()) {
        throw AppError(outcome.error);
    }
    co_return outcome.matches;
}

bool PasswordHasher::isHash(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\$argon2id?\$v=\d+\$m=\d+,t=\d+,p=\d+\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$)"));
    // The library's size counts the closing zero byte, so a text must be shorter than it to fit.
    // The form accepts argon2i as well as argon2id.
    return text.size() < crypto_pwhash_STRBYTES && form.match(text).hasMatch();
}

void PasswordHasher::useLowestCostForTests() {
    lowestCost = true;
}

bool PasswordHasher::usesLowestCost() {
    return lowestCost;
}
