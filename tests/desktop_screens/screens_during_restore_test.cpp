#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "services/backup_rebuild.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/restore_gate.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_restore.h"
#include "support/log_capture.h"
#include "support/open_dialogs.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/sent_shop.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QJsonObject>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <memory>
#include <sqlite3.h>

namespace {
// The tables the window's connection wrote rows of, while it is watched.
QStringList writtenTables;

void noteWrite(void*, int, const char*, const char* table, sqlite3_int64) {
    writtenTables.append(QString::fromUtf8(table));
}

// Watches the window's connection for rows written while it lives.
class WritesWatch {
public:
    WritesWatch() {
        writtenTables.clear();
        sqlite3_update_hook(DatabaseService::db().getHandle(), &noteWrite, nullptr);
    }
    ~WritesWatch() { sqlite3_update_hook(DatabaseService::db().getHandle(), nullptr, nullptr); }
    WritesWatch(const WritesWatch&) = delete;
    WritesWatch& operator=(const WritesWatch&) = delete;
};
} // namespace

// Every screen opened while a restore runs does its own work without a write and without a word:
// labels for products without one, the server's rows for empty tables and the pushes of unsent rows
// wait. While the backup downloads nothing is written (the restore then goes through); while the
// tables are rebuilt no write of the program's own is refused. (The development server answers one
// request at a time, so a download held there would hold the screens' own requests too: the download
// is stood for by the restore's gate and its count of what was written.)
class ScreensDuringRestoreTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    int accounts = 0;

    // The owner signed in here and on the server; products without a label; the server holds rows of
    // tables that are empty here, which a screen would take on opening.
    void shopWithWorkToDo() {
        test_support::signInOwner(*shell);
        const auto account = sentShopOnline(server, *monitor, QStringLiteral("screens%1@shop.test").arg(++accounts),
                                            {QStringLiteral("Tea"), QStringLiteral("Milk")});
        server.inServer([account](DevAccountServer& dev) {
            const QJsonObject row{{"name", "Spices"}, {"firstName", "Sana"}, {"status", 1},
                                  {"createdOn", "2026-01-02T09:00:00.000"}};
            for (const char* table : {"categories", "customers", "suppliers"}) {
                dev.store().insert(account.id, QString::fromLatin1(table), row);
            }
        });
    }

    // Opens every route past the sign-in, one after the other, and lets each do its own work.
    // Answers, per route that did something it should not have, what it did.
    QStringList openEveryRoute() {
        QStringList wrong;
        for (const AppRoute& route : AppRoutes::table()) {
            if (!AppRoutes::needsSignIn(route.name)) {
                continue;
            }
            AppNotifier::reset();
            const WritesWatch watch;
            shell->openWithoutWaiting(route.name);
            QTest::qWait(400);
            const QStringList toasts = ShellFixture::toastMessages();
            if (!toasts.isEmpty() || !writtenTables.isEmpty()) {
                wrong << route.name + QStringLiteral(": wrote ") + writtenTables.join(QLatin1Char(',')) +
                             QStringLiteral("; said ") + toasts.join(QStringLiteral(" | "));
            }
            closeOpenDialogs();
        }
        shell->open(AppRoutes::dashboard);
        return wrong;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        server.faults().clear();
        shell = std::make_unique<ShellFixture>();
        shopWithWorkToDo();
    }

    void cleanup() {
        closeOpenDialogs();
        shell.reset();
    }

    // As while the backup downloads: the restore has begun and counted what waits; whatever the
    // window's connection writes from then on makes its rebuild refuse.
    void whileTheBackupDownloads() {
        std::optional<RestoreGate::Restore> restoring{std::in_place};
        const BackupRebuild::WriteMark counted = BackupRebuild::markWrites();
        const QStringList wrong = openEveryRoute();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QCOMPARE(DatabaseService::db().getTotalChanges(), counted.changes);
        restoring.reset();
        // The labels waited for the end.
        QTRY_COMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM generated_barcodes")),
                     2);
    }

    void whileTheTablesAreRebuilt() {
        const QString backup = env.path(QStringLiteral("backup.json"));
        HeldRestore::writeBackupOfOneCategory(backup);
        std::optional<RestoreGate::Restore> restoring{std::in_place};
        HeldRestore rebuild(backup, HeldRestore::End::isUndone);
        QVERIFY(rebuild.waitUntilHeld());
        QStringList refused;
        QStringList wrong;
        {
            LogCapture log;
            wrong = openEveryRoute();
            for (const QString& line : log.lines()) {
                if (line.contains(QLatin1String("A restore of your data is running"))) {
                    refused << line;
                }
            }
        }
        rebuild.release();
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(rebuild.running()));
        restoring.reset();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ScreensDuringRestoreTest)
#include "screens_during_restore_test.moc"
