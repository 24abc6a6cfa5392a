#include "core/network/api_client.h"
#include "core/security/token_events.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "core/shell/preferences.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/fake_keychain.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr std::chrono::milliseconds keychainLimit{1000};

const QString password = QStringLiteral("secret1");

using Answer = KeychainLockRecord::Answer;
} // namespace

// A shop's session on a till whose login keyring stays locked (its desktop does not unlock it at
// log-in): the owner signs out, a cashier signs in and works, as through the window.
class LockedKeychainSessionTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    ScriptedKeychain keychain;
    std::shared_ptr<KeychainLockRecord> lock;
    RowTasks tasks;

private slots:
    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        keychain = ScriptedKeychain::overOpenCollection();
        lock = keychain.lock;
        keychain.install(keychainLimit);
        TokenStore::resetForTesting();
    }

    void cleanup() {
        // A Logout left waiting at a prompt by a failed row ends before the next row's keychain.
        QVERIFY(tasks.endAll([this] { lock->answerOpenPrompt(Answer::TurnsDown); }));
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
    }

    // The owner signs out with the keyring locked and its unlock is not given; a cashier signs in on
    // the server, and syncs. One prompt in the run, none left on screen; the cashier's sign-in goes on
    // with the token in memory (told once) and its syncs send; the owner's removal stays owed.
    void aCashierWorksAfterTheOwnerSignedOutOnALockedKeyring_data() {
        addUnansweredPromptRows();
    }

    void aCashierWorksAfterTheOwnerSignedOutOnALockedKeyring() {
        QFETCH(Answer, answer);
        static int round = 0;
        ++round;
        const QString owner = QStringLiteral("owner%1@locked.test").arg(round);
        const QString cashier = QStringLiteral("cashier%1@locked.test").arg(round);
        const auto ownerAccount = server.createAccount(owner, password);
        server.createAccount(cashier, password, QStringLiteral("staff"), ownerAccount.id);

        SettingsProvider settings;
        AppProviders providers(&settings);
        UserProvider& users = providers.user();
        runTask(users.init());
        QVERIFY(runTask(users.loginUser(owner, password, false)));
        QVERIFY(keychain.entries.value(QStringLiteral("auth_token")).contains(owner));

        lock->locked = true;
        lock->answer = answer;
        QSignalSpy failed(&TokenEvents::instance(), &TokenEvents::removalFailed);
        QSignalSpy kept(&TokenEvents::instance(), &TokenEvents::keptInMemory);
        QVERIFY(awaitTheStep(tasks, users.logoutSwitchAccount(), *lock, keychainLimit));
        QCOMPARE(failed.count(), 1);
        QVERIFY(tokenRemovalOwed());

        QVERIFY2(runTask(users.loginUser(cashier, password, false)),
                 qPrintable(users.errorMessage().value_or(QString())));
        QCOMPARE(users.currentUser()->email, cashier);
        const std::optional<QString> token = runTask(TokenStore::getToken());
        QVERIFY(token.has_value() && !token->isEmpty());
        for (int sync = 0; sync < 4; ++sync) {
            QVERIFY(runTask(providers.syncManager().flush()));
            QVERIFY(!providers.syncManager().needsSignIn());
            QCOMPARE(runTask(TokenStore::getToken()), token);
        }

        QCOMPARE(kept.count(), 1);
        QCOMPARE(failed.count(), 1);
        QVERIFY(tokenRemovalOwed());
        QVERIFY(keychain.entries.value(QStringLiteral("auth_token")).contains(owner));
        QCOMPARE(lock->promptsShown, 1);
        QCOMPARE(lock->promptsOnScreen, 0);
        QCOMPARE(keychain.startedWhileLocked, 0);
    }

    // The owed removal is tried at a start and at a sign-in, not at the reads between: the keyring
    // unlocked from elsewhere after the sign-out, the next start (or the owner's next sign-in, offline
    // on this computer) removes the token and says so.
    void aStartOrASignInDoesTheOwedRemoval_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("the next start") << true;
        QTest::newRow("the next sign-in") << false;
    }

    void aStartOrASignInDoesTheOwedRemoval() {
        QFETCH(bool, restart);
        static int round = 0;
        ++round;
        const QString owner = QStringLiteral("again%1@locked.test").arg(round);
        server.createAccount(owner, password);
        SettingsProvider settings;
        auto providers = std::make_unique<AppProviders>(&settings);
        runTask(providers->user().init());
        QVERIFY(runTask(providers->user().loginUser(owner, password, false)));
        lock->locked = true;
        runTask(providers->user().logout());
        QVERIFY(tokenRemovalOwed());

        lock->locked = false;
        for (int read = 0; read < 5; ++read) {
            QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
        }
        QVERIFY(keychain.entries.value(QStringLiteral("auth_token")).contains(owner));

        QSignalSpy done(&TokenEvents::instance(), &TokenEvents::removalDone);
        if (restart) {
            providers.reset();
            keychain.install(keychainLimit);
            TokenStore::resetForTesting();
            providers = std::make_unique<AppProviders>(&settings);
            runTask(providers->user().init());
            QVERIFY(!keychain.entries.contains(QStringLiteral("auth_token")));
        } else {
            // Offline: the sign-in is this computer's, and no new token takes the old one's place.
            const QString serverUrl = AppConfig::instance().serverUrl();
            AppConfig::instance().setServerUrl(closedOrigin());
            QVERIFY(runTask(providers->user().loginUser(owner, password, false)));
            QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
            AppConfig::instance().setServerUrl(serverUrl);
            QVERIFY(!keychain.entries.contains(QStringLiteral("auth_token")));
        }
        QCOMPARE(done.count(), 1);
        QVERIFY(!tokenRemovalOwed());
    }
};

QTEST_GUILESS_MAIN(LockedKeychainSessionTest)
#include "locked_keychain_session_test.moc"
