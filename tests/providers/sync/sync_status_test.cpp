/*
 * Feeds SyncStatus scripted window, timer, network and sign-in events and checks how many
 * automatic pushes it starts and how often the manager reports a change. A second case runs the
 * whole provider set against a development server that fails one product create, then waits for
 * the product and its bill to arrive without asking for another push. The last case compares the
 * full tooltip text for a refused row and a row waiting for rights. The environment and the server
 * are shared by the cases, so the tooltip case resets the database first.
 */
#include "core/network/server_answer_monitor.h"
#include "core/security/token_store.h"
#include "providers/app_providers.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_status.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/idempotency_key.h"
#include "services/row_names.h"
#include "support/cut_names.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/product_rows.h"
#include "support/purchase_bills.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// When automatic pushes start. The manager has nothing to send and no token, so every run it is
// asked for ends at once; what counts is whether it was asked.
class SyncStatusTest : public QObject {
    Q_OBJECT

private slots:
    // A row is a list of events played in order from a given starting state. The column starts is
    // the expected automaticStarts(), badges the expected number of changed() signals.
    void triggers_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("badges");
        QTest::newRow("first frame") << QStringList{"first frame"} << true << true << 1 << 1;
        QTest::newRow("first frame, nobody signed in")
            << QStringList{"first frame"} << false << true << 0 << 1;
        // Offline, like signed out, holds back the push but not the badge refresh: 0 starts, 1
        // badge.
        QTest::newRow("first frame, offline") << QStringList{"first frame"} << true << false << 0 << 1;
        QTest::newRow("timer") << QStringList{"timer"} << true << true << 1 << 0;
        // The status was already told it is online, so this report is no transition. A return
        // needs a drop first, as in the next row.
        QTest::newRow("online at start is no return") << QStringList{"online"} << true << true << 0 << 0;
        QTest::newRow("the network comes back") << QStringList{"offline", "online"} << true << true << 1 << 1;
        QTest::newRow("a drop alone") << QStringList{"offline"} << true << true << 0 << 0;
        // Minimising starts one push and coming back a second. The single badge belongs to the
        // activation, since minimising alone gives none in the next row.
        QTest::newRow("minimised, then active again")
            << QStringList{"minimised", "activated"} << true << true << 2 << 1;
        QTest::newRow("minimised twice counts once")
            << QStringList{"minimised", "minimised"} << true << true << 1 << 0;
        // An activation counts only after the window was minimised or hidden; a mere loss of focus
        // in between leaves both counts at 0.
        QTest::newRow("focus lost and back")
            << QStringList{"focus lost", "activated"} << true << true << 0 << 0;
        QTest::newRow("a sign-in") << QStringList{"signed in"} << false << true << 1 << 1;
        QTest::newRow("a sign-in, offline") << QStringList{"signed in"} << false << false << 0 << 1;
        // This event reports the user without touching the signed-in flag, so the status sees
        // signed in before and after.
        QTest::newRow("signed in at start is no sign-in")
            << QStringList{"user changed"} << true << true << 0 << 0;
        QTest::newRow("signed out and in again")
            << QStringList{"signed out", "signed in"} << true << true << 1 << 1;
    }

    void triggers() {
        QFETCH(QStringList, events);
        QFETCH(bool, signedIn);
        QFETCH(bool, online);
        QFETCH(int, starts);
        QFETCH(int, badges);
        SyncManager manager;
        // The status reads this flag through a reference, so the loop can change the answer
        // between events; it must be declared before the status that uses it. The online answer is
        // a copy and keeps its starting value whatever networkReported() says.
        bool signedInNow = signedIn;
        SyncStatus status(
            manager, [&signedInNow] { return signedInNow; }, [online] { return online; });
        QSignalSpy counted(&manager, &SyncManager::changed);
        for (const QString& event : events) {
            if (event == QLatin1String("first frame")) {
                status.firstFrame();
            } else if (event == QLatin1String("timer")) {
                status.timerFired();
            } else if (event == QLatin1String("online")) {
                status.networkReported(true);
            } else if (event == QLatin1String("offline")) {
                status.networkReported(false);
            } else if (event == QLatin1String("minimised")) {
                status.windowMinimizedOrHidden();
            } else if (event == QLatin1String("activated")) {
                status.windowActivated();
            } else if (event == QLatin1String("focus lost")) {
                status.focusLost();
            } else if (event == QLatin1String("signed in") || event == QLatin1String("signed out")) {
                // The flag has to change before the report, because the report carries no user and
                // the status asks the callback for the new state.
                signedInNow = event == QLatin1String("signed in");
                status.userReported();
            } else if (event == QLatin1String("user changed")) {
                status.userReported();
            }
        }
        QCOMPARE(status.automaticStarts(), starts);
        QCOMPARE(counted.count(), badges); // a run without a token sends nothing; a badge refresh tells
        // A run without a token online says that a sign-in is needed.
        QCOMPARE(manager.needsSignIn(), starts > 0);
    }

    // A product whose create the server failed (5xx) and the bill that names it are sent as soon as
    // the server serves again (its probe answers), not with the next timer.
    void whatTheServerFailedGoesOnceItServesAgain() {
        const QString email = QStringLiteral("failing@shop.test");
        const DevServerFixture::SignedIn owner = server.createAccount(email, QStringLiteral("secret1"));
        SettingsProvider settings;
        AppProviders providers(&settings);
        // The login comes before syncStatus() creates the status, so it starts out signed in and
        // the pushes seen later are not those of a sign-in.
        QVERIFY(runTask(providers.user().loginUser(email, QStringLiteral("secret1"), false)));
        providers.syncStatus(); // signed in before it: no run of its own
        ServerAnswerMonitor probe;
        // At 50 ms a probe can be repeated many times within the 5000 ms waits below.
        probe.setProbeInterval(std::chrono::milliseconds(50));
        const Product tea = test_support::storeShopProduct(QStringLiteral("Tea"));
        test_support::enterPurchase(QStringLiteral("Ali"), tea, 3, QStringLiteral("PUR-1"));
        DevFault failing;
        failing.status = 503;
        // One failure is enough: the first create gets the 503 and the next one reaches the
        // server's table.
        failing.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), failing);
        runTask(providers.product().syncUnsyncedProducts()); // the server fails it
        QCOMPARE(server.inServerRows(owner.id, QStringLiteral("products")).size(), 0);

        // From here no push is asked for. The waiting macro keeps the event loop running, so the
        // recovery has to come from the probe and the sync status.
        QTRY_COMPARE_WITH_TIMEOUT(server.inServerRows(owner.id, QStringLiteral("purchases")).size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(providers.syncManager().pendingCount(), 0, 5000);
        const qint64 teaServerId = SqlRows::scalar(
            DatabaseService::db(), QStringLiteral("SELECT serverId FROM products WHERE id = ?"), {*tea.id});
        const QJsonArray lines = server.inServerRows(owner.id, QStringLiteral("purchase_items"));
        QCOMPARE(lines.size(), 1);
        // The bill was entered with the local product id; on the server its line must carry the id
        // the server gave the product, so the product has to arrive first.
        QCOMPARE(lines.first().toObject().value(QStringLiteral("productId")).toInteger(), teaServerId);
        runTask(TokenStore::clear());
    }

    // The tooltip of waiting changes names each refused one cut before the first character that would
    // not fit whole ("Category " and the name, 80 characters at most), and so each row waiting for an
    // account with the right to send it: a name of thousands of characters makes no huge tooltip.
    void theTooltipCutsLongNamesBetweenWholeCharacters_data() {
        // The prefix counts towards the limit: "Category " takes 9 of the 80 characters and leaves
        // 71 for the name.
        addCutNameRows(QStringLiteral("Category "), RowNames::nameLength);
    }

    void theTooltipCutsLongNamesBetweenWholeCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Rows left by an earlier case or data row would add to the refused changes, of which
        // exactly one is expected.
        env.resetDatabase();
        const QString createdOn = QStringLiteral("2026-01-02T09:00:00.000");
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO categories (name, status, createdOn) VALUES (?, 1, ?)"),
                         {name, createdOn});
        const qint64 category =
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MAX(id) FROM categories"));
        IdempotencyKey::renew(QStringLiteral("categories"), category, createdOn);
        // The refusal is noted under the same table and row id as the key renewed just above.
        IdempotencyKey::noteRefusal(QStringLiteral("categories"), category,
                                    QStringLiteral("The name has already been taken (422)"));
        SyncManager manager;
        SyncStatus status(
            manager, [] { return true; }, [] { return true; });
        // The callback hands over the name at full length, so any cut seen in the tooltip was made
        // by the status.
        status.setWaitingForRights([&name] { return QStringList{QStringLiteral("Category ") + name}; });
        manager.refreshPendingCount();
        // The refused changes may arrive after refreshPendingCount() has returned, so the tooltip
        // is read only once the one entry is there.
        QTRY_COMPARE(manager.refusedChanges().size(), 1);
        QCOMPARE(
            status.tooltip(),
            QStringLiteral("1 change(s) the server refused — tap to review\nRefused by the server:\n• ") +
                shown +
                QStringLiteral(
                    ": The name has already been taken (422)\nWaiting for an account with the right "
                    "to send them: ") +
                shown);
    }

private:
    // Members are built in this order and destroyed in reverse, so the environment exists before
    // the server starts and outlasts it.
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(SyncStatusTest)
#include "sync_status_test.moc"
