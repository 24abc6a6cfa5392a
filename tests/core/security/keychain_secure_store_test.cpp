#include "core/shell/app_error.h"
#include "core/security/keychain_secure_store.h"
#include "core/security/memory_secure_store.h"
#include "core/shell/preferences.h"
#include "core/security/token_events.h"
#include "core/security/token_store.h"
#include "support/fake_keychain.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {
using Operation = KeychainJob::Operation;
using Outcome = KeychainJob::Outcome;

constexpr std::chrono::milliseconds shortLimit{1000};

const QString keychainTokenKey = QStringLiteral("auth_token");
const QString tokenOwner = QStringLiteral("email:owner@shop.pk");
const QString tokenCashier = QStringLiteral("username:cashier");

bool removalStillOwed() {
    return Preferences::instance().value(QString::fromLatin1(TokenStore::removalOwedKey), false).toBool();
}

// Every file under the folder whose bytes hold the secret, as it is or in base64.
QStringList filesHolding(const QString& folder, const QString& secret) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (bytes.contains(secret.toUtf8()) || bytes.contains(secret.toUtf8().toBase64())) {
                found.append(path);
            }
        }
    }
    return found;
}
} // namespace

Q_DECLARE_METATYPE(QList<Outcome>)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Operation)

class KeychainSecureStoreTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    ScriptedKeychain keychain;

    KeychainSecureStore* useScriptedKeychain() { return keychain.install(shortLimit); }

    // A start after a logout whose removal stayed owed, with a keychain that does what it is asked:
    // the removal is paid, and the token's own account gets nothing of it.
    void startWhereTheKeychainDoesWhatItIsAsked() {
        keychain.script.clear();
        keychain.always.reset();
        keychain.keepsRemoved = false;
        keychain.locked = false;
        useScriptedKeychain();
        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(tokenOwner);
        runTask(TokenStore::retryOwedRemoval());
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        QVERIFY(!keychain.entries.contains(keychainTokenKey));
        QVERIFY(!removalStillOwed());
    }

private slots:
    void init() {
        keychain = ScriptedKeychain();
        TokenStore::resetForTesting();
        Preferences::instance().remove(QString::fromLatin1(TokenStore::removalOwedKey));
        Preferences::instance().remove(QString::fromLatin1(TokenStore::removalFailureToldKey));
    }

    void writeOutcomes_data() {
        QTest::addColumn<QList<Outcome>>("script");
        QTest::addColumn<bool>("inKeychain");
        QTest::addColumn<bool>("readBack"); // the secret is answered for the rest of the run
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("logged");
        QTest::newRow("taken") << QList<Outcome>{} << true << true << 1 << QString();
        QTest::newRow("other error, then taken")
            << QList<Outcome>{Outcome::OtherError} << true << true << 2 << QStringLiteral("trying once more");
        QTest::newRow("other error twice: kept in memory")
            << QList<Outcome>{Outcome::OtherError, Outcome::OtherError} << false << true << 2
            << QStringLiteral("kept in memory for this run only");
        QTest::newRow("no keychain: kept in memory") << QList<Outcome>{Outcome::NoKeychain} << false << true
                                                     << 1 << QStringLiteral("No system keychain");
        QTest::newRow("no answer: kept in memory")
            << QList<Outcome>{Outcome::TimedOut} << false << true << 1 << QStringLiteral("no answer within");
        QTest::newRow("refused: raised") << QList<Outcome>{Outcome::Refused} << false << false << 1
                                         << QStringLiteral("Keychain write refused");
    }

    void writeOutcomes() {
        QFETCH(QList<Outcome>, script);
        QFETCH(bool, inKeychain);
        QFETCH(bool, readBack);
        QFETCH(int, attempts);
        QFETCH(QString, logged);
        KeychainSecureStore* store = useScriptedKeychain();
        keychain.script = script;
        LogCapture log;
        try {
            runTask(store->write(QStringLiteral("secret"), QStringLiteral("s3cr3t")));
            QVERIFY(readBack);
        } catch (const AppError& error) {
            QVERIFY2(!readBack, qPrintable(error.message()));
            QVERIFY(error.message().startsWith(QLatin1String("Cannot write the keychain")));
        }
        QCOMPARE(keychain.asked.size(), attempts);
        QCOMPARE(keychain.entries.contains(QStringLiteral("secret")), inKeychain);
        if (!logged.isEmpty()) {
            QVERIFY2(log.mentions(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
        }
        QVERIFY(!log.mentions(QStringLiteral("s3cr3t")));
        const std::optional<QString> read = runTask(store->read(QStringLiteral("secret")));
        QCOMPARE(read, readBack ? std::optional<QString>(QStringLiteral("s3cr3t")) : std::nullopt);
    }

    void laterWriteTakenByTheKeychainWinsOverTheMemoryCopy() {
        KeychainSecureStore* store = useScriptedKeychain();
        keychain.script = {Outcome::OtherError, Outcome::OtherError};
        runTask(store->write(QStringLiteral("secret"), QStringLiteral("first")));
        runTask(store->write(QStringLiteral("secret"), QStringLiteral("second")));
        QCOMPARE(keychain.entries.value(QStringLiteral("secret")), QStringLiteral("second"));
        QCOMPARE(runTask(store->read(QStringLiteral("secret"))),
                 std::optional<QString>(QStringLiteral("second")));
    }

    void readFailures_data() {
        QTest::addColumn<QList<Outcome>>("script");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("other error, then read") << QList<Outcome>{Outcome::OtherError} << false << true;
        QTest::newRow("other error twice")
            << QList<Outcome>{Outcome::OtherError, Outcome::OtherError} << true << true;
        QTest::newRow("no answer") << QList<Outcome>{Outcome::TimedOut} << true << false;
        QTest::newRow("refused") << QList<Outcome>{Outcome::Refused} << true << true;
    }

    void readFailures() {
        QFETCH(QList<Outcome>, script);
        QFETCH(bool, raised);
        QFETCH(bool, askedAgain);
        KeychainSecureStore* store = useScriptedKeychain();
        keychain.entries.insert(QStringLiteral("secret"), QStringLiteral("stored"));
        keychain.script = script;
        if (raised) {
            QVERIFY_THROWS_EXCEPTION(AppError, runTask(store->read(QStringLiteral("secret"))));
        } else {
            QCOMPARE(runTask(store->read(QStringLiteral("secret"))),
                     std::optional<QString>(QStringLiteral("stored")));
        }
        // A failed read moves nothing to memory: the next read asks the keychain again, unless it
        // gave no answer (nothing waits for it again in the run).
        const qsizetype asked = keychain.asked.size();
        QCOMPARE(runTask(store->read(QStringLiteral("secret"))),
                 askedAgain ? std::optional<QString>(QStringLiteral("stored")) : std::nullopt);
        QCOMPARE(keychain.asked.size(), askedAgain ? asked + 1 : asked);
    }

    // A store put out of its place while its job waits for the keychain: the answer that comes after
    // fails the call and touches nothing of the store that went.
    void anAnswerAfterTheStoreWentFailsTheCall() {
        KeychainSecureStore* store = useScriptedKeychain();
        keychain.entries.insert(QStringLiteral("secret"), QStringLiteral("stored"));
        QCoro::Task<std::optional<QString>> read = store->read(QStringLiteral("secret"));
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(std::move(read)));
    }

    // A token an earlier run left in the keychain goes on logout, even when this run had to keep
    // its own token in memory.
    void logoutRemovesTheTokenFromTheKeychain_data() {
        QTest::addColumn<QList<Outcome>>("script");
        QTest::newRow("the new token kept in memory")
            << QList<Outcome>{Outcome::OtherError, Outcome::OtherError};
        QTest::newRow("no keychain reported once") << QList<Outcome>{Outcome::NoKeychain};
    }

    void logoutRemovesTheTokenFromTheKeychain() {
        QFETCH(QList<Outcome>, script);
        useScriptedKeychain();
        keychain.entries.insert(QStringLiteral("auth_token"), QStringLiteral("earlier-run"));
        keychain.script = script;
        runTask(TokenStore::setToken(QStringLiteral("this-run")));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("this-run")));

        runTask(TokenStore::clear());

        QVERIFY(!keychain.entries.contains(QStringLiteral("auth_token")));
        QVERIFY(keychain.asked.contains(Operation::Remove));
        QVERIFY(!removalStillOwed());
        TokenStore::resetForTesting();
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
    }

    // A logout whose removal the keychain did not do, or did not let the program see done: it is
    // said, the removal stays owed across a restart, the token is answered to nobody meanwhile (not
    // even its own account), and the next start removes it once the keychain lets it. The logout's
    // jobs: the token written over, removed, then read back.
    void aRemovalIsDoneOnlyWhenTheKeychainNoLongerHoldsTheToken_data() {
        QTest::addColumn<QList<Outcome>>("script"); // the answers to the logout's jobs
        QTest::addColumn<bool>("keepsRemoved");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("said");
        QTest::newRow("removed") << QList<Outcome>{} << false << false << false;
        QTest::newRow("removal reported, token kept") << QList<Outcome>{} << true << false << true;
        QTest::newRow("locked, its unlock prompt turned down") << QList<Outcome>{} << false << true << true;
        QTest::newRow("removed, the check refused")
            << QList<Outcome>{Outcome::Done, Outcome::Done, Outcome::Refused} << false << false << true;
        QTest::newRow("removal refused") << QList<Outcome>{Outcome::Done, Outcome::Refused} << false << false
                                         << true;
        QTest::newRow("writing over refused") << QList<Outcome>{Outcome::Refused} << false << false << true;
        QTest::newRow("no keychain any more") << QList<Outcome>{Outcome::NoKeychain} << false << false << true;
        QTest::newRow("errors twice")
            << QList<Outcome>{Outcome::OtherError, Outcome::OtherError} << false << false << true;
    }

    void aRemovalIsDoneOnlyWhenTheKeychainNoLongerHoldsTheToken() {
        QFETCH(QList<Outcome>, script);
        QFETCH(bool, keepsRemoved);
        QFETCH(bool, locked);
        QFETCH(bool, said);
        useScriptedKeychain();
        TokenStore::setSessionAccount(tokenOwner);
        runTask(TokenStore::setToken(QStringLiteral("tokenOwner-token")));
        QVERIFY(keychain.entries.contains(keychainTokenKey));

        keychain.script = script;
        keychain.keepsRemoved = keepsRemoved;
        keychain.locked = locked;
        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::removalFailed);
        QSignalSpy done(&TokenEvents::instance(), &TokenEvents::removalDone);
        TokenStore::setSessionAccount(std::nullopt);
        runTask(TokenStore::clear());
        QCOMPARE(refused.count(), said ? 1 : 0);
        QCOMPARE(removalStillOwed(), said);
        if (locked) {
            QVERIFY(keychain.entries.value(keychainTokenKey).contains(QLatin1String("tokenOwner-token")));
        }

        // The next start, with the keychain as it was at the logout, tries the removal once more: a
        // tokenCashier signs in here.
        useScriptedKeychain();
        TokenStore::resetForTesting();
        runTask(TokenStore::retryOwedRemoval());
        TokenStore::setSessionAccount(tokenCashier);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        TokenStore::setSessionAccount(tokenOwner);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        // A keychain that still keeps the token does not let the next start's try pass for done.
        QCOMPARE(removalStillOwed(), keepsRemoved || locked);

        // And one where the keychain does what it is asked: whoever was told of the failure is told
        // that the removal is done.
        startWhereTheKeychainDoesWhatItIsAsked();
        QCOMPARE(refused.count(), said ? 1 : 0);
        QCOMPARE(done.count(), said ? 1 : 0);
    }

    // On a computer where no keychain answers at all, the token only ever lived in memory: the
    // logout has nothing to remove from a keychain and says nothing. A keychain that is there but
    // never answers is not asked again: what a write it was not waited for, or an earlier run, left
    // there cannot be told, so the removal stays owed for a later run, without a word.
    void aLogoutWithoutAnyKeychainSaysNothing_data() {
        QTest::addColumn<Outcome>("failure");
        QTest::addColumn<bool>("owed");
        QTest::newRow("no keychain service") << Outcome::NoKeychain << false;
        QTest::newRow("the keychain fails") << Outcome::OtherError << false;
        QTest::newRow("the keychain never answers") << Outcome::TimedOut << true;
    }

    void aLogoutWithoutAnyKeychainSaysNothing() {
        QFETCH(Outcome, failure);
        QFETCH(bool, owed);
        useScriptedKeychain();
        keychain.always = failure;
        TokenStore::setSessionAccount(tokenOwner);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        runTask(TokenStore::setToken(QStringLiteral("this-run")));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("this-run")));

        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::removalFailed);
        TokenStore::setSessionAccount(std::nullopt);
        runTask(TokenStore::clear());
        QCOMPARE(refused.count(), 0);
        QCOMPARE(removalStillOwed(), owed);
        TokenStore::setSessionAccount(tokenOwner);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        QVERIFY(keychain.entries.isEmpty());
    }

    // A removal an earlier run left owed is not paid by a run no keychain answers, sign-in and logout
    // there included: it stays owed without a word, and the token goes at the first start where the
    // keychain answers, never answered to its own account meanwhile.
    void anOwedRemovalOutlivesARunWithoutAnyKeychain_data() { aLogoutWithoutAnyKeychainSaysNothing_data(); }

    void anOwedRemovalOutlivesARunWithoutAnyKeychain() {
        QFETCH(Outcome, failure);
        useScriptedKeychain();
        TokenStore::setSessionAccount(tokenOwner);
        runTask(TokenStore::setToken(QStringLiteral("owner-token")));
        keychain.keepsRemoved = true;
        TokenStore::setSessionAccount(std::nullopt);
        runTask(TokenStore::clear());
        QVERIFY(removalStillOwed());

        // The next start: no keychain answers.
        keychain.keepsRemoved = false;
        keychain.always = failure;
        useScriptedKeychain();
        TokenStore::resetForTesting();
        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::removalFailed);
        runTask(TokenStore::retryOwedRemoval());
        TokenStore::setSessionAccount(tokenOwner);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        QVERIFY(removalStillOwed());
        runTask(TokenStore::setToken(QStringLiteral("memory-only")));
        TokenStore::setSessionAccount(std::nullopt);
        runTask(TokenStore::clear());
        QCOMPARE(refused.count(), 0);
        QVERIFY(removalStillOwed());

        // The start after: the keychain answers.
        startWhereTheKeychainDoesWhatItIsAsked();
        QCOMPARE(refused.count(), 0);
    }

    // A sign-in after a logout whose removal stayed owed: a token the keychain did not take (kept in
    // memory for the run) replaced nothing there, so the signed-out token may still be in it and its
    // removal stays owed until a start where the keychain does what it is asked. One the keychain
    // took replaced it and settles what was owed.
    void aSignInKeptInMemoryLeavesTheRemovalOwed_data() {
        QTest::addColumn<QList<Outcome>>("script"); // the answers to the sign-in's write
        QTest::addColumn<bool>("stillOwed");
        QTest::newRow("taken") << QList<Outcome>{} << false;
        QTest::newRow("no answer") << QList<Outcome>{Outcome::TimedOut} << true;
        QTest::newRow("errors twice") << QList<Outcome>{Outcome::OtherError, Outcome::OtherError} << true;
        QTest::newRow("no keychain any more") << QList<Outcome>{Outcome::NoKeychain} << true;
    }

    void aSignInKeptInMemoryLeavesTheRemovalOwed() {
        QFETCH(QList<Outcome>, script);
        QFETCH(bool, stillOwed);
        useScriptedKeychain();
        TokenStore::setSessionAccount(tokenOwner);
        runTask(TokenStore::setToken(QStringLiteral("owner-token")));
        // Logged out while the keychain was locked: it still holds the owner's token.
        keychain.locked = true;
        TokenStore::setSessionAccount(std::nullopt);
        runTask(TokenStore::clear());
        QVERIFY(removalStillOwed());

        keychain.locked = false;
        keychain.script = script;
        TokenStore::setSessionAccount(tokenCashier);
        runTask(TokenStore::setToken(QStringLiteral("cashier-token")));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("cashier-token")));
        QCOMPARE(removalStillOwed(), stillOwed);
        QCOMPARE(keychain.entries.value(keychainTokenKey).contains(QLatin1String("owner-token")), stillOwed);

        if (stillOwed) {
            startWhereTheKeychainDoesWhatItIsAsked();
        }
    }

    // A keychain that gave no answer in time, to a job or to the look at its lock, is asked nothing
    // more in the run, and nothing waits for it: the session's token lives in memory, and the user is
    // told so once, however many sign-ins. The Logout asks it nothing and leaves the removal owed,
    // said only where a job of the run had reached the keychain before (a write it was not waited
    // for may have landed there); the next run asks it again, and removes what is there.
    void aKeychainThatDidNotAnswerIsAskedNothingMoreInTheRun_data() {
        QTest::addColumn<QList<Outcome>>("script");
        QTest::addColumn<bool>("silentLook");
        QTest::addColumn<int>("jobs"); // asked of the keychain in the whole run
        QTest::addColumn<bool>("failureTold");
        QTest::newRow("no answer to the start's read")
            << QList<Outcome>{Outcome::TimedOut} << false << 1 << false;
        QTest::newRow("no answer to the sign-in's write")
            << QList<Outcome>{Outcome::Done, Outcome::TimedOut} << false << 2 << true;
        QTest::newRow("no answer to the look at its lock") << QList<Outcome>{} << true << 0 << false;
    }

    void aKeychainThatDidNotAnswerIsAskedNothingMoreInTheRun() {
        QFETCH(QList<Outcome>, script);
        QFETCH(bool, silentLook);
        QFETCH(int, jobs);
        QFETCH(bool, failureTold);
        keychain.lock = std::make_shared<KeychainLockRecord>();
        keychain.lock->locked = false;
        keychain.lock->silent = silentLook;
        // An earlier run's session of another account, closed while signed in.
        keychain.entries.insert(keychainTokenKey,
                                QStringLiteral(R"({"token":"earlier-run","account":"email:other@shop.pk"})"));
        keychain.script = script;
        KeychainSecureStore* store = useScriptedKeychain();
        QSignalSpy toldSilent(&TokenEvents::instance(), &TokenEvents::keptWithoutAnswer);
        QSignalSpy toldOther(&TokenEvents::instance(), &TokenEvents::keptInMemory);
        QSignalSpy toldNoKeyring(&TokenEvents::instance(), &TokenEvents::keptWithoutKeyring);
        QSignalSpy failed(&TokenEvents::instance(), &TokenEvents::removalFailed);
        QSignalSpy done(&TokenEvents::instance(), &TokenEvents::removalDone);

        // A start, two sign-ins and a Logout.
        runTask(TokenStore::retryOwedRemoval());
        TokenStore::setSessionAccount(tokenOwner);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        runTask(TokenStore::setToken(QStringLiteral("owner-token")));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("owner-token")));
        QVERIFY(store->unansweredThisRun());
        QVERIFY(store->keptInMemoryOnly(keychainTokenKey));
        TokenStore::setSessionAccount(tokenCashier);
        runTask(TokenStore::setToken(QStringLiteral("cashier-token")));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("cashier-token")));
        TokenStore::setSessionAccount(std::nullopt);
        runTask(TokenStore::clear());

        QCOMPARE(keychain.asked.size(), jobs);
        QCOMPARE(keychain.lock->looks, silentLook ? 1 : jobs);
        QCOMPARE(toldSilent.count(), 1);
        QCOMPARE(toldOther.count(), 0);
        QCOMPARE(toldNoKeyring.count(), 0);
        QCOMPARE(failed.count(), failureTold ? 1 : 0);
        QVERIFY(removalStillOwed());
        QVERIFY(keychain.entries.contains(keychainTokenKey));

        // The next run, where the keychain answers.
        keychain.lock->silent = false;
        startWhereTheKeychainDoesWhatItIsAsked();
        QCOMPARE(done.count(), failureTold ? 1 : 0);
    }

    // A keychain without a default keyring (a desktop that never made a login keyring) would ask for
    // a new keyring's password at any job, with a prompt nobody follows. No job is handed to it,
    // whichever comes first: it is no keychain for the run, and what the run keeps lives in memory.
    void noJobGoesToAKeychainWithoutADefaultKeyring_data() {
        QTest::addColumn<Operation>("first");
        QTest::newRow("a read first") << Operation::Read;
        QTest::newRow("a write first") << Operation::Write;
        QTest::newRow("a removal first") << Operation::Remove;
    }

    void noJobGoesToAKeychainWithoutADefaultKeyring() {
        QFETCH(Operation, first);
        keychain.lock = std::make_shared<KeychainLockRecord>();
        keychain.lock->noDefaultKeyring = true;
        keychain.lock->locked = false;
        KeychainSecureStore* store = useScriptedKeychain();
        const QString key = QStringLiteral("secret");
        switch (first) {
        case Operation::Read:
            QCOMPARE(runTask(store->read(key)), std::nullopt);
            break;
        case Operation::Write:
            break;
        case Operation::Remove:
            QVERIFY_THROWS_EXCEPTION(StoreNotReached, runTask(store->remove(key)));
            break;
        }
        QVERIFY_THROWS_NO_EXCEPTION(runTask(store->write(key, QStringLiteral("s3cr3t"))));
        QVERIFY(store->keptInMemoryOnly(key));
        QVERIFY(store->noKeyringThisRun());
        QCOMPARE(runTask(store->read(key)), std::optional<QString>(QStringLiteral("s3cr3t")));
        QVERIFY_THROWS_EXCEPTION(StoreNotReached, runTask(store->remove(key)));
        QCOMPARE(runTask(store->read(key)), std::nullopt);
        QCOMPARE(keychain.startedWithoutKeyring, 0);
        QVERIFY(keychain.asked.isEmpty());
        QCOMPARE(keychain.lock->promptsShown, 0);
    }

    // The sign-in token on such a keychain: the session keeps it in memory, and the user is told once
    // per run, however many sign-ins; a sign-out has nothing to say; a removal owed from an earlier
    // run stays owed, without a word.
    void aSessionOnAKeychainWithoutADefaultKeyringIsToldOncePerRun_data() {
        QTest::addColumn<bool>("owedBefore");
        QTest::newRow("nothing owed") << false;
        QTest::newRow("a removal owed from an earlier run") << true;
    }

    void aSessionOnAKeychainWithoutADefaultKeyringIsToldOncePerRun() {
        QFETCH(bool, owedBefore);
        if (owedBefore) {
            Preferences::instance().setValue(QString::fromLatin1(TokenStore::removalOwedKey), true);
        }
        keychain.lock = std::make_shared<KeychainLockRecord>();
        keychain.lock->noDefaultKeyring = true;
        keychain.lock->locked = false;
        QSignalSpy told(&TokenEvents::instance(), &TokenEvents::keptWithoutKeyring);
        QSignalSpy refused(&TokenEvents::instance(), &TokenEvents::keptInMemory);
        QSignalSpy failed(&TokenEvents::instance(), &TokenEvents::removalFailed);
        QSignalSpy done(&TokenEvents::instance(), &TokenEvents::removalDone);
        for (int run = 1; run <= 2; ++run) {
            useScriptedKeychain();
            TokenStore::resetForTesting();
            runTask(TokenStore::retryOwedRemoval());
            TokenStore::setSessionAccount(tokenOwner);
            QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
            runTask(TokenStore::setToken(QStringLiteral("owner-token")));
            QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("owner-token")));
            TokenStore::setSessionAccount(std::nullopt);
            runTask(TokenStore::clear());
            TokenStore::setSessionAccount(tokenCashier);
            runTask(TokenStore::setToken(QStringLiteral("cashier-token")));
            QCOMPARE(runTask(TokenStore::getToken()),
                     std::optional<QString>(QStringLiteral("cashier-token")));
            QCOMPARE(told.count(), run);
        }
        QCOMPARE(refused.count(), 0);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(done.count(), 0);
        QCOMPARE(removalStillOwed(), owedBefore);
        QVERIFY(keychain.asked.isEmpty());
        QCOMPARE(keychain.lock->promptsShown, 0);
    }

    // When the keychain does not take the token, it stays in memory: never in a file of the program,
    // its preferences or its settings. The last row uses this machine's own keychain, whatever it does
    // (on a machine without a desktop session it usually fails).
    void fallbackNeverWritesTheTokenToAFile_data() {
        QTest::addColumn<bool>("systemKeychain");
        QTest::addColumn<QList<Outcome>>("script");
        QTest::newRow("no keychain") << false << QList<Outcome>{Outcome::NoKeychain};
        QTest::newRow("keychain errors") << false << QList<Outcome>{Outcome::OtherError, Outcome::OtherError};
        QTest::newRow("no answer") << false << QList<Outcome>{Outcome::TimedOut};
        QTest::newRow("this machine's keychain") << true << QList<Outcome>{};
    }

    void fallbackNeverWritesTheTokenToAFile() {
        QFETCH(bool, systemKeychain);
        QFETCH(QList<Outcome>, script);
        if (systemKeychain) {
            SecureStore::setInstance(std::make_unique<KeychainSecureStore>(
                &KeychainSecureStore::startSystemJob, std::chrono::milliseconds(5000)));
        } else {
            useScriptedKeychain();
            keychain.script = script;
        }
        const QString token = QStringLiteral("tok-%1").arg(QDateTime::currentMSecsSinceEpoch());
        try {
            runTask(TokenStore::setToken(token));
        } catch (const AppError& error) {
            qInfo().noquote() << "the keychain refused: " + error.message();
        }
        if (!systemKeychain) {
            QVERIFY(keychain.entries.isEmpty());
            QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(token));
        }
        Preferences::instance().sync();
        QStringList folders{env.path(QString())};
        for (QStandardPaths::StandardLocation location :
             {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation,
              QStandardPaths::GenericDataLocation, QStandardPaths::AppDataLocation,
              QStandardPaths::CacheLocation}) {
            folders.append(QStandardPaths::writableLocation(location));
        }
        for (const QString& folder : folders) {
            const QStringList found = filesHolding(folder, token);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char(' '))));
        }
        runTask(TokenStore::clear());
    }
};

QTEST_GUILESS_MAIN(KeychainSecureStoreTest)
#include "keychain_secure_store_test.moc"
