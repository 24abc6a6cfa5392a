#pragma once

#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/values/currency_format.h"
#include "core/widgets/app_theme.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_screen.h"
#include "providers/locale_provider.h"
#include "support/fake_connectivity_monitor.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QTest>

// The ground of the tests of the till in the program's own look (its font and style sheet), in a
// window of the sizes the till is made for, offline. A test class derives from it beside QObject,
// calls installLook() from initTestCase(), startCase() from init() and endCase() from cleanup().
class TillWindowCase {
protected:
    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

    void installLook() {
        ConnectivityMonitor::setInstance(monitor);
        monitor->setConnected(false);
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    // A case that went online ends there: the next one starts offline again.
    void startCase() {
        env.resetDatabase();
        monitor->setConnected(false);
    }

    void endCase() {
        Preferences::instance().remove(QString::fromLatin1(LocaleProvider::preferenceKey));
        Lang::setCurrent(AppLanguage::en);
        CurrencyFormat::setSaved(CurrencyFormat());
    }

    // The language the next shell starts in.
    static void startIn(bool urdu) {
        Preferences::instance().setValue(QString::fromLatin1(LocaleProvider::preferenceKey),
                                         urdu ? QStringLiteral("ur") : QStringLiteral("en"));
    }

    // The shell's window shown at that size, and the till opened in it; nothing when either fails.
    static PosScreen* openTillAt(ShellFixture& shell, QSize window) {
        shell.root().resize(window);
        shell.root().show();
        if (!QTest::qWaitForWindowExposed(&shell.root())) {
            return nullptr;
        }
        auto* till = qobject_cast<PosScreen*>(shell.open(AppRoutes::pos));
        return till != nullptr && shell.root().size() == window ? till : nullptr;
    }
};
