/*
 * Checks which server addresses are accepted and in what form, and how a load combines defaults,
 * the settings file and the environment. The address rows go straight to checkedServerUrl. The
 * load test works on the shared AppConfig instance, the file at configFilePath and the
 * VAZURIR_SERVER variable, all of which outlast a single load, so its steps depend on their order.
 */
#include "core/app_config.h"
#include "core/app_error.h"
#include "support/test_environment.h"

#include <QSettings>
#include <QtTest>

class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void serverAddresses_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("accepted"); // empty: refused
        QTest::newRow("https host") << QStringLiteral("https://api.example.org") << QStringLiteral("https://api.example.org");
        // The path and its closing slash are dropped; scheme and host remain.
        QTest::newRow("https with path") << QStringLiteral("https://api.example.org/api/v1/")
                                         << QStringLiteral("https://api.example.org");
        QTest::newRow("loopback ip") << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("http://127.0.0.1:8080");
        QTest::newRow("localhost") << QStringLiteral("http://localhost:9000") << QStringLiteral("http://localhost:9000");
        QTest::newRow("ipv6 loopback") << QStringLiteral("http://[::1]:8080") << QStringLiteral("http://[::1]:8080");
        // Plain http passes in the loopback rows above, while a host on the local network is
        // refused just like a public one.
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://api.example.org") << QString();
        QTest::newRow("plain http on the lan") << QStringLiteral("http://192.168.1.20") << QString();
        QTest::newRow("another scheme") << QStringLiteral("ftp://api.example.org") << QString();
        QTest::newRow("no host") << QStringLiteral("https://") << QString();
        QTest::newRow("not an address") << QStringLiteral("api example") << QString();
    }

    void serverAddresses() {
        QFETCH(QString, given);
        QFETCH(QString, accepted);
        if (accepted.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(AppError, AppConfig::checkedServerUrl(given));
        } else {
            QCOMPARE(AppConfig::checkedServerUrl(given), accepted);
        }
    }

    void loadWritesDefaultsAndHonoursTheEnvironment() {
        // With neither file nor variable present, the first load has only the built-in defaults to
        // go by.
        QFile::remove(AppConfig::configFilePath());
        qunsetenv("VAZURIR_SERVER");
        AppConfig::instance().load();
        QCOMPARE(AppConfig::instance().serverUrl(), QString::fromLatin1(AppConfig::defaultServerUrl));
        QSettings file(AppConfig::configFilePath(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("accounts/protected_admin_email")).toString(),
                 QString::fromLatin1(AppConfig::defaultProtectedAdminEmail));

        file.setValue(QStringLiteral("accounts/initial_password"), QStringLiteral("Welcome-2027"));
        // QSettings may keep a new value in memory; sync puts it in the file before the next load.
        file.sync();
        qputenv("VAZURIR_SERVER", "http://127.0.0.1:4555");
        // One load draws on both sources: the address from the variable, the password from the
        // file.
        AppConfig::instance().load();
        QCOMPARE(AppConfig::instance().serverUrl(), QStringLiteral("http://127.0.0.1:4555"));
        QCOMPARE(AppConfig::instance().initialPasswordForPulledAccounts(), QStringLiteral("Welcome-2027"));

        qputenv("VAZURIR_SERVER", "http://shop-server.example.org");
        // A refused address in the variable makes the whole load throw.
        QVERIFY_THROWS_EXCEPTION(AppError, AppConfig::instance().load());
        qunsetenv("VAZURIR_SERVER");
        QFile::remove(AppConfig::configFilePath());
        // The instance is shared, so its address is put back as well as the variable and the file.
        AppConfig::instance().setServerUrl(QString::fromLatin1(AppConfig::defaultServerUrl));
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "app_config_test.moc"
