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

std::optional<QString> stored(MemorySecureStore& store) {
    return runTask(store.read(QStringLiteral("auth_token")));
}
} // namespace

class TokenStoreTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        TokenStore::resetForTesting();
        env.secureStore().setFailing(false);
        runTask(env.secureStore().remove(QStringLiteral("auth_token")));
        Preferences::instance().remove(QStringLiteral("auth_token"));
        Preferences::instance().remove(QStringLiteral("saved_password"));
    }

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
        runTask(env.secureStore().write(QStringLiteral("auth_token"), tokenExpiringIn(5)));
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!stored(env.secureStore()).has_value());
        QVERIFY(!Preferences::instance().contains(QStringLiteral("auth_token")));
    }

    void validStoredTokenIsReadOnceAndCached() {
        const QString token = tokenExpiringIn(3600);
        runTask(env.secureStore().write(QStringLiteral("auth_token"), token));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(token));
        env.secureStore().setFailing(true);
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(token));
    }

    void legacyPreferenceIsMovedOnce() {
        const QString expired = tokenExpiringIn(-60);
        Preferences::instance().setValue(QStringLiteral("auth_token"), expired);
        Preferences::instance().setValue(QStringLiteral("saved_password"), QStringLiteral("secret"));

        // The moved token is answered as it is, even expired.
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(expired));
        QCOMPARE(stored(env.secureStore()), std::optional<QString>(expired));
        QVERIFY(!Preferences::instance().contains(QStringLiteral("auth_token")));
        QVERIFY(!Preferences::instance().contains(QStringLiteral("saved_password")));

        // At the next start it comes from the secure store and is tested.
        TokenStore::resetForTesting();
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!stored(env.secureStore()).has_value());
    }

    void emptyLegacyPreferenceStaysAndTheSecureStoreDecides() {
        Preferences::instance().setValue(QStringLiteral("auth_token"), QString());
        const QString token = tokenExpiringIn(3600);
        runTask(env.secureStore().write(QStringLiteral("auth_token"), token));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(token));
        QVERIFY(Preferences::instance().contains(QStringLiteral("auth_token")));
    }

    void setTokenIsAnsweredWithoutReadingTheStore() {
        runTask(TokenStore::setToken(QStringLiteral("fresh")));
        QCOMPARE(stored(env.secureStore()), std::optional<QString>(QStringLiteral("fresh")));
        env.secureStore().setFailing(true);
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("fresh")));
    }

    void brokenSecureStoreGivesNoTokenAndClearNeverRaises() {
        env.secureStore().setFailing(true);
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
        QTest::addColumn<bool>("storeBack"); // the store works again at the next read
        QTest::newRow("the store works again") << true;
        QTest::newRow("the store still fails") << false;
    }

    // A sign-out whose removal the secure store refused: it is said, the signed-out token is never
    // answered again, and each read tries the removal once more; a new sign-in works as ever.
    void aTokenTheStoreKeptAtSignOutIsNeverReadBack() {
        QFETCH(bool, storeBack);
        const QString key = QStringLiteral("auth_token");
        runTask(TokenStore::setToken(tokenExpiringIn(3600)));
        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::removalFailed);
        env.secureStore().setFailing(true);
        runTask(TokenStore::clear());
        QCOMPARE(refused.count(), 1);
        env.secureStore().setFailing(!storeBack);
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        env.secureStore().setFailing(false);
        QCOMPARE(env.secureStore().contains(key), !storeBack);
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!env.secureStore().contains(key));
        QCOMPARE(refused.count(), 1);
        runTask(TokenStore::setToken(QStringLiteral("fresh")));
        TokenStore::resetForTesting();
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("fresh")));
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(TokenStoreTest)
#include "token_store_test.moc"
