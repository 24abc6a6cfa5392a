#include "core/security/memory_secure_store.h"
#include "core/security/token_events.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/shell/preferences.h"
#include "support/held_step.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QSignalSpy>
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

// A keychain whose writes land only when the test lets them go (a write held at a keychain may take
// 20 seconds); what it holds lives in memory. One told to refuse removals raises on each, as a
// locked keychain's removal does.
class HeldWriteSecureStore : public SecureStore {
public:
    explicit HeldWriteSecureStore(HeldStep* gate) : _gate(gate) {}

    QCoro::Task<std::optional<QString>> read(QString key) override { return held.read(key); }
    QCoro::Task<void> write(QString key, QString value) override {
        co_await _gate->run();
        co_await held.write(key, value);
    }
    QCoro::Task<void> remove(QString key) override {
        if (refusesRemoval) {
            throw AppError(QStringLiteral("Cannot update the keychain: the collection is locked"));
        }
        co_await held.remove(key);
    }

    MemorySecureStore held;
    bool refusesRemoval = false;

private:
    HeldStep* _gate;
};

// A keychain whose removals land, or are refused, only when the test lets them go; it counts the
// removals it was asked for. What it holds lives in memory.
class HeldRemovalSecureStore : public SecureStore {
public:
    explicit HeldRemovalSecureStore(HeldStep* gate) : _gate(gate) {}

    QCoro::Task<std::optional<QString>> read(QString key) override { return held.read(key); }
    QCoro::Task<void> write(QString key, QString value) override { return held.write(key, value); }
    QCoro::Task<void> remove(QString key) override {
        ++removals;
        co_await _gate->run();
        if (refusesRemoval) {
            throw AppError(QStringLiteral("Cannot update the keychain: the collection is locked"));
        }
        co_await held.remove(key);
    }

    MemorySecureStore held;
    bool refusesRemoval = false;
    int removals = 0;

private:
    HeldStep* _gate;
};

const QString signedInAccount = QStringLiteral("email:owner@shop.pk");
const QString tokenEntryKey = QStringLiteral("auth_token");

QCoro::Task<void> readToken(std::optional<QString>* answered, bool* done) {
    *answered = co_await TokenStore::getToken();
    *done = true;
}

QCoro::Task<void> runToEnd(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

bool signOutStillOwed() {
    return Preferences::instance().value(QString::fromLatin1(TokenStore::removalOwedKey), false).toBool();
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

    // A logout while a fresh token is still being written: the logout wins. Its removal waits for the
    // write and takes what the write put there; the removal stays owed until it is done, and after a
    // refused one it is owed still, and said. A sign-in after the logout keeps its own token.
    void aLogoutWhileTheTokenIsWrittenWins_data() {
        QTest::addColumn<bool>("refusesRemoval");
        QTest::addColumn<bool>("signsInAgain"); // another token stored after the logout, the write still held
        QTest::newRow("removed once the write is back") << false << false;
        QTest::newRow("the removal refused") << true << false;
        QTest::newRow("signed in again meanwhile") << false << true;
    }

    void aLogoutWhileTheTokenIsWrittenWins() {
        QFETCH(bool, refusesRemoval);
        QFETCH(bool, signsInAgain);
        auto held = std::make_unique<HeldWriteSecureStore>(keychainAnswer.get());
        HeldWriteSecureStore* store = held.get();
        SecureStore::setInstance(std::move(held));
        store->refusesRemoval = refusesRemoval;
        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::removalFailed);

        bool written = false;
        QCoro::Task<void> writing = runToEnd(TokenStore::setToken(QStringLiteral("fresh")), &written);
        QTRY_COMPARE(keychainAnswer->entered(), 1);
        TokenStore::setSessionAccount(std::nullopt);
        bool cleared = false;
        QCoro::Task<void> clearing = runToEnd(TokenStore::clear(), &cleared);
        bool signedIn = false;
        std::optional<QCoro::Task<void>> signingIn;
        if (signsInAgain) {
            TokenStore::setSessionAccount(signedInAccount);
            signingIn.emplace(runToEnd(TokenStore::setToken(QStringLiteral("next")), &signedIn));
        }
        QTest::qWait(50);
        QVERIFY(!written);
        QVERIFY(signOutStillOwed());
        QVERIFY(!store->held.contains(tokenEntryKey));

        // The write lands in the keychain, and returns.
        keychainAnswer->open();
        runTask(std::move(writing));
        runTask(std::move(clearing));
        QVERIFY(written && cleared);
        if (signingIn) {
            runTask(std::move(*signingIn));
            QVERIFY(signedIn);
        }

        const std::optional<QString> kept = runTask(store->held.read(tokenEntryKey));
        QCOMPARE(kept.has_value() && kept->contains(QLatin1String("fresh")), refusesRemoval);
        QCOMPARE(kept.has_value() && kept->contains(QLatin1String("next")), signsInAgain);
        QCOMPARE(signOutStillOwed(), refusesRemoval);
        QCOMPARE(refused.count(), refusesRemoval ? 1 : 0);
        // The next start answers the signed-out token to nobody.
        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(signedInAccount);
        QCOMPARE(runTask(TokenStore::getToken()),
                 signsInAgain ? std::optional<QString>(QStringLiteral("next")) : std::nullopt);
    }

    // A logout whose removal is still under way at the keychain: a read meanwhile answers nothing at
    // once and asks for no removal of its own. A removal refused after a sign-in that followed the
    // logout is not told: the new token takes the old one's place and settles what was owed.
    void aLogoutWhileItsRemovalIsUnderWay_data() {
        QTest::addColumn<bool>("refusesRemoval");
        QTest::addColumn<bool>("signsInAgain"); // another token stored while the removal is held
        QTest::newRow("removed") << false << false;
        QTest::newRow("the removal refused") << true << false;
        QTest::newRow("refused, signed in again meanwhile") << true << true;
    }

    void aLogoutWhileItsRemovalIsUnderWay() {
        QFETCH(bool, refusesRemoval);
        QFETCH(bool, signsInAgain);
        auto held = std::make_unique<HeldRemovalSecureStore>(keychainAnswer.get());
        HeldRemovalSecureStore* store = held.get();
        SecureStore::setInstance(std::move(held));
        store->refusesRemoval = refusesRemoval;
        runTask(TokenStore::setToken(QStringLiteral("fresh")));
        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::removalFailed);

        TokenStore::setSessionAccount(std::nullopt);
        bool cleared = false;
        QCoro::Task<void> clearing = runToEnd(TokenStore::clear(), &cleared);
        QTRY_COMPARE(keychainAnswer->entered(), 1);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        TokenStore::setSessionAccount(signedInAccount);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        bool signedIn = false;
        std::optional<QCoro::Task<void>> signingIn;
        if (signsInAgain) {
            signingIn.emplace(runToEnd(TokenStore::setToken(QStringLiteral("next")), &signedIn));
        }

        keychainAnswer->open();
        runTask(std::move(clearing));
        QVERIFY(cleared);
        if (signingIn) {
            runTask(std::move(*signingIn));
            QVERIFY(signedIn);
        }
        QCOMPARE(store->removals, 1);
        const bool owed = refusesRemoval && !signsInAgain;
        QCOMPARE(refused.count(), owed ? 1 : 0);
        QCOMPARE(signOutStillOwed(), owed);
        const std::optional<QString> answered =
            signsInAgain ? std::optional<QString>(QStringLiteral("next")) : std::nullopt;
        QCOMPARE(runTask(TokenStore::getToken()), answered);
        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(signedInAccount);
        QCOMPARE(runTask(TokenStore::getToken()), answered);
    }
};

QTEST_GUILESS_MAIN(TokenStoreSlowKeychainTest)
#include "token_store_slow_keychain_test.moc"
