#include "core/security/memory_secure_store.h"
#include "core/security/token_store.h"
#include "support/held_step.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
// A keychain whose answer to a read is held until the test lets it go, as one behind a session bus
// may take seconds; what it holds lives in memory. Once let go, later reads answer at once.
class HeldReadSecureStore : public SecureStore {
public:
    explicit HeldReadSecureStore(HeldStep* gate) : _gate(gate) {}

    QCoro::Task<std::optional<QString>> read(QString key) override {
        std::optional<QString> found = co_await _held.read(key);
        co_await _gate->run();
        co_return found;
    }
    QCoro::Task<void> write(QString key, QString value) override { return _held.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return _held.remove(key); }

private:
    HeldStep* _gate;
    MemorySecureStore _held;
};

const QString signedInAccount = QStringLiteral("email:owner@shop.pk");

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
    std::unique_ptr<HeldStep> keychainAnswer;

private slots:
    void init() {
        keychainAnswer = std::make_unique<HeldStep>();
        SecureStore::setInstance(std::make_unique<HeldReadSecureStore>(keychainAnswer.get()));
        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(signedInAccount);
    }

    void cleanup() {
        // Nothing stays suspended past the case.
        keychainAnswer->open();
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
            // Stored by the last run, which ended signed in.
            runTask(TokenStore::setToken(QStringLiteral("last-run")));
            TokenStore::resetForTesting();
            TokenStore::setSessionAccount(signedInAccount);
        }
        std::optional<QString> answered;
        bool done = false;
        QCoro::Task<void> reading = readToken(&answered, &done);
        // The read is at the keychain, and stays there until it is let go.
        QTRY_COMPARE(keychainAnswer->entered(), 1);
        if (signsIn) {
            runTask(TokenStore::setToken(QStringLiteral("fresh")));
        } else {
            runTask(TokenStore::clear());
        }
        QVERIFY(!done);
        keychainAnswer->open();
        runTask(std::move(reading));
        const std::optional<QString> expected =
            signsIn ? std::optional<QString>(QStringLiteral("fresh")) : std::nullopt;
        QCOMPARE(answered, expected);
        QCOMPARE(runTask(TokenStore::getToken()), expected);
        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(signedInAccount);
        QCOMPARE(runTask(TokenStore::getToken()), expected);
    }
};

QTEST_GUILESS_MAIN(TokenStoreSlowKeychainTest)
#include "token_store_slow_keychain_test.moc"
