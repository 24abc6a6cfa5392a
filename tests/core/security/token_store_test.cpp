#include "core/security/memory_secure_store.h"
#include "core/shell/preferences.h"
#include "core/security/token_events.h"
#include "core/security/token_store.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
QString tokenWithPayload(const QByteArray& payloadJson) {
    const auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256"})") + QLatin1Char('.') + part(payloadJson) + QStringLiteral(".c2ln");
}

QString tokenExpiringIn(qint64 seconds) {
    return tokenWithPayload(QByteArray("{\"exp\":") +
                            QByteArray::number(QDateTime::currentSecsSinceEpoch() + seconds) + "}");
}

const QString heldTokenKey = QStringLiteral("auth_token");
const QString ownerAccount = QStringLiteral("email:owner@shop.pk");
const QString cashierAccount = QStringLiteral("username:cashier");

// The token the account stores in one run, then the start of the next run, where the session of
// the given account asks for it.
void storeThenRestart(const QString& token, const QString& storedBy, const std::optional<QString>& askedBy) {
    TokenStore::setSessionAccount(storedBy);
    runTask(TokenStore::setToken(token));
    TokenStore::resetForTesting();
    TokenStore::setSessionAccount(askedBy);
}
} // namespace

class TokenStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Each case on a computer of its own: fresh preferences and secure store.
    void init() { env = std::make_unique<TestEnvironment>(); }

    void cleanup() { env.reset(); }

    void expiry_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expired");
        QTest::newRow("an hour left") << tokenExpiringIn(3600) << false;
        QTest::newRow("twenty seconds left") << tokenExpiringIn(20) << false;
        QTest::newRow("five seconds left") << tokenExpiringIn(5) << true;
        QTest::newRow("expired yesterday") << tokenExpiringIn(-86400) << true;
        QTest::newRow("no exp") << tokenWithPayload(R"({"sub":1})") << false;
        QTest::newRow("exp as text") << tokenWithPayload(R"({"exp":"1"})") << false;
        QTest::newRow("exp as a fraction") << tokenWithPayload(R"({"exp":1.5})") << false;
        QTest::newRow("exp out of range") << tokenWithPayload(R"({"exp":1e300})") << false;
        QTest::newRow("payload not an object") << tokenWithPayload("[1]") << false;
        QTest::newRow("payload not json") << tokenWithPayload("exp") << false;
        QTest::newRow("bad base64") << QStringLiteral("a.%%%.c") << false;
        QTest::newRow("two parts") << QStringLiteral("abc.def") << false;
        QTest::newRow("not a token") << QStringLiteral("opaque") << false;
    }

    void expiry() {
        QFETCH(QString, token);
        QFETCH(bool, expired);
        QCOMPARE(TokenStore::isExpired(token), expired);
    }

    void expiredStoredTokenIsClearedEverywhere() {
        storeThenRestart(tokenExpiringIn(5), ownerAccount, ownerAccount);
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!env->secureStore().contains(heldTokenKey));
        QVERIFY(!Preferences::instance().contains(heldTokenKey));
    }

    void validStoredTokenIsReadOnceAndCached() {
        const QString token = tokenExpiringIn(3600);
        storeThenRestart(token, ownerAccount, ownerAccount);
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(token));
        env->secureStore().setFailing(true);
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(token));
    }

    // A stored token is answered only to a session of the account it was stored for, after a
    // restart as within the run; a token stored before any session opened is the first session's.
    void aTokenIsAnsweredOnlyToItsAccount_data() {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<std::optional<QString>>("storedBy");
        QTest::addColumn<std::optional<QString>>("askedBy");
        QTest::addColumn<bool>("answered");
        QTest::newRow("same account, next run") << true << std::optional(ownerAccount) << std::optional(ownerAccount) << true;
        QTest::newRow("another account, next run") << true << std::optional(ownerAccount) << std::optional(cashierAccount) << false;
        QTest::newRow("nobody signed in, next run")
            << true << std::optional(ownerAccount) << std::optional<QString>() << false;
        QTest::newRow("another account, same run") << false << std::optional(ownerAccount) << std::optional(cashierAccount) << false;
        QTest::newRow("stored before a session, same run")
            << false << std::optional<QString>() << std::optional(cashierAccount) << true;
        QTest::newRow("stored before a session, next run")
            << true << std::optional<QString>() << std::optional(cashierAccount) << false;
    }

    void aTokenIsAnsweredOnlyToItsAccount() {
        QFETCH(bool, restart);
        QFETCH(std::optional<QString>, storedBy);
        QFETCH(std::optional<QString>, askedBy);
        QFETCH(bool, answered);
        const QString token = tokenExpiringIn(3600);
        TokenStore::setSessionAccount(storedBy);
        runTask(TokenStore::setToken(token));
        if (restart) {
            TokenStore::resetForTesting();
        }
        TokenStore::setSessionAccount(askedBy);
        QCOMPARE(runTask(TokenStore::getToken()), answered ? std::optional(token) : std::nullopt);
        // Asked again, from the cache or the store, the answer stays.
        QCOMPARE(runTask(TokenStore::getToken()), answered ? std::optional(token) : std::nullopt);
        if (!answered && storedBy.has_value()) {
            // Still the other account's: its own session gets it.
            TokenStore::setSessionAccount(storedBy);
            QCOMPARE(runTask(TokenStore::getToken()), std::optional(token));
        }
    }

    // Earlier builds kept a bare token, in the preferences or in the secure store; whose it was
    // cannot be told, so it is removed unread and nobody's session gets it.
    void aTokenOfAnEarlierBuildIsRemovedUnread_data() {
        QTest::addColumn<bool>("inPreferences");
        QTest::addColumn<QString>("token");
        QTest::newRow("preferences, valid") << true << tokenExpiringIn(3600);
        QTest::newRow("preferences, expired") << true << tokenExpiringIn(-60);
        QTest::newRow("secure store, valid") << false << tokenExpiringIn(3600);
        QTest::newRow("secure store, opaque") << false << QStringLiteral("opaque");
    }

    void aTokenOfAnEarlierBuildIsRemovedUnread() {
        QFETCH(bool, inPreferences);
        QFETCH(QString, token);
        if (inPreferences) {
            Preferences::instance().setValue(heldTokenKey, token);
            Preferences::instance().setValue(QStringLiteral("saved_password"), QStringLiteral("secret"));
        } else {
            runTask(env->secureStore().write(heldTokenKey, token));
        }
        TokenStore::setSessionAccount(ownerAccount);
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!Preferences::instance().contains(heldTokenKey));
        QVERIFY(!Preferences::instance().contains(QStringLiteral("saved_password")));
        QVERIFY(!env->secureStore().contains(heldTokenKey));
    }

    void emptyLegacyPreferenceStaysAndTheSecureStoreDecides() {
        const QString token = tokenExpiringIn(3600);
        storeThenRestart(token, ownerAccount, ownerAccount);
        Preferences::instance().setValue(heldTokenKey, QString());
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(token));
        QVERIFY(Preferences::instance().contains(heldTokenKey));
    }

    void setTokenIsAnsweredWithoutReadingTheStore() {
        runTask(TokenStore::setToken(QStringLiteral("fresh")));
        QVERIFY(env->secureStore().contains(heldTokenKey));
        env->secureStore().setFailing(true);
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("fresh")));
    }

    void brokenSecureStoreGivesNoTokenAndClearNeverRaises() {
        env->secureStore().setFailing(true);
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        runTask(TokenStore::clear());
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(TokenStore::setToken(QStringLiteral("x"))));
    }

    void clearForgetsTheCachedToken() {
        runTask(TokenStore::setToken(tokenExpiringIn(3600)));
        runTask(TokenStore::clear());
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
    }

    void aTokenTheStoreKeptAtSignOutIsNeverReadBack_data() {
        QTest::addColumn<bool>("restart");   // the removal is tried again at a start; else at a sign-in
        QTest::addColumn<bool>("storeBack"); // the store works again by then
        QTest::newRow("a sign-in, the store works again") << false << true;
        QTest::newRow("a sign-in, the store still fails") << false << false;
        QTest::newRow("a restart, the store works again") << true << true;
        QTest::newRow("a restart, the store still fails") << true << false;
    }

    // A sign-out whose removal the secure store refused: it is said, the signed-out token is never
    // answered again, in this run or after a restart, even to its own account, and a read asks the
    // store nothing, working or not. The next start or sign-in tries the removal once more; once it
    // is done, that is said too. A new sign-in works as ever.
    void aTokenTheStoreKeptAtSignOutIsNeverReadBack() {
        QFETCH(bool, restart);
        QFETCH(bool, storeBack);
        TokenStore::setSessionAccount(ownerAccount);
        runTask(TokenStore::setToken(tokenExpiringIn(3600)));
        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::removalFailed);
        QSignalSpy done(&TokenEvents::instance(), &TokenEvents::removalDone);
        env->secureStore().setFailing(true);
        runTask(TokenStore::clear());
        QCOMPARE(refused.count(), 1);
        env->secureStore().setFailing(false);
        for (int read = 0; read < 5; ++read) {
            QVERIFY(!runTask(TokenStore::getToken()).has_value());
        }
        QVERIFY(env->secureStore().contains(heldTokenKey));

        const auto nextTry = [restart] {
            if (restart) {
                TokenStore::resetForTesting();
                TokenStore::setSessionAccount(ownerAccount);
            }
            runTask(TokenStore::retryOwedRemoval());
        };
        env->secureStore().setFailing(!storeBack);
        nextTry();
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        env->secureStore().setFailing(false);
        QCOMPARE(env->secureStore().contains(heldTokenKey), !storeBack);
        QCOMPARE(done.count(), storeBack ? 1 : 0);
        nextTry();
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!env->secureStore().contains(heldTokenKey));
        QVERIFY(!Preferences::instance().contains(QString::fromLatin1(TokenStore::removalOwedKey)));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(done.count(), 1);
        runTask(TokenStore::setToken(QStringLiteral("fresh")));
        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(ownerAccount);
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("fresh")));
    }

    // The ownerAccount signs out on a store that reports the removal and keeps the token; at the next
    // start a cashierAccount signs in on this computer: no request of its goes out with the ownerAccount's token.
    void aTokenKeptPastItsSignOutNeverReachesAnotherAccount() {
        env->secureStore().setKeepingRemoved(true);
        const QString token = tokenExpiringIn(3600);
        TokenStore::setSessionAccount(ownerAccount);
        runTask(TokenStore::setToken(token));
        TokenStore::setSessionAccount(std::nullopt);
        runTask(TokenStore::clear());
        QVERIFY(env->secureStore().contains(heldTokenKey));

        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(cashierAccount);
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
    }

private:
    std::unique_ptr<TestEnvironment> env;
};

QTEST_GUILESS_MAIN(TokenStoreTest)
#include "token_store_test.moc"
