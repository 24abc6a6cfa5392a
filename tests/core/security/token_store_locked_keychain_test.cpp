#include "core/security/token_events.h"
#include "core/security/token_store.h"
#include "core/shell/preferences.h"
#include "support/fake_keychain.h"
#include "support/row_tasks.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr std::chrono::milliseconds keychainLimit{1000};

const QString entryKey = QStringLiteral("auth_token");
const QString owner = QStringLiteral("email:owner@shop.pk");
const QString cashier = QStringLiteral("username:cashier");

using Answer = KeychainLockRecord::Answer;
} // namespace

// The token store over a keychain whose login collection is locked, as on a till whose desktop does
// not unlock it at log-in: its unlock is asked for at most once per start, whatever the reads,
// syncs and sign-ins; a sign-in it turns down goes on with the token in memory; an owed removal is
// tried at a start, a sign-in and a sign-out, and its end is told to whoever was told it failed.
class TokenStoreLockedKeychainTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    ScriptedKeychain keychain;
    std::shared_ptr<KeychainLockRecord> lock;
    RowTasks tasks;

    // A start of the program: a new process over the same keychain, which tries an owed removal
    // while its splash is shown.
    void start() {
        keychain.install(keychainLimit);
        TokenStore::resetForTesting();
        QVERIFY(awaitTheStep(tasks, TokenStore::retryOwedRemoval(), *lock, keychainLimit));
    }

    // A sign-in on the server: an owed removal is tried, then the server's token is stored.
    void signIn(const QString& account, const QString& token) {
        TokenStore::setSessionAccount(account);
        tasks.run(TokenStore::retryOwedRemoval());
        tasks.run(TokenStore::setToken(token));
    }

    void signOut() {
        TokenStore::setSessionAccount(std::nullopt);
        tasks.run(TokenStore::clear());
    }

    // What the syncs, the dashboards and the PIN lock ask for, many times over.
    void readMany(const std::optional<QString>& expected) {
        for (int read = 0; read < 25; ++read) {
            QCOMPARE(tasks.run(TokenStore::getToken()), expected);
        }
    }

    bool keychainHolds(const QString& token) const {
        return keychain.entries.value(entryKey).contains(token);
    }

private slots:
    void init() {
        keychain = ScriptedKeychain::overOpenCollection();
        lock = keychain.lock;
        Preferences::instance().remove(QString::fromLatin1(TokenStore::removalOwedKey));
        Preferences::instance().remove(QString::fromLatin1(TokenStore::removalFailureToldKey));
        start();
    }

    // A row that failed while a step of it waited at a prompt: the prompt is turned down and the step
    // ends before the next row starts afresh (its store's turns are the process's).
    void cleanup() {
        QVERIFY(tasks.endAll([this] { lock->answerOpenPrompt(Answer::TurnsDown); }));
    }

    // The owner signs out with the keyring locked and its prompt is not answered with the password;
    // a cashier then signs in, syncs and opens the dashboard for the rest of the run, and signs in
    // once more. One prompt in the run, waited for until it is answered however long that takes (the
    // sign-out waits meanwhile), and gone from the screen then; no job is started on the locked keyring (it would prompt by itself); the cashier stays signed in
    // with the token in memory, told once; the owner's removal stays owed.
    void aLockedKeyringAsksOncePerRun_data() {
        addUnansweredPromptRows();
    }

    void aLockedKeyringAsksOncePerRun() {
        QFETCH(Answer, answer);
        signIn(owner, QStringLiteral("owner-token"));
        QVERIFY(keychainHolds(QStringLiteral("owner-token")));

        lock->locked = true;
        lock->answer = answer;
        QSignalSpy failed(&TokenEvents::instance(), &TokenEvents::removalFailed);
        QSignalSpy kept(&TokenEvents::instance(), &TokenEvents::keptInMemory);
        TokenStore::setSessionAccount(std::nullopt);
        QVERIFY(awaitTheStep(tasks, TokenStore::clear(), *lock, keychainLimit));
        QCOMPARE(failed.count(), 1);
        QVERIFY(tokenRemovalOwed());
        QCOMPARE(lock->promptsShown, 1);
        QCOMPARE(lock->promptsOnScreen, 0);

        readMany(std::nullopt);
        signIn(cashier, QStringLiteral("cashier-token"));
        readMany(QStringLiteral("cashier-token"));
        signIn(cashier, QStringLiteral("cashier-token-2"));
        readMany(QStringLiteral("cashier-token-2"));

        QCOMPARE(kept.count(), 1);
        QCOMPARE(failed.count(), 1);
        QVERIFY(tokenRemovalOwed());
        QVERIFY(keychainHolds(QStringLiteral("owner-token")));
        QCOMPARE(lock->unlocksAsked, 1);
        QCOMPARE(lock->promptsShown, 1);
        QCOMPARE(keychain.startedWhileLocked, 0);
    }

    // A sign-in turned down by the locked keyring: the session goes on with its token in memory, and
    // its sign-out says nothing, since nothing of this session went to the keyring. What the keyring
    // held before this session cannot be told while it stays locked (an earlier run's token, left by
    // a run closed while signed in, or a removal owed from before, told once only): the removal stays
    // owed, and the next start with the keyring open does it, telling only whoever was told it failed.
    void aSessionTheKeychainTurnedDownSignsOutWithoutAWord_data() {
        QTest::addColumn<bool>("owedBefore");    // an earlier sign-out's removal is owed
        QTest::addColumn<bool>("leftSignedIn");  // an earlier run was closed while signed in
        QTest::newRow("nothing before") << false << false;
        QTest::newRow("a removal owed from before") << true << false;
        QTest::newRow("a run closed while signed in before") << false << true;
    }

    void aSessionTheKeychainTurnedDownSignsOutWithoutAWord() {
        QFETCH(bool, owedBefore);
        QFETCH(bool, leftSignedIn);
        QSignalSpy failed(&TokenEvents::instance(), &TokenEvents::removalFailed);
        QSignalSpy done(&TokenEvents::instance(), &TokenEvents::removalDone);
        if (owedBefore || leftSignedIn) {
            signIn(owner, QStringLiteral("owner-token"));
            lock->locked = true;
        }
        if (owedBefore) {
            signOut();
            QCOMPARE(failed.count(), 1);
        }
        if (owedBefore || leftSignedIn) {
            start();
        }
        if (leftSignedIn) {
            // The remembered session looks for its token: the keyring is asked to unlock, and is not.
            TokenStore::setSessionAccount(owner);
            QCOMPARE(tasks.run(TokenStore::getToken()), std::nullopt);
        }
        lock->locked = true;
        QSignalSpy kept(&TokenEvents::instance(), &TokenEvents::keptInMemory);
        signIn(cashier, QStringLiteral("cashier-token"));
        QCOMPARE(kept.count(), 1);
        QCOMPARE(tasks.run(TokenStore::getToken()), std::optional<QString>(QStringLiteral("cashier-token")));
        QCOMPARE(tokenRemovalOwed(), owedBefore);
        signOut();
        QCOMPARE(tasks.run(TokenStore::getToken()), std::nullopt);
        QCOMPARE(failed.count(), owedBefore ? 1 : 0);
        QVERIFY(tokenRemovalOwed());
        QCOMPARE(lock->promptsShown, owedBefore ? 2 : 1);
        QVERIFY(!keychainHolds(QStringLiteral("cashier-token")));
        QCOMPARE(keychainHolds(QStringLiteral("owner-token")), owedBefore || leftSignedIn);

        lock->locked = false;
        start();
        QVERIFY(keychain.entries.isEmpty());
        QVERIFY(!tokenRemovalOwed());
        QCOMPARE(done.count(), owedBefore ? 1 : 0);
        QCOMPARE(failed.count(), owedBefore ? 1 : 0);
    }

    // The owner's removal left owed, then the next start: the keyring unlocked between the starts, its
    // password typed at the prompt of that start, or still locked at that start and the next. The
    // start does the removal when it can, and tells whoever was told that it failed; nobody else is
    // told. While the keyring stays locked, each start asks once, whatever is read after it.
    void aLaterStartDoesTheOwedRemoval_data() {
        QTest::addColumn<bool>("told");          // the failure was told (else it was owed silently)
        QTest::addColumn<bool>("lockedAtStart"); // the keyring at the next start
        QTest::addColumn<Answer>("answer");      // to that start's prompt
        QTest::addColumn<bool>("removed");
        QTest::newRow("unlocked between the starts, told") << true << false << Answer::TurnsDown << true;
        QTest::newRow("unlocked between the starts, nobody told")
            << false << false << Answer::TurnsDown << true;
        QTest::newRow("its password typed at the start, told") << true << true << Answer::Unlocks << true;
        QTest::newRow("still locked, its prompt turned down") << true << true << Answer::TurnsDown << false;
        QTest::newRow("still locked, its prompt answered only much later")
            << true << true << Answer::Later << false;
    }

    void aLaterStartDoesTheOwedRemoval() {
        QFETCH(bool, told);
        QFETCH(bool, lockedAtStart);
        QFETCH(Answer, answer);
        QFETCH(bool, removed);
        signIn(owner, QStringLiteral("owner-token"));
        if (told) {
            lock->locked = true;
            signOut();
        } else {
            // The program ended during the owner's sign-out, before the removal was tried.
            Preferences::instance().setValue(QString::fromLatin1(TokenStore::removalOwedKey), true);
        }
        QVERIFY(tokenRemovalOwed());

        QSignalSpy done(&TokenEvents::instance(), &TokenEvents::removalDone);
        QSignalSpy failed(&TokenEvents::instance(), &TokenEvents::removalFailed);
        for (int run = 0; run < 2; ++run) { // this start and the next
            lock->locked = lockedAtStart;
            lock->answer = answer;
            lock->promptsShown = 0;
            start();
            TokenStore::setSessionAccount(owner);
            readMany(std::nullopt);
            // A locked keyring is asked once at each start: for the removal, or, once none is owed,
            // for the first read of the stored token.
            QCOMPARE(lock->promptsShown, lockedAtStart ? 1 : 0);
            QCOMPARE(lock->promptsOnScreen, 0);
            QCOMPARE(keychainHolds(QStringLiteral("owner-token")), !removed);
            QCOMPARE(tokenRemovalOwed(), !removed);
            QCOMPARE(done.count(), removed && told ? 1 : 0);
        }
        QCOMPARE(failed.count(), 0);
        QCOMPARE(keychain.startedWhileLocked, 0);

        // Once the keyring is open at a start, the removal is done and said, once.
        if (!removed) {
            lock->locked = false;
            start();
            QVERIFY(!keychainHolds(QStringLiteral("owner-token")));
            QVERIFY(!tokenRemovalOwed());
            QCOMPARE(done.count(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TokenStoreLockedKeychainTest)
#include "token_store_locked_keychain_test.moc"
