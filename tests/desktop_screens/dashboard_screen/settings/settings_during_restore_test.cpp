#include "core/localization/app_language.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/pin_pad.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/auth_screens/sign_in_holders.h"
#include "desktop_screens/dashboard_screen/home/dashboard_screen.h"
#include "desktop_screens/dashboard_screen/settings/settings_screen.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "dev_fault_table.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_provider.h"
#include "services/backup_rebuild.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_settings_service.h"
#include "services/restore_gate.h"
#include "support/held_answer.h"
#include "support/held_restore.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/scripted_pin_pad.h"
#include "support/sent_shop.h"
#include "support/server_calls.h"
#include "support/settings_page_case.h"
#include "support/shell_fixture.h"
#include "support/wizard_paints.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextCursor>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {
const QString restoreRunning = QStringLiteral(
    "A restore of your data is running, so nothing was stored. Try again when it has finished.");
const QString restoredMeanwhile = QStringLiteral(
    "Save failed: The settings were restored meanwhile, so nothing was stored. Check them and save again.");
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

// The restored shop with a receipt footer and a tax percentage of its own.
const QByteArray restoredReceiptAndTax =
    R"([{"id": 7, "companyName": "Restored Shop", "phone": "021-7654321", "address": "9 Mall Road",)"
    R"( "printerType": "58mm", "posPin": "4321", "footerMessage": "Thanks from the restored shop",)"
    R"( "taxPercent": 7.5, "updatedOn": "2026-01-02T09:00:00.000"}])";

void writeBackup(const QString& path, const QByteArray& settings) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"success": true, "data": {"settings": )" + settings + "}}");
    }
}

const QString typedGaveWay = QStringLiteral("The restored settings replaced what was typed here and not saved.");

// A screen open from before a restore until after it, besides the settings page.
enum class OpenScreen { home, till, pinLock };
} // namespace

Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(HeldRestore::End)
Q_DECLARE_METATYPE(OpenScreen)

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
    QString companyShown() const { return fieldShown(QStringLiteral("companyNameField")); }
    QString fieldShown(const QString& name) const {
        auto* field = find<QLineEdit>(name);
        return field ? field->text() : QString();
    }
    QString linesShown(const QString& name) const {
        auto* field = find<QPlainTextEdit>(name);
        return field ? field->toPlainText() : QString();
    }
    QString printerShown() const {
        auto* box = find<QComboBox>(QStringLiteral("printerTypeBox"));
        return box ? box->currentText() : QString();
    }
    // The page with every card made (the cards below the first come one at a turn).
    void waitForEveryCard() const { QTRY_VERIFY(find<QWidget>(QStringLiteral("taxSection")) != nullptr); }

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

    // Ends the restore with what the user does (a click, a key) queued behind the settings' reading,
    // which the restore's end queues; the page's rebuild, which the reading queues, comes behind it.
    // Whether it came once the settings were read, on the page made before (stillOld).
    bool queuedAsTheRestoreEnds(const std::function<void()>& act, const std::function<bool()>& stillOld) {
        const int taken = settings().restoresTaken();
        bool done = false;
        bool inThatTurn = false;
        restoring.reset();
        QMetaObject::invokeMethod(
            this,
            [&] {
                inThatTurn = settings().restoresTaken() == taken + 1 && stillOld();
                act();
                done = true;
            },
            Qt::QueuedConnection);
        return QTest::qWaitFor([&done] { return done; }) && inThatTurn;
    }
    bool clickQueuedAsTheRestoreEnds(const QString& button, const std::function<bool()>& stillOld) {
        return queuedAsTheRestoreEnds([this, button] { click(button); }, stillOld);
    }

    // The text of a one-line field or of a field of lines.
    static QString textOf(const QWidget* field) {
        if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
            return line->text();
        }
        const auto* lines = qobject_cast<const QPlainTextEdit*>(field);
        return lines ? lines->toPlainText() : QString();
    }
    // A key typed at the end of a field's text.
    static void typeAtEnd(QWidget* field, char key) {
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            line->end(false);
        } else if (auto* lines = qobject_cast<QPlainTextEdit*>(field)) {
            lines->moveCursor(QTextCursor::End);
        }
        QTest::keyClick(field, key);
    }

    // The accounts as the server holds them: nothing waits to be sent, so a restore may replace the
    // tables.
    static void markUsersSent() {
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE users SET serverId = id, isSynced = 1"));
    }

    // A restore brought to the phase with a backup of these settings, that ends the way given (one
    // that ends while its backup downloads changes nothing).
    void restoreAndEnd(Phase phase, const QByteArray& settings, HeldRestore::End end) {
        restoreUpTo(phase, settings, end);
        endRestore(end);
    }

    // The shop sent to the server under a new account (this e-mail), which holds a backup of the owner
    // and the restored shop's settings: the backup stops after its first bytes until the hold answered
    // opens.
    std::shared_ptr<DevHold> serveHeldBackup(const QString& email) {
        sentShopOnline(server, *monitor, email, {});
        const QJsonObject owner{
            {"id", 900},       {"name", "Owner"}, {"email", "owner@shop.test"},
            {"role", "owner"}, {"status", true},  {"createdOn", "2026-01-01T08:00:00.000"}};
        auto hold = std::make_shared<DevHold>();
        DevFault held;
        held.status = 200;
        held.body = R"({"success": true, "users": [)" + QJsonDocument(owner).toJson(QJsonDocument::Compact) +
                    R"(], "data": {"settings": )" + restoredSettings + "}}";
        held.hold = hold;
        held.sentBeforeHold = 10;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), held);
        return hold;
    }

    // The owner's shop, set up and sent: the settings page shows its full face.
    void setUpShop() {
        signInOwner(false);
        markUsersSent();
        storeSettings(completeSettings(), true);
        settings().init();
        runTask(settings().loadSettings());
    }

    // The page opened on these stored settings, showing this face with every card made.
    bool pageOpenedOn(const Settings& stored, SettingsScreen::Face face) {
        storeSettings(stored, true);
        settings().init();
        runTask(settings().loadSettings());
        if (openSettings() == nullptr || screen()->face() != face) {
            return false;
        }
        waitForEveryCard();
        return true;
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
        // The company stored once the restore has ended; none: the first-setup wizard (the restored
        // shop has no settings).
        QTest::addColumn<QString>("companyAfter");
        // The company the page then shows: the restored one, or, when the restore left the settings
        // as they were, the one typed and not saved.
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<bool>("urdu");
        const QString before = QStringLiteral("Corner Shop");
        const QString typed = QStringLiteral("Corner Shop & Co");
        const QString restored = QStringLiteral("Restored Shop");
        QTest::newRow("while the backup downloads")
            << Phase::downloading << noSettings << HeldRestore::End::commits << before << typed << false;
        QTest::newRow("while the backup downloads, in the Urdu window")
            << Phase::downloading << noSettings << HeldRestore::End::commits << before << typed << true;
        QTest::newRow("while the tables are rebuilt, then committed")
            << Phase::rebuilding << restoredSettings << HeldRestore::End::commits << restored << restored << false;
        QTest::newRow("while the tables are rebuilt, then undone")
            << Phase::rebuilding << noSettings << HeldRestore::End::isUndone << before << typed << false;
        QTest::newRow("rebuilt from a backup without settings, before the end")
            << Phase::committed << noSettings << HeldRestore::End::commits << QString() << QString() << false;
        QTest::newRow("rebuilt from a backup with other settings, before the end")
            << Phase::committed << restoredSettings << HeldRestore::End::commits << restored << restored << false;
    }

    void thePageShowsTheShopAsItWasUntilTheRestoreEnds() {
        QFETCH(Phase, phase);
        QFETCH(QByteArray, backupSettings);
        QFETCH(HeldRestore::End, end);
        QFETCH(QString, companyAfter);
        QFETCH(QString, shownAfter);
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

        QSignalSpy read(&settings(), &SettingsProvider::changed);
        endRestore(end);
        QTRY_VERIFY(!read.isEmpty());
        if (companyAfter.isEmpty()) {
            QTRY_COMPARE(screen()->face(), SettingsScreen::Face::wizard);
        } else {
            QCOMPARE(settings().editCopy().companyName, std::optional<QString>(shownAfter));
            QTRY_COMPARE(companyShown(), shownAfter);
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
        const auto hold = serveHeldBackup(QStringLiteral("settings-restore@shop.test"));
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

    // The page opened before the restore (as it is when the restore starts from its own card) and
    // left open, nothing asked of the settings meanwhile: once the restore has ended every card shows
    // what the restore left, and a save stores nothing that was read before it.
    void aPageOpenThroughTheRestoreShowsWhatItLeft_data() {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QByteArray>("backupSettings");
        QTest::addColumn<HeldRestore::End>("end");
        // What the cards show once the restore has ended; no company: the first-setup wizard.
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("printer");
        QTest::newRow("rebuilt from a backup with other settings")
            << Phase::rebuilding << restoredSettings << HeldRestore::End::commits << QStringLiteral("Restored Shop")
            << QStringLiteral("021-7654321") << QStringLiteral("9 Mall Road") << QStringLiteral("58mm");
        QTest::newRow("rebuilt from a backup without settings")
            << Phase::rebuilding << noSettings << HeldRestore::End::commits << QString() << QString() << QString()
            << QString();
        QTest::newRow("the rebuild undone")
            << Phase::rebuilding << restoredSettings << HeldRestore::End::isUndone << QStringLiteral("Corner Shop")
            << QStringLiteral("042-1234567") << QStringLiteral("12 Mall Road") << QStringLiteral("80mm Thermal");
        QTest::newRow("ended while the backup downloaded")
            << Phase::downloading << restoredSettings << HeldRestore::End::commits << QStringLiteral("Corner Shop")
            << QStringLiteral("042-1234567") << QStringLiteral("12 Mall Road") << QStringLiteral("80mm Thermal");
    }

    void aPageOpenThroughTheRestoreShowsWhatItLeft() {
        QFETCH(Phase, phase);
        QFETCH(QByteArray, backupSettings);
        QFETCH(HeldRestore::End, end);
        QFETCH(QString, company);
        QFETCH(QString, phone);
        QFETCH(QString, address);
        QFETCH(QString, printer);
        setUpShop();
        QVERIFY(openSettings() != nullptr);
        waitForEveryCard();
        QSignalSpy read(&settings(), &SettingsProvider::changed);
        restoreAndEnd(phase, backupSettings, end);
        // The settings are looked at again once the restore has ended, whatever it did.
        QTRY_VERIFY(!read.isEmpty());

        if (company.isEmpty()) {
            QTRY_COMPARE(screen()->face(), SettingsScreen::Face::wizard);
            QCOMPARE(companyShown(), QString());
            // Nothing of the shop as it was is there to be stored.
            click(QStringLiteral("saveBusinessButton"));
            expectToast(QStringLiteral("Company name, phone & address are required"));
            QVERIFY(!storedSettings().has_value());
            return;
        }
        QTRY_COMPARE(companyShown(), company);
        waitForEveryCard();
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        QVERIFY(sideMenuShown());
        QCOMPARE(fieldShown(QStringLiteral("phoneField")), phone);
        QCOMPARE(linesShown(QStringLiteral("addressField")), address);
        QCOMPARE(printerShown(), printer);

        click(QStringLiteral("saveBusinessButton"));
        expectToast(QStringLiteral("Business settings saved"));
        QCOMPARE(storedSettings()->companyName, std::optional<QString>(company));
        QCOMPARE(storedSettings()->phone, std::optional<QString>(phone));
        QCOMPARE(storedSettings()->address, std::optional<QString>(address));
        QCOMPARE(storedSettings()->printerType, std::optional<QString>(printer));
    }

    // The screens besides the settings page, open from before the restore until after it, show the
    // shop it left: the home dashboard's setup alert and menu, the till's header, the PIN lock's PIN.
    void otherScreensOpenThroughTheRestoreShowWhatItLeft_data() {
        QTest::addColumn<OpenScreen>("open");
        QTest::addColumn<QByteArray>("backupSettings");
        // The PIN tapped on the lock, and whether it opens the dashboard.
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the home dashboard, restored without settings")
            << OpenScreen::home << noSettings << QString() << false;
        QTest::newRow("the till's header") << OpenScreen::till << restoredSettings << QString() << false;
        QTest::newRow("the PIN lock, the restored PIN")
            << OpenScreen::pinLock << restoredSettings << QStringLiteral("4321") << true;
        QTest::newRow("the PIN lock, the PIN from before")
            << OpenScreen::pinLock << restoredSettings << QStringLiteral("1234") << false;
    }

    void otherScreensOpenThroughTheRestoreShowWhatItLeft() {
        QFETCH(OpenScreen, open);
        QFETCH(QByteArray, backupSettings);
        QFETCH(QString, pin);
        QFETCH(bool, opens);
        setUpShop();
        QWidget* page = shell->open(open == OpenScreen::till ? AppRoutes::pos : AppRoutes::dashboard);
        if (open == OpenScreen::pinLock) {
            // A session that can send: the right PIN opens the dashboard at once.
            runTask(TokenStore::setToken(QStringLiteral("lock-token")));
            runTask(PinLockScreen::route(page, SignInHolders::of(shell->providers()), AppRoutes::dashboard));
            page = shell->page();
            QVERIFY(qobject_cast<PinLockScreen*>(page) != nullptr);
        }
        restoreAndEnd(Phase::rebuilding, backupSettings, HeldRestore::End::commits);

        switch (open) {
        case OpenScreen::home: {
            auto* home = qobject_cast<DashboardScreen*>(page);
            QVERIFY(home != nullptr);
            QTRY_VERIFY(home->findChild<QWidget*>(QStringLiteral("setupAlert"))->isVisibleTo(home));
            QVERIFY(!home->sideMenu()->isVisibleTo(home));
            break;
        }
        case OpenScreen::till:
            QTRY_COMPARE(page->findChild<QLabel*>(QStringLiteral("headerCompanyName"))->text(),
                         QStringLiteral("Restored Shop"));
            break;
        case OpenScreen::pinLock: {
            QTRY_COMPARE(settings().settings()->posPin, std::optional<QString>(QStringLiteral("4321")));
            PinPad* pad = qobject_cast<PinLockScreen*>(page)->pad();
            for (const QChar digit : pin) {
                QTest::mouseClick(pad->findChild<QPushButton*>(QStringLiteral("pinKey") + digit), Qt::LeftButton);
            }
            if (opens) {
                QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
            } else {
                expectToast(QStringLiteral("Incorrect PIN. Try again."));
                QCOMPARE(shell->page(), page);
            }
            break;
        }
        }
    }

    // What was typed into the cards and not saved during a restore stays through a load another
    // screen asks for and through a refused save; once the restore has ended it stays when the
    // restore left the settings as they were, and gives way to the restored shop, saying so, when it
    // did not. The next save then stores what the page shows.
    void whatWasTypedDuringTheRestore_data() {
        QTest::addColumn<HeldRestore::End>("end");
        QTest::addColumn<QString>("companyAfter");
        QTest::addColumn<QString>("footerAfter");
        // The restored shop has no footer of its own: the card shows the one it would print.
        QTest::newRow("the restore replaced the settings")
            << HeldRestore::End::commits << QStringLiteral("Restored Shop") << QStringLiteral("Thank you for shopping with us!");
        QTest::newRow("the restore was undone")
            << HeldRestore::End::isUndone << QStringLiteral("Corner Shop & Co") << QStringLiteral("Come again");
    }

    void whatWasTypedDuringTheRestore() {
        QFETCH(HeldRestore::End, end);
        QFETCH(QString, companyAfter);
        QFETCH(QString, footerAfter);
        setUpShop();
        QVERIFY(openSettings() != nullptr);
        waitForEveryCard();
        restoreUpTo(Phase::rebuilding, restoredSettings, end);
        type(QStringLiteral("companyNameField"), QStringLiteral("Corner Shop & Co"));
        typeLines(QStringLiteral("footerField"), QStringLiteral("Come again"));
        click(QStringLiteral("saveBusinessButton"));
        expectToast(QStringLiteral("Save failed: ") + restoreRunning);
        // The PIN lock and the till's header read the settings meanwhile.
        runTask(settings().loadSettings(true));
        runTask(settings().loadSettings(false));
        QCOMPARE(linesShown(QStringLiteral("footerField")), QStringLiteral("Come again"));
        QCOMPARE(settings().editCopy().footerMessage, std::optional<QString>(QStringLiteral("Come again")));
        QCOMPARE(settings().editCopy().companyName, std::optional<QString>(QStringLiteral("Corner Shop & Co")));

        QSignalSpy read(&settings(), &SettingsProvider::changed);
        endRestore(end);
        QTRY_VERIFY(!read.isEmpty());
        QTRY_COMPARE(companyShown(), companyAfter);
        waitForEveryCard();
        QCOMPARE(linesShown(QStringLiteral("footerField")), footerAfter);
        QCOMPARE(ShellFixture::toastMessages().contains(typedGaveWay), end == HeldRestore::End::commits);

        AppNotifier::reset();
        click(QStringLiteral("saveBusinessButton"));
        expectToast(QStringLiteral("Business settings saved"));
        QCOMPARE(storedSettings()->companyName, std::optional<QString>(companyAfter));
    }

    // A save asked for as the restore ends, before the settings are read again at the window's next
    // turn: over a restored shop it stores nothing of what the page read before, and says why; when
    // the restore left the settings as they were, it is stored.
    void aSaveAsTheRestoreEnds_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<HeldRestore::End>("end");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("printerStored");
        QTest::addColumn<QString>("footerStored");
        const QString receipt = QStringLiteral("saveReceiptButton");
        const QString business = QStringLiteral("saveBusinessButton");
        QTest::newRow("the restore replaced the settings")
            << receipt << HeldRestore::End::commits << restoredMeanwhile << QStringLiteral("58mm")
            << QString();
        QTest::newRow("the restore was undone")
            << receipt << HeldRestore::End::isUndone << QStringLiteral("Receipt settings saved")
            << QStringLiteral("80mm Thermal") << QStringLiteral("Come again");
        // The business card says it in the same words; the footer typed stays unsaved.
        QTest::newRow("the business card, the restore replaced the settings")
            << business << HeldRestore::End::commits << restoredMeanwhile << QStringLiteral("58mm")
            << QString();
        QTest::newRow("the business card, the restore was undone")
            << business << HeldRestore::End::isUndone << QStringLiteral("Business settings saved")
            << QStringLiteral("80mm Thermal") << QString();
    }

    void aSaveAsTheRestoreEnds() {
        QFETCH(QString, button);
        QFETCH(HeldRestore::End, end);
        QFETCH(QString, said);
        QFETCH(QString, printerStored);
        QFETCH(QString, footerStored);
        setUpShop();
        QVERIFY(openSettings() != nullptr);
        waitForEveryCard();
        restoreUpTo(Phase::rebuilding, restoredSettings, end);
        typeLines(QStringLiteral("footerField"), QStringLiteral("Come again"));
        finishRebuild(end);
        restoring.reset();
        click(button);
        expectToast(said);
        QCOMPARE(storedSettings()->printerType, std::optional<QString>(printerStored));
        QCOMPARE(storedSettings()->footerMessage.value_or(QString()), footerStored);
        QTRY_COMPARE(printerShown(), printerStored);
    }

    // A save asked for once the restored settings are read, before the page has made its cards again
    // (its click waits among the window's events as they are read, the page's rebuild behind it):
    // what the old cards show was read before the restore, and nothing of it is stored; every card
    // and the first-setup footer say so in the words of a save as the restore ends. Once the page
    // shows the restored shop, a save stores it with what is then typed.
    void aSaveBeforeThePageShowsTheRestoredShop_data() {
        QTest::addColumn<QString>("button");
        // The shop before the restore: set up (the full page), or not (the wizard).
        QTest::addColumn<bool>("setUp");
        QTest::newRow("the business card") << QStringLiteral("saveBusinessButton") << true;
        QTest::newRow("the receipt card") << QStringLiteral("saveReceiptButton") << true;
        QTest::newRow("the tax card") << QStringLiteral("saveTaxButton") << true;
        // Its save follows the last key of the new PIN's confirmation.
        QTest::newRow("the PIN card") << QStringLiteral("changePinButton") << true;
        QTest::newRow("the wizard's business card") << QStringLiteral("saveBusinessButton") << false;
    }

    void aSaveBeforeThePageShowsTheRestoredShop() {
        QFETCH(QString, button);
        QFETCH(bool, setUp);
        signInOwner(false);
        markUsersSent();
        // Not set up: no PIN yet; the restored shop has one.
        Settings before = setUp ? completeSettings() : businessSettings();
        before.printerType = QStringLiteral("80mm Thermal");
        QVERIFY(pageOpenedOn(before, setUp ? SettingsScreen::Face::full : SettingsScreen::Face::wizard));
        restoreUpTo(Phase::rebuilding, restoredSettings, HeldRestore::End::commits);
        finishRebuild(HeldRestore::End::commits);

        std::function<void()> ask = [this, button] {
            click(button);
        };
        // The PIN card: the current PIN and the new one are given, and the confirmation waits for its
        // last key.
        std::optional<ScriptedPinPad> pad;
        if (button == QLatin1String("changePinButton")) {
            pad.emplace(QList<std::optional<QString>>{QStringLiteral("1234"), QStringLiteral("5555")});
            click(button);
            QTRY_VERIFY(pad->answeredAll() && openDialog<PinPadDialog>() != nullptr &&
                        openDialog<PinPadDialog>()->windowTitle() == QLatin1String("Re-enter to confirm"));
            const QPointer<PinPad> confirmation = openDialog<PinPadDialog>()->pad();
            const auto tap = [confirmation](QChar digit) {
                QTest::mouseClick(confirmation->findChild<QPushButton*>(QStringLiteral("pinKey") + digit),
                                  Qt::LeftButton);
            };
            for (int key = 0; key < 3; ++key) {
                tap(QLatin1Char('5'));
            }
            ask = [tap] {
                tap(QLatin1Char('5'));
            };
        }
        const QPointer<QLineEdit> oldName = find<QLineEdit>(QStringLiteral("companyNameField"));
        const qint64 written = DatabaseService::db().getTotalChanges();
        QVERIFY(queuedAsTheRestoreEnds(
            ask, [&oldName] { return oldName && oldName->text() == QLatin1String("Corner Shop"); }));
        expectToast(restoredMeanwhile);
        QCOMPARE(DatabaseService::db().getTotalChanges(), written);
        QCOMPARE(storedSettings()->companyName, std::optional<QString>(QStringLiteral("Restored Shop")));
        QCOMPARE(storedSettings()->printerType, std::optional<QString>(QStringLiteral("58mm")));
        QCOMPARE(storedSettings()->posPin, std::optional<QString>(QStringLiteral("4321")));

        QTRY_COMPARE(companyShown(), QStringLiteral("Restored Shop"));
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        waitForEveryCard();
        AppNotifier::reset();
        type(QStringLiteral("phoneField"), QStringLiteral("021-1111111"));
        click(QStringLiteral("saveBusinessButton"));
        expectToast(QStringLiteral("Business settings saved"));
        QCOMPARE(storedSettings()->companyName, std::optional<QString>(QStringLiteral("Restored Shop")));
        QCOMPARE(storedSettings()->phone, std::optional<QString>(QStringLiteral("021-1111111")));
        QCOMPARE(storedSettings()->address, std::optional<QString>(QStringLiteral("9 Mall Road")));
        QCOMPARE(storedSettings()->printerType, std::optional<QString>(QStringLiteral("58mm")));
        QCOMPARE(storedSettings()->posPin, std::optional<QString>(QStringLiteral("4321")));
    }

    // A key typed into a card once the restored settings are read, before the page has made its cards
    // again (it waits among the window's events as they are read, the page's rebuild behind it): the
    // card was filled before the restore, and its text does not go into the settings; the page then
    // shows the restored shop, saying that what was typed gave way. A key typed once the page shows
    // the restored shop goes in, and a save stores the restored shop with that key alone.
    void aKeyBeforeThePageShowsTheRestoredShop_data() {
        QTest::addColumn<QString>("field");
        // The settings column the field writes, and the restored value shown in it.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("setUp");
        const QString business = QStringLiteral("saveBusinessButton");
        const QString businessSaved = QStringLiteral("Business settings saved");
        QTest::newRow("the company name")
            << QStringLiteral("companyNameField") << QStringLiteral("companyName")
            << QStringLiteral("Restored Shop") << business << businessSaved << true;
        QTest::newRow("the address") << QStringLiteral("addressField") << QStringLiteral("address")
                                     << QStringLiteral("9 Mall Road") << business << businessSaved << true;
        QTest::newRow("the receipt's footer")
            << QStringLiteral("footerField") << QStringLiteral("footerMessage")
            << QStringLiteral("Thanks from the restored shop") << QStringLiteral("saveReceiptButton")
            << QStringLiteral("Receipt settings saved") << true;
        QTest::newRow("the tax percentage")
            << QStringLiteral("taxPercentField") << QStringLiteral("taxPercent") << QStringLiteral("7.5")
            << QStringLiteral("saveTaxButton") << QStringLiteral("Tax settings saved") << true;
        QTest::newRow("the wizard's company name")
            << QStringLiteral("companyNameField") << QStringLiteral("companyName")
            << QStringLiteral("Restored Shop") << business << businessSaved << false;
    }

    void aKeyBeforeThePageShowsTheRestoredShop() {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, restored);
        QFETCH(QString, button);
        QFETCH(QString, said);
        QFETCH(bool, setUp);
        signInOwner(false);
        markUsersSent();
        // Not set up: no PIN yet; the restored shop has one.
        Settings before = setUp ? completeSettings() : businessSettings();
        before.footerMessage = QStringLiteral("Come again");
        before.taxPercent = 5.0;
        QVERIFY(pageOpenedOn(before, setUp ? SettingsScreen::Face::full : SettingsScreen::Face::wizard));
        restoreUpTo(Phase::rebuilding, restoredReceiptAndTax, HeldRestore::End::commits);
        finishRebuild(HeldRestore::End::commits);
        const QVariantMap restoredRow = storedSettings()->sectionColumns();
        QCOMPARE(restoredRow.value(column).toString(), restored);

        const QPointer<QWidget> old = find<QWidget>(field);
        QVERIFY(old != nullptr);
        QString typedOld;
        QVERIFY(queuedAsTheRestoreEnds(
            [&old, &typedOld] {
                typeAtEnd(old, '9');
                typedOld = textOf(old);
            },
            [this, &old, &field] { return old && find<QWidget>(field) == old; }));
        QVERIFY2(typedOld.endsWith(QLatin1Char('9')), qPrintable(typedOld));
        QCOMPARE(settings().editCopy().sectionColumns().value(column).toString(), restored);
        QTRY_VERIFY(find<QWidget>(field) != nullptr && find<QWidget>(field) != old);
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        waitForEveryCard();
        QCOMPARE(textOf(find<QWidget>(field)), restored);
        QCOMPARE(settings().editCopy().sectionColumns(), restoredRow);
        expectToast(typedGaveWay);

        AppNotifier::reset();
        typeAtEnd(find<QWidget>(field), '5');
        QCOMPARE(settings().editCopy().sectionColumns().value(column).toString(),
                 restored + QLatin1Char('5'));
        click(button);
        expectToast(said);
        // The restored shop, with the key typed on the page made from it.
        const QVariantMap stored = storedSettings()->sectionColumns();
        for (const QString& text :
             {QStringLiteral("companyName"), QStringLiteral("address"), QStringLiteral("footerMessage"),
              QStringLiteral("taxPercent"), QStringLiteral("posPin")}) {
            const QString expected =
                restoredRow.value(text).toString() + (text == column ? QStringLiteral("5") : QString());
            QCOMPARE(stored.value(text).toString(), expected);
        }
    }

    // The first-setup save asked for as the restored shop without settings is being read, before
    // the page has made its wizard again: what was typed into the wizard before the restore is not
    // stored as the restored shop's settings.
    void theFirstSetupSaveBeforeThePageShowsTheRestoredShop() {
        signInOwner(true);
        markUsersSent();
        Settings before = completeSettings();
        before.address.reset();
        QVERIFY(pageOpenedOn(before, SettingsScreen::Face::wizard));
        typeLines(QStringLiteral("addressField"), QStringLiteral("12 Mall Road"));
        restoreUpTo(Phase::rebuilding, noSettings, HeldRestore::End::commits);
        finishRebuild(HeldRestore::End::commits);

        const QPointer<QWidget> oldFooter = find<QWidget>(QStringLiteral("completeSetupButton"));
        QVERIFY(clickQueuedAsTheRestoreEnds(QStringLiteral("completeSetupButton"),
                                            [&oldFooter] { return oldFooter && oldFooter->isEnabled(); }));
        expectToast(restoredMeanwhile);
        QTRY_COMPARE(screen()->face(), SettingsScreen::Face::wizard);
        QTRY_COMPARE(companyShown(), QString());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        // The shop's settings are the server's now, if it has any; nothing typed before went there.
        const std::optional<Settings> stored = storedSettings();
        QVERIFY(!stored || stored->companyName != std::optional<QString>(QStringLiteral("Corner Shop")));
        QVERIFY(!stored || stored->address != std::optional<QString>(QStringLiteral("12 Mall Road")));
        for (const DevRecordedRequest& request : server.requests()) {
            QVERIFY2(!request.body.contains("12 Mall Road"), qPrintable(request.path));
        }
    }

    // A section's save whose request is on its way to the server as a restore begins: the change was
    // stored here and taken by the server, and is told as saved; the mark that it was sent is not
    // written meanwhile (during the download the restore would then refuse, during the rebuild the
    // write would be refused).
    void aSaveOnItsWayAsTheRestoreBegins_data() {
        QTest::addColumn<Phase>("phase");
        QTest::newRow("the answer comes while the backup downloads") << Phase::downloading;
        QTest::newRow("the answer comes while the tables are rebuilt") << Phase::rebuilding;
    }

    void aSaveOnItsWayAsTheRestoreBegins() {
        QFETCH(Phase, phase);
        signInOwner(true);
        markUsersSent();
        storeSettings(completeSettings(), true);
        settings().init();
        runTask(settings().loadSettings());
        QVERIFY(openSettings() != nullptr);
        HeldAnswer answer;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/business"), answer.on());
        type(QStringLiteral("companyNameField"), QStringLiteral("Corner Shop & Co"));
        server.clearRequests();
        click(QStringLiteral("saveBusinessButton"));
        QTRY_COMPARE(requestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/settings/business")), 1);

        restoring.emplace();
        // The restore's own push of this device's changes sent the row (its answer waits behind the held
        // one: marked here as it marks it), and the restore counted what waits.
        LocalSettingsService::instance().updateSyncStatus(*storedSettings()->id);
        const qint64 counted = DatabaseService::db().getTotalChanges();
        if (phase == Phase::rebuilding) {
            const QString backup = env.path(QStringLiteral("backup.json"));
            writeBackup(backup, noSettings);
            rebuild.emplace(backup, HeldRestore::End::isUndone);
            QVERIFY(rebuild->waitUntilHeld());
        }
        answer.release(server);
        expectToast(QStringLiteral("Business settings saved"));
        QVERIFY(!settings().errorMessage().has_value());
        QCOMPARE(storedSettings()->companyName, std::optional<QString>(QStringLiteral("Corner Shop & Co")));
        if (phase == Phase::downloading) {
            QCOMPARE(DatabaseService::db().getTotalChanges(), counted);
        }
        endRestore(HeldRestore::End::isUndone);
    }

    // The restore as the owner starts it from the page's own card, the page left open: once it has
    // ended the page shows the restored shop, and Save Section stores and sends the restored values,
    // never the ones read before.
    void aRestoreStartedFromThePageEndsOnTheRestoredShop() {
        setUpShop();
        const auto hold = serveHeldBackup(QStringLiteral("settings-page-restore@shop.test"));
        const auto openAtTheEnd = qScopeGuard([hold] { hold->open(); });
        QVERIFY(openSettings() != nullptr);
        waitForEveryCard();
        click(QStringLiteral("restoreFromCloudButton"));
        MessageDialog* question = nullptr;
        QTRY_VERIFY((question = openDialog<MessageDialog>()) != nullptr);
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("restoreCloudAccept")), Qt::LeftButton);
        SyncProvider& restore = shell->providers().sync();
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));
        QCOMPARE(companyShown(), QStringLiteral("Corner Shop"));

        hold->open();
        QTRY_COMPARE_WITH_TIMEOUT(restore.progress(), QStringLiteral("Restore complete"), 10000);
        QTRY_COMPARE(companyShown(), QStringLiteral("Restored Shop"));
        waitForEveryCard();
        QCOMPARE(fieldShown(QStringLiteral("phoneField")), QStringLiteral("021-7654321"));
        QCOMPARE(linesShown(QStringLiteral("addressField")), QStringLiteral("9 Mall Road"));
        QCOMPARE(printerShown(), QStringLiteral("58mm"));

        server.clearRequests();
        AppNotifier::reset();
        click(QStringLiteral("saveBusinessButton"));
        expectToast(QStringLiteral("Business settings saved"));
        QCOMPARE(storedSettings()->address, std::optional<QString>(QStringLiteral("9 Mall Road")));
        const QList<DevRecordedRequest> sent = server.requests();
        const auto business = std::find_if(sent.cbegin(), sent.cend(), [](const DevRecordedRequest& request) {
            return request.method == QLatin1String("POST") && request.path.contains(QLatin1String("/settings/business"));
        });
        QVERIFY(business != sent.cend());
        // The section goes as a form: the restored values in it, none of those read before.
        QVERIFY(business->body.contains("Restored Shop"));
        QVERIFY(business->body.contains("9 Mall Road"));
        QVERIFY(!business->body.contains("Corner Shop"));
        QVERIFY(!business->body.contains("12 Mall Road"));
    }
};

QTEST_MAIN(SettingsDuringRestoreTest)
#include "settings_during_restore_test.moc"
