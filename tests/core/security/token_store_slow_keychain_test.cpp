#include "core/security/memory_secure_store.h"
#include "core/security/token_store.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QCoroTimer>
#include <QtTest>

namespace {
// A keychain whose answer to a read takes a moment to arrive (or its failure does), as one behind a
// session bus does; what it holds lives in memory.
class SlowSecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        std::optional<QString> found = co_await _held.read(key);
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return found;
    }
    QCoro::Task<void> write(QString key, QString value) override { return _held.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return _held.remove(key); }

private:
    MemorySecureStore _held;
};

QCoro::Task<void> readToken(std::optional<QString>* answered, bool* done) {
    *answered = co_await TokenStore::getToken();
    *done = true;
}
} // namespace

// The token store over a keychain that is slow to answer: a sign-in that stores its token, or a
// sign-out, while the keychain is still being read has the last word; the read does not put back
// what the keychain held before.
class TokenStoreSlowKeychainTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        SecureStore::setInstance(std::make_unique<SlowSecureStore>());
        TokenStore::resetForTesting();
    }

    void aChangeWhileTheKeychainIsReadWins_data() {
        QTest::addColumn<bool>("heldBefore"); // the keychain holds a token from the last run
        QTest::addColumn<bool>("signsIn");    // a token stored during the read; else a sign-out
        QTest::newRow("signed in while nothing is held") << false << true;
        QTest::newRow("signed in while an older token is held") << true << true;
        QTest::newRow("signed out while a token is held") << true << false;
    }

    void aChangeWhileTheKeychainIsReadWins() {
        QFETCH(bool, heldBefore);
        QFETCH(bool, signsIn);
        if (heldBefore) {
            runTask(SecureStore::instance().write(QStringLiteral("auth_token"), QStringLiteral("last-run")));
        }
        std::optional<QString> answered;
        bool done = false;
        QCoro::Task<void> reading = readToken(&answered, &done);
        if (signsIn) {
            runTask(TokenStore::setToken(QStringLiteral("fresh")));
        } else {
            runTask(TokenStore::clear());
        }
        QVERIFY(!done);
        runTask(std::move(reading));
        const std::optional<QString> expected =
            signsIn ? std::optional<QString>(QStringLiteral("fresh")) : std::nullopt;
        QCOMPARE(answered, expected);
        QCOMPARE(runTask(TokenStore::getToken()), expected);
        TokenStore::resetForTesting();
        QCOMPARE(runTask(TokenStore::getToken()), expected);
    }
};

QTEST_GUILESS_MAIN(TokenStoreSlowKeychainTest)
#include "token_store_slow_keychain_test.moc"
