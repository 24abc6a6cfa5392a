#include "desktop_screens/dashboard_screen/home/dashboard_screen.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "providers/sync/sync_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/restore_gate.h"
#include "support/held_restore.h"
#include "support/sent_shop.h"
#include "support/settings_page_case.h"
#include "support/wizard_paints.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <optional>

namespace {
const QString restoreRunning = QStringLiteral(
    "A restore of your data is running, so nothing was stored. Try again when it has finished.");
const QString restoreRunningInUrdu = QStringLiteral(
    "آپ کے ڈیٹا کی بحالی جاری ہے، اس لیے کچھ محفوظ نہیں ہوا۔ بحالی مکمل ہونے پر دوبارہ کوشش کریں۔");

// How far the restore is when the page is opened.
enum class Phase {
    // Begun, its backup still on its way: nothing of the tables has changed.
    downloading,
    // The rebuild holds the file, inside its transaction, the whole backup read.
    rebuilding,
    // The rebuilt tables are committed; the restore has not ended yet (its log shortened, the
    // session bound again).
    committed,
};

// The backup's settings: none (a list without a row), or the restored shop's.
const QByteArray noSettings = "[]";
const QByteArray restoredSettings =
    R"([{"id": 7, "companyName": "Restored Shop", "phone": "021-7654321", "address": "9 Mall Road",)"
    R"( "printerType": "58mm", "posPin": "4321", "updatedOn": "2026-01-02T09:00:00.000"}])";

void writeBackup(const QString& path, const QByteArray& settings) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"success": true, "data": {"settings": )" + settings + "}}");
    }
}
} // namespace

Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(HeldRestore::End)

// The settings page while a restore runs shows the shop as it was, whatever the restore has done to
// the settings table by then (cleared it, or rebuilt it from a backup without settings): never the
// first-setup wizard of a new shop, and the side menu stays. A save asked for meanwhile is refused
// with the restore's sentence and writes nothing. Once the restore has ended the page shows the
// restored shop.
class SettingsDuringRestoreTest : public QObject, public SettingsPageCase {
    Q_OBJECT

    std::optional<RestoreGate::Restore> restoring;
    std::optional<HeldRestore> rebuild;

    bool sideMenuShown() const { return screen()->page()->sideMenu()->isVisibleTo(screen()); }
    QString companyShown() const {
        auto* field = find<QLineEdit>(QStringLiteral("companyNameField"));
        return field ? field->text() : QString();
    }

    // A restore begun and brought to the phase; the backup carries the settings given.
    void restoreUpTo(Phase phase, const QByteArray& settings, HeldRestore::End end) {
        restoring.emplace();
        if (phase == Phase::downloading) {
            return;
        }
        const QString backup = env.path(QStringLiteral("backup.json"));
        writeBackup(backup, settings);
        rebuild.emplace(backup, end);
        QVERIFY(rebuild->waitUntilHeld());
        if (phase == Phase::committed) {
            finishRebuild(end);
        }
    }

    void finishRebuild(HeldRestore::End end) {
        rebuild->release();
        if (end == HeldRestore::End::commits) {
            runTask(rebuild->running());
        } else {
            QVERIFY_THROWS_EXCEPTION(AppError, runTask(rebuild->running()));
        }
        rebuild.reset();
    }

    // The restore ends, as it does after its rebuild (or its download) whatever the outcome.
    void endRestore(HeldRestore::End end) {
        if (rebuild) {
            finishRebuild(end);
        }
        restoring.reset();
    }

    // The accounts as the server holds them: nothing waits to be sent, so a restore may replace the
    // tables.
    static void markUsersSent() {
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE users SET serverId = id, isSynced = 1"));
    }

    // The owner's shop, set up and sent: the settings page shows its full face.
    void setUpShop() {
        signInOwner(false);
        markUsersSent();
        storeSettings(completeSettings(), true);
        settings().init();
        runTask(settings().loadSettings());
    }

private slots:
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() {
        // A failed case leaves nothing held for the next.
        rebuild.reset();
        restoring.reset();
        endCase();
    }

    void thePageShowsTheShopAsItWasUntilTheRestoreEnds_data() {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QByteArray>("backupSettings");
        QTest::addColumn<HeldRestore::End>("end");
        // The company the page shows once the restore has ended; none: the first-setup wizard (the
        // restored shop has no settings).
        QTest::addColumn<QString>("companyAfter");
        QTest::addColumn<bool>("urdu");
        const QString before = QStringLiteral("Corner Shop");
        const QString restored = QStringLiteral("Restored Shop");
        QTest::newRow("while the backup downloads")
            << Phase::downloading << noSettings << HeldRestore::End::commits << before << false;
        QTest::newRow("while the backup downloads, in the Urdu window")
            << Phase::downloading << noSettings << HeldRestore::End::commits << before << true;
        QTest::newRow("while the tables are rebuilt, then committed")
            << Phase::rebuilding << restoredSettings << HeldRestore::End::commits << restored << false;
        QTest::newRow("while the tables are rebuilt, then undone")
            << Phase::rebuilding << noSettings << HeldRestore::End::isUndone << before << false;
        QTest::newRow("rebuilt from a backup without settings, before the end")
            << Phase::committed << noSettings << HeldRestore::End::commits << QString() << false;
        QTest::newRow("rebuilt from a backup with other settings, before the end")
            << Phase::committed << restoredSettings << HeldRestore::End::commits << restored << false;
    }

    void thePageShowsTheShopAsItWasUntilTheRestoreEnds() {
        QFETCH(Phase, phase);
        QFETCH(QByteArray, backupSettings);
        QFETCH(HeldRestore::End, end);
        QFETCH(QString, companyAfter);
        QFETCH(bool, urdu);
        if (urdu) {
            Lang::setCurrent(AppLanguage::ur);
        }
        setUpShop();
        restoreUpTo(phase, backupSettings, end);

        QVERIFY(openSettings() != nullptr);
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        QVERIFY(sideMenuShown());
        QCOMPARE(companyShown(), QStringLiteral("Corner Shop"));
        QVERIFY(settings().isSetupComplete());

        // A save asked for meanwhile writes nothing and says why.
        const qint64 written = DatabaseService::db().getTotalChanges();
        type(QStringLiteral("companyNameField"), QStringLiteral("Corner Shop & Co"));
        click(QStringLiteral("saveBusinessButton"));
        expectToast(urdu ? QStringLiteral("محفوظ کرنا ناکام رہا: ") + restoreRunningInUrdu
                         : QStringLiteral("Save failed: ") + restoreRunning);
        QCOMPARE(DatabaseService::db().getTotalChanges(), written);
        QVERIFY(sideMenuShown());

        endRestore(end);
        if (companyAfter.isEmpty()) {
            QTRY_COMPARE(screen()->face(), SettingsScreen::Face::wizard);
        } else {
            QTRY_COMPARE(companyShown(), companyAfter);
            QCOMPARE(screen()->face(), SettingsScreen::Face::full);
            QVERIFY(sideMenuShown());
        }
        QCOMPARE(storedSettings().has_value(), !companyAfter.isEmpty());
        if (storedSettings()) {
            QCOMPARE(storedSettings()->companyName, std::optional<QString>(companyAfter));
        }
    }

    // The restore as the owner starts it, the server's backup held after its first bytes until the
    // test lets it go: the page opened again meanwhile shows the shop as it was and refuses a save;
    // once the restore has ended it shows the restored shop, without being opened again.
    void aRestoreFromTheServerEndsOnTheRestoredShop() {
        setUpShop();
        sentShopOnline(server, *monitor, QStringLiteral("settings-restore@shop.test"), {});
        const QJsonObject owner{
            {"id", 900},       {"name", "Owner"}, {"email", "owner@shop.test"},
            {"role", "owner"}, {"status", true},  {"createdOn", "2026-01-01T08:00:00.000"}};
        const auto hold = std::make_shared<DevHold>();
        DevFault held;
        held.status = 200;
        held.body = R"({"success": true, "users": [)" + QJsonDocument(owner).toJson(QJsonDocument::Compact) +
                    R"(], "data": {"settings": )" + restoredSettings + "}}";
        held.hold = hold;
        held.sentBeforeHold = 10;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), held);
        // A check that fails leaves no answer held for the cases after it.
        const auto openAtTheEnd = qScopeGuard([hold] { hold->open(); });
        SyncProvider& restore = shell->providers().sync();
        QCoro::Task<bool> running = restore.restoreFromCloud();
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));

        QVERIFY(openSettings() != nullptr);
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        QCOMPARE(companyShown(), QStringLiteral("Corner Shop"));
        click(QStringLiteral("saveReceiptButton"));
        expectToast(QStringLiteral("Save failed: ") + restoreRunning);

        hold->open();
        QVERIFY2(runTask(std::move(running)), qPrintable(restore.errorText().value_or(QString())));
        QTRY_COMPARE(companyShown(), QStringLiteral("Restored Shop"));
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        QVERIFY(sideMenuShown());
        QCOMPARE(settings().settings()->posPin, std::optional<QString>(QStringLiteral("4321")));
    }

    // The till reads the settings as it opens; the home dashboard opened after it, during the same
    // restore, still shows the shop set up: its side menu, no setup alert.
    void anotherScreenDuringTheSameRestore() {
        setUpShop();
        restoreUpTo(Phase::committed, noSettings, HeldRestore::End::commits);
        shell->open(AppRoutes::pos);
        auto* home = qobject_cast<DashboardScreen*>(shell->open(AppRoutes::dashboard));
        QVERIFY(home != nullptr);
        QVERIFY(settings().isSetupComplete());
        QVERIFY(home->sideMenu()->isVisibleTo(home));
        QVERIFY(!home->findChild<QWidget*>(QStringLiteral("setupAlert"))->isVisibleTo(home));
        QCOMPARE(settings().settings()->posPin, std::optional<QString>(QStringLiteral("1234")));

        // Once the restore has ended the settings are read again: the restored shop has none.
        endRestore(HeldRestore::End::commits);
        QTRY_VERIFY(!settings().isSetupComplete());
        QVERIFY(home->findChild<QWidget*>(QStringLiteral("setupAlert"))->isVisibleTo(home));
    }

    // Every screen opened once the rebuilt tables (of a backup without settings) are in, before the
    // restore has ended: the shop stays set up, and a screen with the side menu shows it.
    void everyScreenDuringTheRestoreKeepsTheShopSetUp_data() {
        QTest::addColumn<QString>("route");
        for (const AppRoute& route : AppRoutes::table()) {
            if (AppRoutes::needsSignIn(route.name)) {
                QTest::newRow(qPrintable(route.name)) << route.name;
            }
        }
    }

    void everyScreenDuringTheRestoreKeepsTheShopSetUp() {
        QFETCH(QString, route);
        setUpShop();
        restoreUpTo(Phase::committed, noSettings, HeldRestore::End::commits);
        QWidget* page = shell->openWithoutWaiting(route);
        QVERIFY(page != nullptr);
        // A screen that says when its first load has ended is looked at then.
        if (page->metaObject()->indexOfSignal("opened()") >= 0) {
            QSignalSpy opened(page, SIGNAL(opened()));
            QVERIFY(opened.wait(10000));
        } else {
            ShellFixture::waitForStartUp(page);
        }
        closeOpenDialogs();
        QVERIFY(settings().isSetupComplete());
        if (auto* menu = page->findChild<SideMenu*>()) {
            QVERIFY(menu->isVisibleTo(page));
        }
        endRestore(HeldRestore::End::commits);
    }

    // Settings never read before the restore, and not found during it: the page waits for the
    // restore's end, saying so, instead of offering a new shop's set-up. A backup without settings
    // then leaves a new shop's set-up, which comes whole in place of the note.
    void settingsFirstReadDuringTheRestoreWaitForItsEnd() {
        signInOwner(false);
        markUsersSent();
        storeSettings(completeSettings(), true);
        restoreUpTo(Phase::committed, noSettings, HeldRestore::End::commits);
        auto* page = qobject_cast<SettingsScreen*>(shell->open(AppRoutes::settings));
        QVERIFY(page != nullptr);
        QTRY_VERIFY(settings().waitsForRestore());
        QCOMPARE(page->face(), SettingsScreen::Face::loading);
        auto* note = page->findChild<QLabel*>(QStringLiteral("settingsRestoreNote"));
        QVERIFY(note != nullptr);
        QTRY_VERIFY(note->isVisibleTo(page));
        QCOMPARE(note->text(), QStringLiteral("Restoring your data"));

        const test_support::WizardPaints paints(page);
        endRestore(HeldRestore::End::commits);
        QTRY_COMPARE(page->face(), SettingsScreen::Face::wizard);
        QTRY_VERIFY(paints.wizardPaintedOn(page->page()));
        QVERIFY2(paints.partial().isEmpty(), qPrintable(paints.partial()));
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("settingsRestoreNote")));
    }
};

QTEST_MAIN(SettingsDuringRestoreTest)
#include "settings_during_restore_test.moc"
