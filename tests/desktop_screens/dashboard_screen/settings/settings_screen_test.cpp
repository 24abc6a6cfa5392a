#include "core/shell/app_config.h"
#include "core/shell/app_version.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/auth_screens/splash_screen.h"
#include "desktop_screens/dashboard_screen/settings/widgets/software_update_section.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "providers/locale_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/update_service.h"
#include "support/forced_failure.h"
#include "support/scripted_pin_pad.h"
#include "support/settings_page_case.h"

#include <QCoroTimer>
#include <QtTest>

namespace {
// The update check the page runs in place of the real one: it counts its calls and answers once the
// test releases it.
struct HeldUpdateCheck {
    static inline int calls = 0;
    static inline bool released = false;
    static inline UpdateCheckResult answer = UpdateCheckResult::failed;
};

QCoro::Task<UpdateCheckResult> heldUpdateCheck(QWidget*) {
    ++HeldUpdateCheck::calls;
    while (!HeldUpdateCheck::released) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    co_return HeldUpdateCheck::answer;
}

const char* savedToastOf(const QString& section) {
    if (section == QLatin1String("business")) {
        return "Business settings saved";
    }
    if (section == QLatin1String("receipt")) {
        return "Receipt settings saved";
    }
    if (section == QLatin1String("tax")) {
        return "Tax settings saved";
    }
    return "PIN saved";
}
} // namespace

// The settings page as a whole: its faces, the first-setup footer, the outcome of each card's save,
// the sync state, the rights, the update check and the language.
class SettingsScreenTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    BusyButton* completeButton() const { return find<BusyButton>(QStringLiteral("completeSetupButton")); }
    bool sideMenuShown() const { return screen()->page()->sideMenu()->isVisibleTo(screen()); }

private slots:
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() {
        UpdateService::setManualCheck({});
        AppConfig::instance().setUpdatePublicKey(QString());
        endCase();
    }

    void footerFollowsTheRequiredFields_data() {
        QTest::addColumn<bool>("pinStored");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("four fields, no PIN")
            << false << "Fill Company Name, Phone, Address & Printer Type to finish." << false;
        QTest::newRow("all five") << true << "All required info is filled — click Save to finish setup."
                                  << true;
    }

    // The name, phone and address typed; the printer type is the receipt card's default.
    void footerFollowsTheRequiredFields() {
        QFETCH(bool, pinStored);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        signInOwner(false);
        if (pinStored) {
            Settings pin;
            pin.posPin = QStringLiteral("1234");
            storeSettings(pin, false);
        }
        QVERIFY(openSettings());
        QCOMPARE(screen()->face(), SettingsScreen::Face::wizard);
        QVERIFY(!sideMenuShown());
        QVERIFY(find(QStringLiteral("dependencyNote")));
        typeRequiredBusiness();
        QTRY_COMPARE(settings().editCopy().printerType,
                     std::optional<QString>(QStringLiteral("80mm Thermal")));
        auto* label = find<QLabel>(QStringLiteral("setupFooterHint"));
        QCOMPARE(label->text(), hint);
        QVERIFY(
            label->styleSheet().contains(enabled ? AppTheme::success().name() : AppTheme::warning().name()));
        QCOMPARE(completeButton()->isEnabled(), enabled);
    }

    // Online, with the server slow to answer: the button turns while the four cards are stored, then
    // the dashboard opens in the page's place.
    void completingTheSetupOpensTheDashboard() {
        signInOwner(true);
        Settings pin;
        pin.posPin = QStringLiteral("1234");
        storeSettings(pin, false);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        QTRY_VERIFY(completeButton()->isEnabled());
        DevFault slow;
        slow.delayMs = 400;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/business"), slow);
        click(QStringLiteral("completeSetupButton"));
        QTRY_VERIFY(completeButton() && completeButton()->isBusy());
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        const Settings stored = *storedSettings();
        QCOMPARE(stored.companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
        QCOMPARE(stored.printerType, std::optional<QString>(QStringLiteral("80mm Thermal")));
        QCOMPARE(stored.isSynced, std::optional<qint64>(1));
        QVERIFY(settings().isSetupComplete());
    }

    // The receipt card stores the last required field: the page turns into the full one in place,
    // with the side menu, without "Save & Complete Setup".
    void lastRequiredFieldStoredByACardTurnsThePageFull() {
        signInOwner(false);
        Settings row = businessSettings();
        row.posPin = QStringLiteral("1234");
        storeSettings(row, false);
        SettingsScreen* page = openSettings();
        QVERIFY(page);
        QCOMPARE(page->face(), SettingsScreen::Face::wizard);
        QTRY_VERIFY(settings().isRequiredComplete());
        click(QStringLiteral("saveReceiptButton"));
        QTRY_COMPARE(page->face(), SettingsScreen::Face::full);
        QCOMPARE(shell->page(), page);
        QVERIFY(sideMenuShown());
        QVERIFY(!find(QStringLiteral("setupFooter")));
        QVERIFY(find(QStringLiteral("passwordSection")));
        QCOMPARE(find<QLineEdit>(QStringLiteral("companyNameField"))->text(), QStringLiteral("Corner Shop"));
    }

    void sectionSaves_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("state");
        for (const char* section : {"business", "receipt", "tax", "security"}) {
            QTest::addRow("%s, server accepts", section) << section << "accepted" << true << "Synced";
            QTest::addRow("%s, server answers 500", section) << section << "500" << true << "Not Synced";
            QTest::addRow("%s, server times out", section) << section << "time-out" << false << "Not Synced";
            QTest::addRow("%s, local write fails", section)
                << section << "local failure" << false << "Synced";
        }
    }

    // Each card's save, online over a row the server has: the toast, whether the wizard folds the card
    // into its "— Saved" tile, and the sync state in the page's header.
    void sectionSaves() {
        QFETCH(QString, section);
        QFETCH(QString, outcome);
        QFETCH(bool, saved);
        QFETCH(QString, state);
        signInOwner(true);
        storeSettings(businessSettings(), true);
        QVERIFY(openSettings());
        QCOMPARE(syncState(), QStringLiteral("Synced"));
        if (section == QLatin1String("receipt")) {
            QTRY_VERIFY(settings().editCopy().printerType.has_value());
        }

        const QString route = QStringLiteral("/settings/") + section;
        if (outcome == QLatin1String("500")) {
            DevFault refused;
            refused.status = 500;
            server.faults().set(QStringLiteral("POST"), route, refused);
        } else if (outcome == QLatin1String("time-out")) {
            ApiClient::setTimeLimit(std::chrono::milliseconds(200));
            DevFault slow;
            slow.delayMs = 1000;
            server.faults().set(QStringLiteral("POST"), route, slow);
        } else if (outcome == QLatin1String("local failure")) {
            failUpdatesOf(DatabaseService::instance().database(), QStringLiteral("settings"),
                          QStringLiteral("updatedOn"));
        }
        AppNotifier::reset();
        std::unique_ptr<ScriptedPinPad> pad;
        if (section == QLatin1String("security")) {
            pad = std::make_unique<ScriptedPinPad>(
                QList<std::optional<QString>>{QStringLiteral("4321"), QStringLiteral("4321")});
            click(QStringLiteral("changePinButton"));
        } else {
            click(QStringLiteral("save") + section.at(0).toUpper() + section.mid(1) +
                  QStringLiteral("Button"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(lastToast().has_value(), 10000);
        const test_support::ShownToast toast = *lastToast();
        if (saved) {
            QCOMPARE(toast.type, AppNotifType::success);
            QCOMPARE(toast.message, QString::fromUtf8(savedToastOf(section)));
            QTRY_VERIFY(find(section + QStringLiteral("SavedTile")));
            QVERIFY(screen()->savedSections().contains(section));
        } else {
            QCOMPARE(toast.type, AppNotifType::error);
            if (section == QLatin1String("business")) {
                QCOMPARE(toast.message, QStringLiteral("Save failed. Please try again."));
            } else {
                QVERIFY2(toast.message.startsWith(QLatin1String("Save failed: ")), qPrintable(toast.message));
            }
            QTest::qWait(20);
            QVERIFY(!find(section + QStringLiteral("SavedTile")));
            QVERIFY(screen()->savedSections().isEmpty());
        }
        QCOMPARE(syncState(), state);
    }

    // "Edit" opens the card again, its fields filled from the edit copy.
    void editReopensASavedCard() {
        signInOwner(false);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        click(QStringLiteral("saveBusinessButton"));
        QTRY_VERIFY(find(QStringLiteral("businessSavedTile")));
        QVERIFY(!find(QStringLiteral("companyNameField")));
        QCOMPARE(find<QLabel>(QStringLiteral("businessSavedLabel"))->text(),
                 QStringLiteral("Business Information — Saved"));
        click(QStringLiteral("businessEditButton"));
        QTRY_VERIFY(find(QStringLiteral("companyNameField")));
        QCOMPARE(find<QLineEdit>(QStringLiteral("companyNameField"))->text(), QStringLiteral("Corner Shop"));
        QVERIFY(!screen()->savedSections().contains(QStringLiteral("business")));
    }

    // Offline, a card's save leaves the row waiting: "Not Synced"; a push once online sends it.
    void syncStateFollowsAnOfflineSaveAndAPush() {
        signInOwner(true);
        monitor->setConnected(false);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        click(QStringLiteral("saveBusinessButton"));
        QTRY_VERIFY(find(QStringLiteral("businessSavedTile")));
        QCOMPARE(syncState(), QStringLiteral("Not Synced"));
        monitor->setConnected(true);
        runTask(shell->providers().syncManager().flush(false));
        QTRY_COMPARE(syncState(), QStringLiteral("Synced"));
        QCOMPARE(storedSettings()->isSynced, std::optional<qint64>(1));
    }

    void rightsDecideTheFace_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("denied");
        QTest::newRow("view only") << QStringList{"view"} << true;
        QTest::newRow("view and edit") << QStringList{"view", "edit"} << false;
    }

    void rightsDecideTheFace() {
        QFETCH(QStringList, actions);
        QFETCH(bool, denied);
        signInStaff(*shell, {{QStringLiteral("settings"), actions}});
        QVERIFY(openSettings());
        QCOMPARE(screen()->face() == SettingsScreen::Face::denied, denied);
        QCOMPARE(find<QLabel>(QStringLiteral("accessDeniedTitle")) != nullptr, denied);
        QCOMPARE(find(QStringLiteral("setupFooter")) != nullptr, !denied);
        QCOMPARE(find(QStringLiteral("businessSection")) != nullptr, !denied);
    }

    void updateCheck_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("toast");
        QTest::newRow("up to date")
            << int(UpdateCheckResult::upToDate)
            << QStringLiteral("You are on the latest version (%1)").arg(AppVersion::text());
        QTest::newRow("failed") << int(UpdateCheckResult::failed)
                                << QStringLiteral("Update check failed. Check your internet.");
        QTest::newRow("offered") << int(UpdateCheckResult::updateAvailable) << QString();
    }

    // Two presses while the check runs start one check; the button turns meanwhile.
    void updateCheck() {
        QFETCH(int, result);
        QFETCH(QString, toast);
        HeldUpdateCheck::calls = 0;
        HeldUpdateCheck::released = false;
        HeldUpdateCheck::answer = static_cast<UpdateCheckResult>(result);
        UpdateService::setManualCheck(&heldUpdateCheck);
        // A key to check installers with: the card offers the check.
        AppConfig::instance().setUpdatePublicKey(QString::fromLatin1(QByteArray(32, 'k').toBase64()));
        signInOwner(false);
        storeSettings(completeSettings(), false);
        QVERIFY(openSettings());
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        QVERIFY(find<QLabel>(QStringLiteral("currentVersion"))
                    ->text()
                    .endsWith(QStringLiteral(": ") + AppVersion::text()));
        AppNotifier::reset();
        click(QStringLiteral("checkForUpdatesButton"));
        auto* card = find<SoftwareUpdateSection>(QStringLiteral("softwareUpdateSection"));
        auto* button = find<QPushButton>(QStringLiteral("checkForUpdatesButton"));
        QVERIFY(card->isChecking());
        QCOMPARE(card->buttonText(), QStringLiteral("Checking..."));
        QVERIFY(!button->isEnabled());
        runTask(screen()->checkForUpdates());
        QCOMPARE(HeldUpdateCheck::calls, 1);
        HeldUpdateCheck::released = true;
        QTRY_VERIFY(!screen()->isCheckingForUpdates());
        QVERIFY(!card->isChecking());
        QCOMPARE(card->buttonText(), QStringLiteral("Check for updates"));
        QVERIFY(button->isEnabled());
        expectToast(toast);
        QCOMPARE(HeldUpdateCheck::calls, 1);
    }

    // The splash shows the same version text as the update card.
    void splashShowsTheBuildsVersion() {
        SplashScreen splash(SignInHolders::of(shell->providers()));
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("splashVersion"))->text(),
                 QStringLiteral("Version ") + AppVersion::text());
    }

    // The finance switch is stored at once, and the side menu offers Mobile Load.
    void financeSwitch() {
        signInOwner(false);
        storeSettings(completeSettings(), false);
        QVERIFY(openSettings());
        QVERIFY(!settings().financeEnabled());
        QVERIFY(!screen()->page()->sideMenu()->entry(QStringLiteral("Mobile Load"))->isVisibleTo(screen()));
        click(QStringLiteral("financeModuleRowSwitch"));
        QVERIFY(Preferences::instance().value(QString::fromLatin1(SettingsProvider::financeKey)).toBool());
        QVERIFY(screen()->page()->sideMenu()->entry(QStringLiteral("Mobile Load"))->isVisibleTo(screen()));
        settings().setFinanceEnabled(false);
    }

    // The chip of the current language stores nothing; the other one switches the page's texts.
    void languageChips() {
        signInOwner(false);
        storeSettings(completeSettings(), false);
        QVERIFY(openSettings());
        const QString key = QString::fromLatin1(LocaleProvider::preferenceKey);
        Preferences::instance().remove(key);
        click(QStringLiteral("englishChip"));
        QTest::qWait(20);
        QVERIFY(!Preferences::instance().contains(key));
        QVERIFY(find<QAbstractButton>(QStringLiteral("englishChip"))->isChecked());
        click(QStringLiteral("urduChip"));
        QCOMPARE(Preferences::instance().string(key), QStringLiteral("ur"));
        QTRY_COMPARE(find<QLabel>(QStringLiteral("managementHeading"))->text(),
                     Lang::translate(QStringLiteral("Settings")));
        QVERIFY(find<QLabel>(QStringLiteral("managementHeading"))->text() != QStringLiteral("Settings"));
        QVERIFY(find<QAbstractButton>(QStringLiteral("urduChip"))->isChecked());
        shell->providers().locale().setLanguage(AppLanguage::en);
    }
};

QTEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"
