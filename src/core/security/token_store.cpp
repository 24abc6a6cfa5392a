#include "core/security/token_store.h"

#include "core/security/secure_store.h"
#include "core/security/token_events.h"
#include "core/shell/app_error.h"
#include "core/shell/preferences.h"
#include "core/shell/turn_queue.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {
// A token and the account it was issued to, as the secure store keeps them.
struct HeldToken {
    QString token;
    std::optional<QString> account;
};

std::optional<HeldToken> cachedToken;
// The account whose session is open in this process.
std::optional<QString> sessionAccount;
bool legacyDropped = false;
// Whether a removal was owed when this process first looked: an earlier run's token may then still
// be in the secure store.
std::optional<bool> owedByEarlierRun;
// Grows with every token stored or forgotten: a read of the secure store that a store or a clear
// overtook must not put back what the store held before.
quint64 changes = 0;
// The change that stored the last token, and the last change whose token the secure store turned
// down (a locked keychain): when they are one, that token lives in this process only, and nothing
// of its session went to the store.
std::optional<quint64> lastStored;
std::optional<quint64> lastRefused;
// The user has been told, in this run, that a token is kept in memory only (the keychain refused it,
// or has no keyring).
bool toldKeptInMemory = false;

// Writes and removals reach the secure store one at a time, in the order they were asked for: a
// sign-out while a token is being written (a keychain may take seconds) removes what that write put
// there once it is back. Whether a removal is owed is settled by the last change asked for alone.
TurnQueue& storeTurns() {
    static TurnQueue turns;
    return turns;
}

QString storeKey() {
    return QString::fromLatin1(TokenStore::tokenKey);
}

QString owedKey() {
    return QString::fromLatin1(TokenStore::removalOwedKey);
}

QString failureToldKey() {
    return QString::fromLatin1(TokenStore::removalFailureToldKey);
}

// The cached token when it is the open session's account's. QCoro moves from a non-const value
// handed to co_return, so the answer is always a copy.
std::optional<QString> answerForSession() {
    if (!cachedToken.has_value() || cachedToken->account != sessionAccount) {
        return std::nullopt;
    }
    return cachedToken->token;
}

QString encode(const HeldToken& held) {
    QJsonObject entry{{QStringLiteral("token"), held.token}};
    if (held.account.has_value()) {
        entry.insert(QStringLiteral("account"), *held.account);
    }
    return QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

// What the secure store holds; a bare token (kept so by an earlier build) or an entry without its
// account is a token whose account cannot be told.
HeldToken decode(const QString& stored) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return HeldToken{stored, std::nullopt};
    }
    const QJsonObject entry = document.object();
    const QJsonValue account = entry.value(QStringLiteral("account"));
    HeldToken held{entry.value(QStringLiteral("token")).toString(), std::nullopt};
    if (account.isString() && !account.toString().isEmpty()) {
        held.account = account.toString();
    }
    return held;
}

// A sign-out whose removal the secure store has not confirmed: until it has, nothing is read back
// from the store. Kept in the preferences, so that a restart does not read the token either.
bool removalOwed() {
    return Preferences::instance().value(owedKey(), false).toBool();
}

// Looked at before this run owes a removal of its own.
bool earlierRunOwes() {
    if (!owedByEarlierRun.has_value()) {
        owedByEarlierRun = removalOwed();
    }
    return *owedByEarlierRun;
}

void setRemovalOwed(bool owed) {
    if (owed) {
        Preferences::instance().setValue(owedKey(), true);
    } else {
        Preferences::instance().remove(owedKey());
    }
}

// The signed-out token is gone from the secure store (or a new token took its place there). Whoever
// was told that its removal failed, in this run or an earlier one, is told that it is done.
void settleRemoval() {
    setRemovalOwed(false);
    Preferences& preferences = Preferences::instance();
    if (preferences.value(failureToldKey(), false).toBool()) {
        preferences.remove(failureToldKey());
        qInfo().noquote() << "The signed-out token that could not be removed earlier is gone from the keychain";
        TokenEvents::instance().noteRemovalDone();
    }
}

void tellRemovalFailed(const QString& cause) {
    Preferences::instance().setValue(failureToldKey(), true);
    TokenEvents::instance().noteRemovalFailed(cause);
}

// Earlier builds kept the token in the plain preferences and a password beside it. Whose token it
// was cannot be told: both are deleted unread.
void dropLegacyPreferences() {
    Preferences& preferences = Preferences::instance();
    preferences.remove(QString::fromLatin1(TokenStore::legacyPasswordKey));
    if (!preferences.string(storeKey()).isEmpty()) {
        preferences.remove(storeKey());
    }
}

// Why a removal is not done; a quiet one is told to nobody but the log.
struct RemovalFailure {
    QString cause;
    bool quiet = false;
};

// Removes the token from the secure store and the old preference; answers why it could not, or
// nothing when both are gone. The debt of a sign-out is paid with them unless a token was stored or
// forgotten since `asked` (that change settles it). A store that no keychain answered during this run
// holds nothing of this run: the removal is done, unless an earlier run left it owed, and then it
// stays owed without a word. So does one the store did not ask, as it did not answer in this run.
QCoro::Task<std::optional<RemovalFailure>> removeStoredToken(quint64 asked) {
    const TurnQueue::Turn turn = co_await storeTurns().take();
    std::optional<RemovalFailure> failure;
    try {
        co_await SecureStore::instance().remove(storeKey());
    } catch (const StoreNotReached& error) {
        if (earlierRunOwes()) {
            failure = RemovalFailure{error.message(), true};
        }
    } catch (const StoreUnanswered& error) {
        // Not asked: it stays owed, and nothing of this run is said to be there.
        failure = RemovalFailure{error.message(), true};
    } catch (const std::exception& error) {
        failure = RemovalFailure{AppError::messageOf(error)};
    }
    try {
        Preferences::instance().remove(storeKey());
    } catch (const std::exception& error) {
        failure = failure.value_or(RemovalFailure{AppError::messageOf(error)});
    }
    if (!failure && changes == asked) {
        settleRemoval();
    }
    co_return failure;
}
} // namespace

QCoro::Task<std::optional<QString>> TokenStore::getToken() {
    if (cachedToken.has_value()) {
        co_return answerForSession();
    }
    earlierRunOwes();
    if (removalOwed()) {
        // What the store still holds was signed out: it is never answered, and a read asks nothing of
        // the store (its removal is tried at a start, a sign-in and a sign-out, not at every read: a
        // locked keychain would ask for its unlock each time).
        co_return answerForSession();
    }
    const quint64 changesBefore = changes;
    if (!legacyDropped) {
        legacyDropped = true;
        dropLegacyPreferences();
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
        co_return answerForSession();
    }
    if (!read.has_value()) {
        co_return std::nullopt;
    }
    const HeldToken held = decode(*read);
    if (!held.account.has_value()) {
        qInfo().noquote() << "The stored token names no account → removed unread";
        co_await clear();
        co_return std::nullopt;
    }
    if (isExpired(held.token)) {
        co_await clear();
        co_return std::nullopt;
    }
    cachedToken = held;
    co_return answerForSession();
}

QCoro::Task<void> TokenStore::retryOwedRemoval() {
    earlierRunOwes();
    // A removal or a write under way settles what is owed by itself.
    if (!removalOwed() || storeTurns().busy()) {
        co_return;
    }
    if (const std::optional<RemovalFailure> failure = co_await removeStoredToken(changes)) {
        // Said when the removal first failed; it stays owed.
        qWarning().noquote() << "The signed-out token may still be in the keychain: " + failure->cause;
    }
}

QCoro::Task<void> TokenStore::setToken(QString token) {
    earlierRunOwes();
    const quint64 change = ++changes;
    cachedToken = HeldToken{token, sessionAccount};
    lastStored = change;
    const QString entry = encode(*cachedToken);
    TokenEvents::instance().noteStored();
    const TurnQueue::Turn turn = co_await storeTurns().take();
    try {
        co_await SecureStore::instance().write(storeKey(), entry);
    } catch (const StoreRefused& refusal) {
        // A locked keychain whose unlock was not given: the session goes on with its token in memory
        // for this run. What the store held stays there, so a removal owed stays owed.
        qWarning().noquote() << "The token is kept in memory for this run only: " + refusal.message();
        lastRefused = change;
        if (!toldKeptInMemory) {
            toldKeptInMemory = true;
            TokenEvents::instance().noteKeptInMemory();
        }
        co_return;
    }
    if (!toldKeptInMemory && SecureStore::instance().keptInMemoryOnly(storeKey())) {
        // No keyring to keep it in, or a keychain that did not answer: the session goes on with its
        // token in memory for this run.
        if (SecureStore::instance().noKeyringThisRun()) {
            toldKeptInMemory = true;
            TokenEvents::instance().noteKeptWithoutKeyring();
        } else if (SecureStore::instance().unansweredThisRun()) {
            toldKeptInMemory = true;
            TokenEvents::instance().noteKeptWithoutAnswer();
        }
    }
    // The new token took the old one's place in the store, unless a sign-out, or another token, was
    // asked for meanwhile: that one comes after this write and settles what is owed. A token the
    // store kept in memory only replaced nothing there: the signed-out one may still be in it.
    if (changes == change && !SecureStore::instance().keptInMemoryOnly(storeKey())) {
        settleRemoval();
    }
}

QCoro::Task<void> TokenStore::clear() {
    earlierRunOwes();
    const quint64 change = ++changes;
    cachedToken.reset();
    // Owed until the removal is confirmed: a read meanwhile, in this run or a later one, answers
    // nothing.
    setRemovalOwed(true);
    TokenEvents::instance().noteCleared();
    const std::optional<RemovalFailure> failure = co_await removeStoredToken(change);
    if (!failure) {
        co_return;
    }
    qWarning().noquote() << "The token was not removed from the keychain: " + failure->cause;
    // A token stored, or forgotten, since settles what is owed: this removal is not told.
    if (changes != change) {
        co_return;
    }
    if (lastStored.has_value() && lastStored == lastRefused) {
        // The keychain turned this session's token down: nothing of it is there, and nothing is said.
        // What it held before (an earlier sign-out's token, told then, or the token of a run closed
        // while signed in) cannot be told while it stays locked: the removal stays owed.
        co_return;
    }
    if (!failure->quiet) {
        tellRemovalFailed(failure->cause);
    }
}

void TokenStore::setSessionAccount(std::optional<QString> account) {
    sessionAccount = std::move(account);
    if (cachedToken.has_value() && !cachedToken->account.has_value()) {
        cachedToken->account = sessionAccount;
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
    sessionAccount.reset();
    legacyDropped = false;
    owedByEarlierRun.reset();
    lastStored.reset();
    lastRefused.reset();
    toldKeptInMemory = false;
}
