/*
 * Checks the download of a shop's full backup: what an owner receives, who is refused, and how
 * broken or huge answers end. Each test makes its own account, may put a fault on GET /sync/full,
 * and then runs fullSync with a token. Faults are cleared before each run but accounts are not, so
 * the tests that run once per data row number their e-mail addresses.
 */
#include "core/network/api_request.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/remote_sync_service.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

class RemoteSyncServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { server.faults().clear(); }

    void ownerDownloadsTheBackup() {
        const auto owner = server.createAccount(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"));
        // Puts the row straight into the server's store under the owner's id, so the download is
        // tested without relying on an upload.
        server.inServer([&](DevAccountServer& dev) {
            dev.store().insert(owner.id, QStringLiteral("categories"), QJsonObject{{QStringLiteral("name"), "Snacks"}});
        });
        const QJsonObject backup = runTask(RemoteSyncService::fullSync(owner.token));
        QCOMPARE(backup.value(QStringLiteral("success")).toBool(), true);
        // Just the owner: accounts made by other tests on the same server must not show up in this
        // shop's backup.
        QCOMPARE(backup.value(QStringLiteral("users")).toArray().size(), 1);
        const QJsonArray categories = backup.value(QStringLiteral("data")).toObject().value(QStringLiteral("categories")).toArray();
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Snacks"));
    }

    void failures_data() {
        QTest::addColumn<bool>("staff");
        // 0 injects nothing, so the row tests the server's own refusal.
        QTest::addColumn<int>("injectedStatus");
        QTest::addColumn<QString>("message");
        QTest::newRow("staff account") << true << 0 << QStringLiteral("SubUser not allowed to perform full sync");
        QTest::newRow("server error") << false << 500 << QStringLiteral("Full sync failed");
        QTest::newRow("unauthorised") << false << 401 << QStringLiteral("Full sync failed");
    }

    void failures() {
        QFETCH(bool, staff);
        QFETCH(int, injectedStatus);
        QFETCH(QString, message);
        // Static, because the function is called anew for each row on the same server: the owners
        // become o1, o2 and o3.
        static int accounts = 0;
        const auto owner = server.createAccount(QStringLiteral("o%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        QString token = owner.token;
        if (staff) {
            // The last argument places the staff account under the owner made above.
            token = server.createAccount(QStringLiteral("s%1@shop.test").arg(accounts), QStringLiteral("secret1"),
                                         QStringLiteral("staff"), owner.id)
                        .token;
        }
        if (injectedStatus != 0) {
            DevFault fault;
            fault.status = injectedStatus;
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        }
        try {
            runTask(RemoteSyncService::fullSync(token));
            QFAIL("the download must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void htmlAnswerIsAnErrorNotACrash() {
        const auto owner = server.createAccount(QStringLiteral("html@shop.test"), QStringLiteral("secret1"));
        DevFault fault;
        // With status 200 the failure has to come from reading the body, not from the status.
        fault.status = 200;
        fault.body = "<html>maintenance</html>";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteSyncService::fullSync(owner.token)));
    }

    // The backup may be far larger than any other answer, up to its own limit; past it the download
    // is given up before its body is read.
    void theBackupHasALargerAnswerLimit_data() {
        QTest::addColumn<qint64>("announcedBytes");
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("1 GB, past every other answer's limit") << 1024 * ApiRequest::megabyte << false;
        // One byte over is the smallest size that must be given up.
        QTest::newRow("past the backup's limit") << ApiRequest::historyAnswerLimit + 1 << true;
    }

    void theBackupHasALargerAnswerLimit() {
        QFETCH(qint64, announcedBytes);
        QFETCH(bool, givenUp);
        static int accounts = 0;
        const auto owner =
            server.createAccount(QStringLiteral("large%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        DevFault fault;
        fault.oversizedBody = announcedBytes;
        // The size is announced without sending that many bytes, so no gigabyte is produced. Both
        // rows therefore end in an exception, and its type tells them apart.
        fault.announceOnly = true;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        try {
            runTask(RemoteSyncService::fullSync(owner.token));
            QFAIL("an answer cut short is no backup");
        } catch (const AnswerTooLargeError& error) {
            // Handlers are tried in order, so the too-large error is picked out before the general
            // one below can take it.
            QVERIFY2(givenUp, qPrintable(error.message()));
            QCOMPARE(error.message(),
                     QStringLiteral("The server's answer was too large (over 2048 MB), so it was not read."));
        } catch (const AppError& error) {
            // The 1 GB row belongs here: its size was accepted, and the download failed only
            // because the announced bytes never came.
            QVERIFY2(!givenUp, qPrintable(error.message()));
        }
    }

private:
    // Built before the server and destroyed after it, by the order of declaration.
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(RemoteSyncServiceTest)
#include "remote_sync_service_test.moc"
