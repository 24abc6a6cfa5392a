#include "core/network/api_client.h"
#include "core/security/keychain_secure_store.h"
#include "core/security/memory_secure_store.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_status.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/idempotency_key.h"
#include "services/local_pending_delete_service.h"
#include "services/local_service_module_service.h"
#include "services/order_service.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/give_up_accounts.h"
#include "support/held_answer.h"
#include "support/held_reader.h"
#include "support/held_step.h"
#include "support/log_capture.h"
#include "support/manual_run_alarm.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/tea_sale.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
QCoro::Task<void> finishedStep() {
    co_return;
}

QCoro::Task<void> failingStep() {
    throw AppError(QStringLiteral("the till broke"));
    co_return;
}

// A keychain that answers nothing but failures, each after a moment, a write's later than a read's
// (a plain X server without a session bus): the token lives in memory for the run, from the moment
// its write has failed.
int keychainJobsOpen = 0;

KeychainJob* failingKeychainJob(KeychainJob::Operation operation, const QString&, const QString&) {
    auto* job = new KeychainJob;
    ++keychainJobsOpen;
    QObject::connect(job, &QObject::destroyed, [] { --keychainJobsOpen; });
    job->outcome = KeychainJob::Outcome::OtherError;
    job->message = QStringLiteral("no session bus");
    QTimer::singleShot(operation == KeychainJob::Operation::Write ? 300 : 100, job,
                       [job] { emit job->finished(); });
    return job;
}

// A manager on a clock the test moves, with an alarm the test rings and one push that counts its runs.
struct CountedManager {
    SyncManager manager;
    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    ManualRunAlarm* alarm = new ManualRunAlarm;
    int pushes = 0;

    CountedManager() {
        manager.setClock([this] { return now; });
        manager.setAlarm(std::unique_ptr<RunAlarm>(alarm));
        manager.addPushStep(QStringLiteral("orders"), [this] {
            ++pushes;
            return finishedStep();
        });
    }
};
} // namespace

// The push of the synchronisation manager, with the steps and deletion senders the finance holders
// bring.
class SyncManagerTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    QString ownerEmail;
    int accounts = 0;

    QJsonArray serverRows(const QString& collection) {
        QJsonArray rows;
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(owner.id, collection); });
        return rows;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(true);
        AppConfig::instance().setServerUrl(server.origin());
        server.faults().clear();
        ownerEmail = QStringLiteral("sync%1@shop.test").arg(++accounts);
        owner = server.createAccount(ownerEmail, QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        AppConfig::instance().setServerUrl(server.origin());
    }

    // What was written offline reaches the server with the next push: the SIM once, and the
    // account's deletion.
    void financeChangesMadeOfflineReachTheServer() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        ServiceModuleProvider& sims = providers.serviceModule();
        DigitalBankingProvider& banking = providers.digitalBanking();
        QVERIFY(runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Shop"),
                                           QStringLiteral("1"), Money::fromWhole(10))));
        QVERIFY(banking.accounts().first().serverId.has_value());

        AppConfig::instance().setServerUrl(closedOrigin());
        QVERIFY(runTask(sims.addSim(QStringLiteral("Jazz"), std::nullopt, Money::fromWhole(1000),
                                    Money::fromWhole(50), Money::fromWhole(1050))));
        QVERIFY(runTask(banking.deleteAccount(*banking.accounts().first().id)));
        QCOMPARE(LocalPendingDeleteService::instance().getAll().size(), 1);
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 5);

        AppConfig::instance().setServerUrl(server.origin());
        runTask(providers.syncManager().flush());
        runTask(providers.syncManager().flush());
        QCOMPARE(serverRows(QStringLiteral("sims")).size(), 1);
        QCOMPARE(LocalServiceModuleService::instance().getAllSims().first().isSynced, 1);
        QVERIFY(serverRows(QStringLiteral("digital_accounts")).isEmpty());
        // The product the server never had (404) counts as deleted too: nothing is left.
        QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
    }

    // A label deleted while offline leaves the server with the next push.
    void queuedLabelDeletionReachesTheServer() {
        QJsonObject label;
        label.insert(QStringLiteral("barcodeValue"), QStringLiteral("AB-1"));
        qint64 serverId = 0;
        server.inServer([&](DevAccountServer& dev) {
            serverId = dev.store().insert(owner.id, QStringLiteral("generated_barcodes"), label)
                           .value(QStringLiteral("id"))
                           .toInteger();
        });
        QVERIFY(serverId > 0);
        LocalPendingDeleteService::instance().add(QStringLiteral("barcode"), serverId);
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(providers.syncManager().flush());
        QVERIFY(serverRows(QStringLiteral("generated_barcodes")).isEmpty());
        QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
    }

    // A deletion the server refuses stays queued; one of a row the server does not have is done.
    void refusedDeletionsStayQueued_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("left");
        QTest::newRow("not there") << 404 << 0;
        QTest::newRow("server error") << 500 << 1;
    }

    void refusedDeletionsStayQueued() {
        QFETCH(int, status);
        QFETCH(int, left);
        LocalPendingDeleteService::instance().add(QStringLiteral("sim"), 77);
        server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/finance/sims/{id}"), fault(status));
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(providers.syncManager().flush());
        QCOMPARE(LocalPendingDeleteService::instance().getAll().size(), left);
        QCOMPARE(providers.syncManager().pendingCount(), left);
    }

    // A change written anywhere (here a queued deletion, with no holder of its own) shows as waiting
    // without a run, and "Synced" comes back once nothing waits; a change made during a run is
    // counted at its end.
    void theCountFollowsEveryCommit() {
        SyncManager manager;
        SyncStatus status(manager, [] { return true; }, [] { return true; });
        manager.refreshPendingCount();
        QCOMPARE(status.face(), SyncStatus::Face::synced);

        const qint64 queued = LocalPendingDeleteService::instance().add(QStringLiteral("sim"), 77);
        QTRY_COMPARE(manager.pendingCount(), 1);
        QCOMPARE(status.label(), QStringLiteral("Sync (1)"));
        LocalPendingDeleteService::instance().remove(queued);
        QTRY_COMPARE(status.face(), SyncStatus::Face::synced);

        // The categories' own push is not in this run: the category saved meanwhile stays unsent.
        HeldStep push;
        manager.addPushStep(QStringLiteral("products"), [&push] { return push.run(); });
        auto running = [](SyncManager* m) -> QCoro::Task<void> { co_await m->flush(); };
        QCoro::Task<void> run = running(&manager);
        QTRY_COMPARE(push.entered(), 1);
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO categories (name, status, createdOn) VALUES "
                                        "('Snacks', 1, '2026-01-02T09:00:00.000')"));
        push.open();
        runTask(std::move(run));
        QCOMPARE(manager.pendingCount(), 1);
    }

    // The count made on the interface thread counts only: the refused changes among what waits (which
    // reads every row waiting for one) are named on the reader, and shown once it answers.
    void theRefusedChangesAreNamedOnTheReader() {
        SyncManager manager;
        const QString createdOn = QStringLiteral("2026-01-02T09:00:00.000");
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO categories (name, status, createdOn) VALUES ('Snacks', 1, ?)"),
                         {createdOn});
        const qint64 snacks = SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MAX(id) FROM categories"));
        IdempotencyKey::renew(QStringLiteral("categories"), snacks, createdOn);
        IdempotencyKey::noteRefusal(QStringLiteral("categories"), snacks,
                                    QStringLiteral("The name has already been taken (422)"));
        {
            HeldReader reader;
            manager.refreshPendingCount();
            QCOMPARE(manager.pendingCount(), 1);
            QVERIFY(manager.refusedChanges().isEmpty());
            QVERIFY(!manager.onlyRefusedWait());
        }
        QTRY_COMPARE(manager.refusedChanges().size(), 1);
        QCOMPARE(manager.refusedChanges().first().name,
                 QStringLiteral("Category Snacks: The name has already been taken (422)"));
        QVERIFY(manager.onlyRefusedWait());
    }

    // Giving up refused changes deletes them here: the holder does it only for an account that may
    // delete every kind of row among them (the owner may), and otherwise refuses, naming the rights
    // missing, with nothing deleted. Rows of one kind alone ask that kind's right alone.
    void givingUpAsksTheRightToDeleteEveryKindListed_data() { addGivingUpRows(); }

    void givingUpAsksTheRightToDeleteEveryKindListed() {
        QFETCH(QString, account);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, missing);
        monitor->setConnected(false); // nothing is sent meanwhile
        SettingsProvider settings;
        AppProviders providers(&settings);
        QVERIFY(signInBesideRefusedRows(providers.user(), account, tables));
        SyncManager& manager = providers.syncManager();
        manager.refreshPendingCount();
        QTRY_COMPARE(manager.refusedChanges().size(), tables.size());
        const QList<RefusedRows::Row> listed = manager.refusedChanges();
        const QString refusal = refusalNaming(missing);
        QCOMPARE(manager.giveUpRefusal(listed).value_or(QString()), refusal);
        QString said;
        int gone = 0;
        try {
            gone = manager.giveUp(listed);
        } catch (const AppError& error) {
            said = error.message();
        }
        QCOMPARE(said, refusal);
        QCOMPARE(gone, missing.isEmpty() ? int(tables.size()) : 0);
        QCOMPARE(refusedRowsLeft(), missing.isEmpty() ? 0 : tables.size());
        QCOMPARE(manager.refusedChanges().size(), missing.isEmpty() ? 0 : tables.size());
    }

    // A sale given up leaves the figures of the open shift it was rung up in: the drawer's expected
    // cash drops by it, so the cash taken for it counts as over when the shift is closed.
    void aSaleGivenUpLeavesTheOpenShiftsFigures() {
        monitor->setConnected(false);
        SettingsProvider settings;
        AppProviders providers(&settings);
        QVERIFY(signInToGiveUp(providers.user(), QStringLiteral("owner")));
        const qint64 owner = *providers.user().currentUser()->id;
        ShiftProvider& shift = providers.shift();
        QVERIFY(runTask(shift.startShift(owner, QStringLiteral("owner"), Money::fromWhole(500))));
        storeRefusedRow(QStringLiteral("orders"), owner);
        shift.refreshSummary();
        QCOMPARE(shift.expectedCash(), Money::fromWhole(600));
        SyncManager& manager = providers.syncManager();
        manager.refreshPendingCount();
        QTRY_COMPARE(manager.refusedChanges().size(), 1);
        QCOMPARE(manager.giveUp(manager.refusedChanges()), 1);
        shift.refreshSummary();
        QCOMPARE(shift.expectedCash(), Money::fromWhole(500));
        QCOMPARE(shift.shiftSummary().totalOrders, 0);
    }

    // What a run does, by its kind, the time since the last run, the network and the token.
    void whenARunRuns_data() {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("secondsSinceLast"); // -1: no run before
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("asksSignIn"); // says the session cannot send without a sign-in
        QTest::newRow("first automatic") << true << -1 << true << true << true << false;
        QTest::newRow("automatic at 59 s") << true << 59 << true << true << false << false;
        QTest::newRow("automatic at 60 s") << true << 60 << true << true << true << false;
        QTest::newRow("asked for at 5 s") << false << 5 << true << true << true << false;
        QTest::newRow("offline") << false << -1 << false << true << false << false;
        QTest::newRow("no token") << false << -1 << true << false << false << true;
        QTest::newRow("no token, automatic") << true << -1 << true << false << false << true;
        QTest::newRow("offline, no token") << false << -1 << false << false << false << false;
    }

    void whenARunRuns() {
        QFETCH(bool, automatic);
        QFETCH(int, secondsSinceLast);
        QFETCH(bool, connected);
        QFETCH(bool, signedIn);
        QFETCH(bool, runs);
        QFETCH(bool, asksSignIn);
        SyncManager manager;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        manager.setClock([&now] { return now; });
        int pushes = 0;
        manager.addPushStep(QStringLiteral("products"), [&pushes] {
            ++pushes;
            return finishedStep();
        });
        std::optional<QDateTime> before;
        if (secondsSinceLast >= 0) {
            QVERIFY(runTask(manager.flush()));
            before = manager.lastSyncAt();
            now += std::chrono::seconds(secondsSinceLast);
            pushes = 0;
        }
        monitor->setConnected(connected);
        if (!signedIn) {
            runTask(TokenStore::clear());
        }
        QSignalSpy changed(&manager, &SyncManager::changed);
        QSignalSpy finished(&manager, &SyncManager::runFinished);
        const QDateTime asked = QDateTime::currentDateTime();
        QCOMPARE(runTask(manager.flush(automatic)), runs);
        QCOMPARE(pushes, runs ? 1 : 0);
        // A run that does not start tells nobody about the count; one for want of a token online says so.
        QCOMPARE(changed.isEmpty(), !runs);
        QCOMPARE(manager.needsSignIn(), asksSignIn);
        // A run that ran ends once and notes when; one that did not start leaves the last run's time
        // (two runs may share a millisecond, so the times themselves are not told apart).
        QCOMPARE(finished.count(), runs ? 1 : 0);
        if (runs) {
            QVERIFY(manager.lastSyncAt().has_value());
            QVERIFY(*manager.lastSyncAt() >= asked);
        } else {
            QCOMPARE(manager.lastSyncAt(), before);
        }
        QVERIFY(!manager.isSyncing());
        // A token stored (a sign-in) ends the question at once.
        runTask(TokenStore::setToken(owner.token));
        QVERIFY(!manager.needsSignIn());
    }

    void aRunAskedForWhileOneRunsIsSkipped() {
        SyncManager manager;
        HeldStep push;
        manager.addPushStep(QStringLiteral("products"), [&push] { return push.run(); });
        bool firstRan = false;
        auto first = [](SyncManager* m, bool* ran) -> QCoro::Task<void> {
            *ran = co_await m->flush();
        };
        QCoro::Task<void> running = first(&manager, &firstRan);
        // Still testing the network and the token, or already pushing: either way skipped.
        QVERIFY(!runTask(manager.flush()));
        QTRY_COMPARE(push.entered(), 1);
        QVERIFY(manager.isSyncing());
        QVERIFY(!runTask(manager.flush()));
        QVERIFY(manager.isSyncing());
        push.open();
        runTask(std::move(running));
        QVERIFY(firstRan);
        QCOMPARE(push.entered(), 1);
        QVERIFY(!manager.isSyncing());
    }

    // An automatic run held back by the spacing runs when the minute after the last run ends, on one
    // alarm however often it was asked for; offline at that moment, it does nothing.
    void aRunHeldBackBySpacingRunsWhenItEnds_data() {
        QTest::addColumn<bool>("onlineAtTheAlarm");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }

    void aRunHeldBackBySpacingRunsWhenItEnds() {
        QFETCH(bool, onlineAtTheAlarm);
        CountedManager counted;
        SyncManager& manager = counted.manager;
        auto& now = counted.now;
        ManualRunAlarm* alarm = counted.alarm;
        const int& pushes = counted.pushes;
        QVERIFY(runTask(manager.flush(true)));
        QVERIFY(!alarm->isArmed());
        now += std::chrono::seconds(20);
        QVERIFY(!runTask(manager.flush(true)));
        QVERIFY(alarm->isArmed());
        QCOMPARE(alarm->delay(), std::optional<std::chrono::milliseconds>(std::chrono::seconds(40)));
        now += std::chrono::seconds(10);
        QVERIFY(!runTask(manager.flush(true)));
        QCOMPARE(alarm->delay(), std::optional<std::chrono::milliseconds>(std::chrono::seconds(30)));
        QVERIFY(manager.hasHeldBackRun());
        QCOMPARE(pushes, 1);

        now += std::chrono::seconds(30);
        monitor->setConnected(onlineAtTheAlarm);
        QVERIFY(alarm->ring());
        if (onlineAtTheAlarm) {
            QTRY_COMPARE(pushes, 2);
        } else {
            QTest::qWait(50);
            QCOMPARE(pushes, 1);
        }
        QTRY_VERIFY(!manager.isRunning());
        QVERIFY(!manager.hasHeldBackRun());
    }

    // An automatic run asked for while one runs is held back until a minute after that one's end;
    // a run that starts before then sends what it came for, and the alarm is put away.
    void aRunHeldBackByARunInProgress_data() {
        QTest::addColumn<bool>("askedForMeanwhile");
        QTest::newRow("runs at the alarm") << false;
        QTest::newRow("a run asked for meanwhile") << true;
    }

    void aRunHeldBackByARunInProgress() {
        QFETCH(bool, askedForMeanwhile);
        SyncManager manager;
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        manager.setClock([&now] { return now; });
        auto* alarm = new ManualRunAlarm;
        manager.setAlarm(std::unique_ptr<RunAlarm>(alarm));
        HeldStep push;
        manager.addPushStep(QStringLiteral("orders"), [&push] { return push.run(); });
        auto first = [](SyncManager* m) -> QCoro::Task<void> {
            co_await m->flush();
        };
        QCoro::Task<void> running = first(&manager);
        QTRY_COMPARE(push.entered(), 1);
        QVERIFY(manager.isSyncing());
        QVERIFY(!runTask(manager.flush(true)));
        QVERIFY(!runTask(manager.flush(true)));
        QVERIFY(!alarm->isArmed());
        QVERIFY(manager.hasHeldBackRun());
        push.open();
        runTask(std::move(running));
        QVERIFY(alarm->isArmed());
        QCOMPARE(alarm->armings(), 1);
        QCOMPARE(alarm->delay(), std::optional<std::chrono::milliseconds>(std::chrono::seconds(60)));
        if (askedForMeanwhile) {
            now += std::chrono::seconds(10);
            QVERIFY(runTask(manager.flush()));
            QVERIFY(!alarm->isArmed());
            QCOMPARE(push.entered(), 2);
            return;
        }
        now += std::chrono::seconds(60);
        QVERIFY(alarm->ring());
        QTRY_COMPARE(push.entered(), 2);
        QTRY_VERIFY(!manager.isRunning());
    }

    // After a request without an answer the program is offline until the server answers again; the
    // run for its return, within a minute of the last one, is held back to the end of that minute,
    // and a sale made meanwhile reaches the server then, not at the five-minute timer.
    void entriesMadeAfterALostAnswerGoWhenTheMinuteEnds() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncManager& manager = providers.syncManager();
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        manager.setClock([&now] { return now; });
        auto* alarm = new ManualRunAlarm;
        manager.setAlarm(std::unique_ptr<RunAlarm>(alarm));
        SyncStatus& status = providers.syncStatus();
        // The sign-in's own run.
        QVERIFY(runTask(providers.user().loginUser(ownerEmail, QStringLiteral("secret1"), false)));
        QTRY_VERIFY(manager.lastSyncAt().has_value());
        QTRY_VERIFY(!manager.isRunning());

        // The server stops answering: the program is offline, and the SIM's own send gets nothing.
        AppConfig::instance().setServerUrl(closedOrigin());
        monitor->report(false);
        ServiceModuleProvider& sims = providers.serviceModule();
        QVERIFY(runTask(sims.addSim(QStringLiteral("Jazz"), std::nullopt, Money::fromWhole(1000),
                                    Money::fromWhole(50), Money::fromWhole(1050))));
        AppConfig::instance().setServerUrl(server.origin());
        now += std::chrono::seconds(30);
        monitor->report(true);
        QTRY_VERIFY(alarm->isArmed());
        QCOMPARE(status.automaticStarts(), 2);
        QCOMPARE(alarm->delay(), std::optional<std::chrono::milliseconds>(std::chrono::seconds(30)));
        QVERIFY(serverRows(QStringLiteral("sims")).isEmpty());

        now += std::chrono::seconds(30);
        QVERIFY(alarm->ring());
        QTRY_COMPARE(serverRows(QStringLiteral("sims")).size(), 1);
        QTRY_VERIFY(!manager.isRunning());
    }

    // What a run before the program's end left unsent goes with the first run after the next
    // sign-in, whoever signs in how.
    void whatWasLeftUnsentGoesAtTheNextSignIn() {
        monitor->setConnected(false);
        {
            // The run of the program that ended with the sale unsent.
            SettingsProvider settings;
            AppProviders providers(&settings);
            QVERIFY(runTask(providers.serviceModule().addSim(QStringLiteral("Zong"), std::nullopt,
                                                             Money::fromWhole(500), Money::fromWhole(0),
                                                             Money::fromWhole(500))));
        }
        monitor->setConnected(true);
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncStatus& status = providers.syncStatus();
        QVERIFY(runTask(providers.user().loginUser(ownerEmail, QStringLiteral("secret1"), false)));
        QCOMPARE(status.automaticStarts(), 1);
        QTRY_COMPARE(serverRows(QStringLiteral("sims")).size(), 1);
        QTRY_VERIFY(!providers.syncManager().isRunning());
    }

    // A token stored while changes wait (the server half of a sign-in, after the sign-in's own run
    // found no token) sends them at once, also within the minute after the last run; with nothing
    // waiting it starts nothing.
    void aTokenStoredSendsWhatWaits_data() {
        QTest::addColumn<bool>("changeWaits");
        QTest::newRow("a change waits") << true;
        QTest::newRow("nothing waits") << false;
    }

    void aTokenStoredSendsWhatWaits() {
        QFETCH(bool, changeWaits);
        CountedManager counted;
        SyncManager& manager = counted.manager;
        auto& now = counted.now;
        const int& pushes = counted.pushes;
        QVERIFY(runTask(manager.flush(true)));
        now += std::chrono::seconds(20);
        runTask(TokenStore::clear());
        if (changeWaits) {
            LocalPendingDeleteService::instance().add(QStringLiteral("widget"), 5);
        }
        // The sign-in's run, before the server gave the token.
        QVERIFY(!runTask(manager.flush()));
        QVERIFY(manager.needsSignIn());

        now += std::chrono::seconds(5);
        runTask(TokenStore::setToken(owner.token));
        QVERIFY(!manager.needsSignIn());
        if (changeWaits) {
            QTRY_COMPARE(pushes, 2);
            QTRY_VERIFY(!manager.isRunning());
            QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
        } else {
            QTest::qWait(200);
            QCOMPARE(pushes, 1);
        }
        QVERIFY(!counted.alarm->isArmed());
    }

    // After a restart on a computer without a keychain the session has no token. The password
    // sign-in signs in here at once and on the server behind it; the sales the program left unsent
    // go as soon as that token is stored, not at the five-minute timer: whether the server answers
    // after the sign-in's run has ended without a token, or while that run still asks the keychain.
    void unsentSalesGoWhenThePasswordSignInGetsItsToken_data() {
        QTest::addColumn<int>("answerDelayMs"); // of the server's sign-in
        QTest::newRow("the server answers after the sign-in's run") << 800;
        QTest::newRow("the server answers while the run asks the keychain") << 0;
    }

    void unsentSalesGoWhenThePasswordSignInGetsItsToken() {
        QFETCH(int, answerDelayMs);
        {
            // The program before it was killed: signed in, two sales made while the server was away.
            SettingsProvider settings;
            AppProviders providers(&settings);
            QVERIFY(runTask(providers.user().loginUser(ownerEmail, QStringLiteral("secret1"), false)));
            QTRY_VERIFY(!providers.syncManager().isRunning());
            monitor->setConnected(false);
            OrderService::instance().init();
            OrderService::instance().addOrder(teaSale(1));
            OrderService::instance().addOrder(teaSale(2));
        }
        monitor->setConnected(true);
        // The restart, on a computer whose keychain fails: the token lived in the memory of the last
        // run only.
        SecureStore::setInstance(
            std::make_unique<KeychainSecureStore>(&failingKeychainJob, std::chrono::seconds(5)));
        TokenStore::resetForTesting();
        const auto keychainBack = qScopeGuard([] {
            // The keychain's jobs still under way (the token's write) end before it goes.
            if (!QTest::qWaitFor([] { return keychainJobsOpen == 0; }, 5000)) {
                qFatal("the keychain's jobs did not end");
            }
            SecureStore::setInstance(std::make_unique<MemorySecureStore>());
            TokenStore::resetForTesting();
        });

        server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                            fault(0, {}, answerDelayMs));
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncManager& manager = providers.syncManager();
        QVERIFY(runTask(providers.user().loginUser(ownerEmail, QStringLiteral("secret1"), false)));
        // The login screen's run.
        runTask(manager.flush());
        QTRY_COMPARE(serverRows(QStringLiteral("orders")).size(), 2);
        QTRY_VERIFY(!manager.isRunning());
        QVERIFY(!manager.needsSignIn());
        QCOMPARE(manager.pendingCount(), 0);
    }

    void aFailingStepLeavesTheOthersRunning() {
        SyncManager manager;
        QStringList ran;
        manager.addPushStep(QStringLiteral("stock movements"), [&ran] {
            ran << QStringLiteral("stock movements");
            return finishedStep();
        });
        manager.addPushStep(QStringLiteral("orders"), [&ran] {
            ran << QStringLiteral("orders");
            return failingStep();
        });
        manager.addPushStep(QStringLiteral("products"), [&ran] {
            ran << QStringLiteral("products");
            return finishedStep();
        });
        LogCapture log;
        QVERIFY(runTask(manager.flush()));
        QCOMPARE(ran, (QStringList{"products", "orders", "stock movements"}));
        QVERIFY(log.mentions(QStringLiteral("Sync step failed: orders: the till broke")));
    }

    void everyFamilyHasItsStepInOrder() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        QCOMPARE(providers.syncManager().registeredFamilies(), SyncManager::familyOrder());
        QCOMPARE(SyncManager::familyOrder().size(), 18);
    }

    // Each queued deletion by its family's rule.
    void queuedDeletions_data() {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<int>("failure"); // a status the server answers instead, 0 none, -1 out of time
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("requested");
        QTest::newRow("product deleted") << "product" << true << 0 << false << false << true;
        QTest::newRow("product refused") << "product" << true << 500 << true << true << true;
        QTest::newRow("product not there") << "product" << false << 0 << false << false << true;
        QTest::newRow("product out of time") << "product" << true << -1 << true << true << true;
        QTest::newRow("cash out of time") << "cash" << true << -1 << true << false << true;
        QTest::newRow("sim accepted") << "sim" << true << 0 << false << false << true;
        QTest::newRow("word outside the list") << "widget" << true << 0 << false << false << false;
    }

    void queuedDeletions() {
        QFETCH(QString, entity);
        QFETCH(bool, onServer);
        QFETCH(int, failure);
        QFETCH(bool, stays);
        QFETCH(bool, logged);
        QFETCH(bool, requested);
        const QHash<QString, QString> collections{
            {"product", "products"}, {"cash", "cash_transactions"}, {"sim", "sims"}, {"widget", "widgets"}};
        qint64 serverId = 987654;
        if (onServer) {
            server.inServer([&](DevAccountServer& dev) {
                serverId = dev.store()
                               .insert(owner.id, collections.value(entity), QJsonObject{{"name", "row"}})
                               .value(QStringLiteral("id"))
                               .toInteger();
            });
        }
        LocalPendingDeleteService::instance().add(entity, serverId);
        HeldAnswer late;
        if (failure > 0) {
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("*"), fault(failure));
        } else if (failure < 0) {
            ApiClient::setTimeLimit(std::chrono::milliseconds(200));
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("*"), late.on());
        }
        server.clearRequests();
        SyncManager manager;
        LogCapture log;
        QVERIFY(runTask(manager.flush()));
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        QCOMPARE(LocalPendingDeleteService::instance().getAll().size(), stays ? 1 : 0);
        QCOMPARE(
            log.mentions(QStringLiteral("Pending delete (%1:%2) failed: ").arg(entity).arg(serverId)),
            logged);
        late.release(server); // the late answer, before the requests are read
        bool deleteSent = false;
        for (const DevRecordedRequest& request : server.requests()) {
            deleteSent = deleteSent || request.method == QLatin1String("DELETE");
        }
        QCOMPARE(deleteSent, requested);
    }
};

QTEST_GUILESS_MAIN(SyncManagerTest)
#include "sync_manager_test.moc"
