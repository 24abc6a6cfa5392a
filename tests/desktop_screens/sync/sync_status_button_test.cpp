#include "core/localization/app_language.h"
#include "core/security/token_store.h"
#include "desktop_screens/sync/sync_status_button.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/local_pending_delete_service.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QCoroTimer>
#include <QLabel>
#include <QtTest>

namespace {
QCoro::Task<void> slowPush() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
}
} // namespace

// The header's sync button shows the manager's state; a tap starts a run; it cannot be tapped while
// one runs.
class SyncStatusButtonTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }
    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    void faces_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        QTest::newRow("synced") << int(AppLanguage::en) << 0 << "Synced"
                                << "All synced";
        QTest::newRow("three pending") << int(AppLanguage::en) << 3 << "Sync (3)"
                                       << "3 change(s) pending — tap to sync";
        QTest::newRow("synced, Urdu") << int(AppLanguage::ur) << 0 << Lang::urduTable().value("Synced")
                                      << Lang::urduTable().value("All synced");
        QTest::newRow("pending stays English in Urdu") << int(AppLanguage::ur) << 2 << "Sync (2)"
                                                       << "2 change(s) pending — tap to sync";
    }

    void faces() {
        QFETCH(int, language);
        QFETCH(int, pending);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        Lang::setCurrent(static_cast<AppLanguage>(language));
        for (int i = 0; i < pending; ++i) {
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 100 + i);
        }
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncStatusButton button;
        button.show();
        QTRY_COMPARE(button.caption(), caption);
        QCOMPARE(button.toolTip(), tip);
        QVERIFY(button.isEnabled());
    }

    void disabledWhileARunGoes() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(TokenStore::setToken(QStringLiteral("token")));
        providers.syncManager().addPushStep(QStringLiteral("products"), [] { return slowPush(); });
        SyncStatusButton button;
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QTRY_COMPARE(button.caption(), QStringLiteral("Syncing"));
        QVERIFY(!button.isEnabled());
        QCOMPARE(button.toolTip(), QStringLiteral("Syncing…"));
        QTRY_VERIFY_WITH_TIMEOUT(button.isEnabled(), 3000);
        QCOMPARE(button.caption(), QStringLiteral("Synced"));
        runTask(TokenStore::clear());
    }

private:
    TestEnvironment env;
};

QTEST_MAIN(SyncStatusButtonTest)
#include "sync_status_button_test.moc"
