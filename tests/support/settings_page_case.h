#pragma once

#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/values/currency_format.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/dashboard_screen/settings/settings_screen.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "services/local_settings_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <memory>

// The ground of the settings page's tests: the program's shell, the development server, the owner
// signed in here (and, online, on the server with a token of its own account), and the page opened
// by its route. The machine starts offline. A test class derives from it beside QObject, calls
// installFakes() from initTestCase(), startCase() from init() and endCase() from cleanup().
class SettingsPageCase {
protected:
    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    DevServerFixture::SignedIn account;
    QString accountEmail;

    void installFakes() { ConnectivityMonitor::setInstance(monitor); }

    void startCase() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        Lang::setCurrent(AppLanguage::en);
        CurrencyFormat::setSaved(CurrencyFormat());
        account = {};
        shell = std::make_unique<ShellFixture>();
    }

    void endCase() {
        closeOpenDialogs();
        shell.reset();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        Lang::setCurrent(AppLanguage::en);
    }

    // The owner signed in here; online, also an account of the server whose token is stored
    // (password "secret1", as here).
    void signInOwner(bool online) {
        test_support::signInOwner(*shell);
        if (online) {
            static int accounts = 0;
            accountEmail = QStringLiteral("settings%1@shop.test").arg(++accounts);
            account = server.createAccount(accountEmail, QStringLiteral("secret1"));
            runTask(TokenStore::setToken(account.token));
            monitor->setConnected(true);
        }
    }

    // A settings row stored here as it stands (each section's fields written as given); sent marks
    // it as the server's.
    static void storeSettings(const Settings& row, bool sent = false) {
        LocalSettingsService& store = LocalSettingsService::instance();
        store.init();
        store.saveAllSections(row);
        if (sent) {
            store.updateSyncStatus(*store.getSettings()->id);
        }
    }
    // The business card's three required fields.
    static Settings businessSettings() {
        Settings row;
        row.companyName = QStringLiteral("Corner Shop");
        row.phone = QStringLiteral("042-1234567");
        row.address = QStringLiteral("12 Mall Road");
        return row;
    }
    // The five required fields: the page shows its full face.
    static Settings completeSettings() {
        Settings row = businessSettings();
        row.printerType = QStringLiteral("80mm Thermal");
        row.posPin = QStringLiteral("1234");
        return row;
    }

    // The newest toast has this text; an empty one: no toast is shown.
    static void expectToast(const QString& text) {
        if (text.isEmpty()) {
            QTest::qWait(20);
            QVERIFY(!lastToast().has_value());
            return;
        }
        QTRY_VERIFY(lastToast().has_value());
        QCOMPARE(lastToast()->message, text);
    }

    SettingsScreen* openSettings() { return shell->openLoaded<SettingsScreen>(AppRoutes::settings); }
    SettingsScreen* screen() const { return qobject_cast<SettingsScreen*>(shell->page()); }
    SettingsProvider& settings() const { return shell->providers().settings(); }
    static std::optional<Settings> storedSettings() { return LocalSettingsService::instance().getSettings(); }

    template <typename Widget = QWidget> Widget* find(const QString& name) const {
        return screen() ? screen()->findChild<Widget*>(name) : nullptr;
    }
    void click(const QString& name) const {
        auto* button = find<QAbstractButton>(name);
        QVERIFY2(button != nullptr, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
        // A click lands on what is under the pointer: the page is laid out and scrolls the button into
        // view first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget* above = button->parentWidget(); above != nullptr; above = above->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
                scroll->ensureWidgetVisible(button);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                break;
            }
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Replaces a field's text as a user types it.
    void type(const QString& name, const QString& text) const {
        auto* field = find<QLineEdit>(name);
        QVERIFY2(field != nullptr, qPrintable(name));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    void typeLines(const QString& name, const QString& text) const {
        auto* field = find<QPlainTextEdit>(name);
        QVERIFY2(field != nullptr, qPrintable(name));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // The business card's three required fields, typed.
    void typeRequiredBusiness() const {
        type(QStringLiteral("companyNameField"), QStringLiteral("Corner Shop"));
        type(QStringLiteral("phoneField"), QStringLiteral("042-1234567"));
        typeLines(QStringLiteral("addressField"), QStringLiteral("12 Mall Road"));
    }
    QString syncState() const {
        auto* label = find<QLabel>(QStringLiteral("settingsSyncStateText"));
        return label ? label->text() : QString();
    }
};
