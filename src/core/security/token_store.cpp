#include "core/security/token_store.h"

#include "core/security/secure_store.h"
#include "core/security/token_events.h"
#include "core/shell/app_error.h"
#include "core/shell/preferences.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {
std::optional<QString> cachedToken;

// QCoro moves from a non-const value handed to co_return, so the cache is always answered as a copy.
std::optional<QString> cachedCopy() {
    return cachedToken;
}
bool movedOnce = false;
// Grows with every token stored or forgotten: a read of the secure store that a store or a clear
// overtook must not put back what the store held before.
quint64 changes = 0;
// A sign-out could not remove the token from the secure store (or the old preference): until a
// removal succeeds or a new token is stored, nothing is read back from them, and each read of the
// token tries the removal again.
bool removalOwed = false;

QString storeKey() {
    return QString::fromLatin1(TokenStore::tokenKey);
}

// Earlier builds kept the token in the plain preferences and a password beside it. The token moves
// to the secure store once; the password is deleted unread.
std::optional<QString> moveLegacyToken() {
    Preferences& preferences = Preferences::instance();
    const QString legacy = preferences.string(storeKey());
    preferences.remove(QString::fromLatin1(TokenStore::legacyPasswordKey));
    if (legacy.isEmpty()) {
        return std::nullopt;
    }
    return legacy;
}

// Removes the token from the secure store and the old preference; answers why it could not, or
// nothing when both are gone (the debt of an earlier failure paid with them).
QCoro::Task<std::optional<QString>> removeStoredToken() {
    std::optional<QString> failure;
    try {
        co_await SecureStore::instance().remove(storeKey());
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    try {
        Preferences::instance().remove(storeKey());
    } catch (const std::exception& error) {
        failure = failure.value_or(AppError::messageOf(error));
    }
    if (!failure) {
        removalOwed = false;
    }
    co_return failure;
}
} // namespace

QCoro::Task<std::optional<QString>> TokenStore::getToken() {
    if (cachedToken.has_value()) {
        co_return cachedCopy();
    }
    if (removalOwed) {
        // What the store still holds was signed out: it is never answered.
        if (const std::optional<QString> failure = co_await removeStoredToken()) {
            qWarning().noquote() << "The signed-out token is still in the keychain: " + *failure;
        }
        co_return cachedCopy();
    }
    const quint64 changesBefore = changes;
    if (!movedOnce) {
        movedOnce = true;
        try {
            if (const std::optional<QString> legacy = moveLegacyToken()) {
                co_await SecureStore::instance().write(storeKey(), *legacy);
                Preferences::instance().remove(storeKey());
                if (changes == changesBefore) {
                    cachedToken = legacy;
                }
                co_return cachedCopy();
            }
        } catch (const std::exception& error) {
            // The secure read below decides; the move is tried again at the next start.
            qWarning().noquote() << "The token of an earlier build was not moved to the keychain: " +
                                        AppError::messageOf(error);
        }
    }
    std::optional<QString> read;
    try {
        read = co_await SecureStore::instance().read(storeKey());
    } catch (const std::exception&) {
        read.reset();
    }
    // A sign-in that stored its token, or a sign-out, while the store was read (a keychain may take
    // seconds to answer, or to fail) has the last word.
    if (changes != changesBefore) {
        co_return cachedCopy();
    }
    cachedToken = read;
    if (cachedToken.has_value() && isExpired(*cachedToken)) {
        co_await clear();
        co_return std::nullopt;
    }
    co_return cachedCopy();
}

QCoro::Task<void> TokenStore::setToken(QString token) {
    ++changes;
    cachedToken = token;
    TokenEvents::instance().noteStored();
    co_await SecureStore::instance().write(storeKey(), token);
    // The new token took the old one's place in the store.
    removalOwed = false;
}

QCoro::Task<void> TokenStore::clear() {
    ++changes;
    cachedToken.reset();
    // Owed until the removal is done: a read meanwhile answers nothing.
    removalOwed = true;
    TokenEvents::instance().noteCleared();
    if (const std::optional<QString> failure = co_await removeStoredToken()) {
        qWarning().noquote() << "The token was not removed from the keychain: " + *failure;
        TokenEvents::instance().noteRemovalFailed(*failure);
    }
}

bool TokenStore::isExpired(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return false;
    }
    QByteArray payload = parts.at(1).toLatin1();
    while (payload.size() % 4 != 0) {
        payload.append('=');
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    if (utf8.hasError()) {
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QVariant exp = document.object().value(QStringLiteral("exp")).toVariant();
    if (exp.typeId() != QMetaType::LongLong) {
        return false; // missing, text or a fraction
    }
    const qint64 expirySeconds = exp.toLongLong();
    constexpr qint64 marginSeconds = 10;
    if (expirySeconds > std::numeric_limits<qint64>::max() / 1000 ||
        expirySeconds < std::numeric_limits<qint64>::min() / 1000 + marginSeconds) {
        return false;
    }
    return QDateTime::currentMSecsSinceEpoch() > (expirySeconds - marginSeconds) * 1000;
}

void TokenStore::resetForTesting() {
    cachedToken.reset();
    movedOnce = false;
    removalOwed = false;
}
