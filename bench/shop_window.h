#pragma once

// The program's window over the benchmark shop, signed in as the shop's owner, for the benchmarks that
// move between screens as a user does: the real root (MyApp) at 1440 x 1024 on the offscreen platform,
// every state holder of the program, the screens made by the route table. Nothing is sent: requests go
// to a closed port on this computer, and no token is stored. The preferences and the keychain live in
// memory and in a temporary folder, never in the user's own.

#include "bench_support.h"
#include "core/security/memory_secure_store.h"
#include "core/shell/app_config.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_theme.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/attendance_provider.h"
#include "providers/barcode_provider.h"
#include "providers/category_provider.h"
#include "providers/customer_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/low_stock_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/supplier_provider.h"
#include "providers/user_provider.h"
#include "services/database/sql_rows.h"
#include "services/local_settings_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

namespace bench {

class ShopWindow {
public:
    ShopWindow() {
        shop();
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        Preferences::instance().useFile(_folder.filePath(QStringLiteral("preferences.ini")));
        AppConfig::instance().setServerUrl(QStringLiteral("http://127.0.0.1:9"));
        const qint64 owner = SqlRows::scalar(DatabaseService::db(),
                                             QStringLiteral("SELECT id FROM users WHERE role = 'owner' LIMIT 1"));
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), owner);
        // A shop in use has finished its setup (the home dashboard shows its side menu, the settings
        // their full page): a POS PIN is added to the copy when it has none.
        LocalSettingsService::instance().init();
        Settings required = LocalSettingsService::instance().getSettings().value_or(Settings());
        if (!required.posPin || required.posPin->isEmpty()) {
            required.posPin = QStringLiteral("1234");
            LocalSettingsService::instance().saveSecurity(required);
        }
        AppTheme::apply(*qApp);
        _settings = std::make_unique<SettingsProvider>();
        _settings->init();
        QCoro::waitFor(_settings->loadSettings());
        _root = std::make_unique<MyApp>(_settings.get());
        _root->resize(1440, 1024);
        _root->show();
        QCoro::waitFor(_root->providers().user().restoreLocalSessionForPin());
    }

    AppProviders& providers() const { return _root->providers(); }
    AppNavigator& navigator() const { return _root->navigator(); }

    // Whether no state holder a screen of the benchmarks uses is reading or sending.
    bool holdersIdle() const {
        AppProviders& p = providers();
        for (const SyncedListBase* rows : {&p.product().syncedRows(), &p.barcode().syncedRows(),
                                           &p.purchase().syncedRows(), &p.customer().syncedRows(),
                                           &p.supplier().syncedRows(), &p.category().syncedRows()}) {
            if (rows->isLoading() || rows->isPushing()) {
                return false;
            }
        }
        if (p.lowStock().isLoading() || p.dashboard().isLoading()) {
            return false;
        }
        // The holders of the till and of the other screens, once a screen made them (asking for one
        // here would make it before its screen does).
        const QStringList& made = p.createdHolders();
        const auto busy = [&made](const char* holder, const auto& isBusy) {
            return made.contains(QLatin1String(holder)) && isBusy();
        };
        return !busy("PosProvider", [&p] { return p.pos().isLoading() || p.pos().isPushing(); }) &&
               !busy("ShiftProvider", [&p] { return p.shift().isLoading() || p.shift().isPushing(); }) &&
               !busy("ServiceModuleProvider", [&p] { return p.serviceModule().isLoading(); }) &&
               !busy("DigitalBankingProvider", [&p] { return p.digitalBanking().isLoading(); }) &&
               !busy("SalesDashboardProvider", [&p] { return p.salesDashboard().isLoading(); }) &&
               !busy("AttendanceProvider", [&p] { return p.attendance().loading(); });
    }

    // Opens the route as the side menu does (the screen shown is replaced) and returns once every
    // holder has been idle for quietMs in a row: the screen's first load, its push and what follows
    // them, and the closing of the screen it replaced, are over. Stops waiting after a minute.
    QCoro::Task<void> open(QString route, int quietMs = 300) {
        navigator().pushReplacementNamed(route);
        co_await settle(route, quietMs);
    }

    // Clicks the button of this object name on the screen shown (as the user's click does), and
    // returns as open() does; nothing is clicked when the screen has no such button.
    QCoro::Task<void> click(QString button, int quietMs = 300) {
        QWidget* page = navigator().currentWidget();
        auto* found = page ? page->findChild<QAbstractButton*>(button) : nullptr;
        if (!found) {
            std::fprintf(stderr, "No button %s on the screen shown\n", qPrintable(button));
            co_return;
        }
        found->click();
        co_await settle(button, quietMs);
    }

    // Returns once every holder has been idle for quietMs in a row (a minute at most); what names
    // the step in the message when it never settled.
    QCoro::Task<void> settle(QString what, int quietMs = 300) {
        QElapsedTimer all;
        all.start();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < quietMs && all.elapsed() < 60000) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (!holdersIdle()) {
                quiet.restart();
            }
        }
        if (all.elapsed() >= 60000) {
            std::fprintf(stderr, "%s did not settle within a minute\n", qPrintable(what));
        }
    }

private:
    // The window's own preferences, inside the folder of the run (which goes with the run whatever
    // happens to the window).
    QTemporaryDir _folder{inRunFolder(QStringLiteral("window-XXXXXX"))};
    std::unique_ptr<SettingsProvider> _settings;
    std::unique_ptr<MyApp> _root;
};

} // namespace bench
