/*
 * Runs AppConfig against a real configuration file and the VAZURIR_SERVER variable, checking which
 * server addresses pass, which values load() takes over and what its errors say.
 * AppConfig::instance(), the file at configFilePath() and the environment are shared by the whole
 * process, so a test that changes the file prepares its own starting state and clears the path at
 * the end. The file tests follow one path: put bytes on disk, call load(), then compare the
 * settings or the error text, and often the bytes that are still on disk.
 */
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "support/file_mode.h"
#include "support/test_environment.h"

#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

// Qt Test runs the private slots in the order they are declared; a slot ending in _data fills the
// table for its namesake, which then runs once per row. The file helpers stand outside the slots
// so that they are not run as tests.
class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void serverAddresses_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("accepted"); // empty: refused
        QTest::newRow("https host") << QStringLiteral("https://api.example.org") << QStringLiteral("https://api.example.org");
        QTest::newRow("https with path") << QStringLiteral("https://api.example.org/api/v1/")
                                         << QStringLiteral("https://api.example.org");
        QTest::newRow("loopback ip") << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("http://127.0.0.1:8080");
        QTest::newRow("localhost") << QStringLiteral("http://localhost:9000") << QStringLiteral("http://localhost:9000");
        QTest::newRow("ipv6 loopback") << QStringLiteral("http://[::1]:8080") << QStringLiteral("http://[::1]:8080");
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
        // A file left on disk would be read instead, and the defaults checked below would not
        // show.
        QFile::remove(AppConfig::configFilePath());
        qunsetenv("VAZURIR_SERVER");
        AppConfig::instance().load();
        QCOMPARE(AppConfig::instance().serverUrl(), QString::fromLatin1(AppConfig::defaultServerUrl));
        // The file is the user's alone.
        QCOMPARE(fileMode(AppConfig::configFilePath()), 0600);
        // Opened only after load() has created the file, so what is read here is what load()
        // wrote.
        QSettings file(AppConfig::configFilePath(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("accounts/protected_admin_email")).toString(),
                 QString::fromLatin1(AppConfig::defaultProtectedAdminEmail));
        // No built-in password for pulled accounts: the file does not name one, and none applies.
        QVERIFY(!file.contains(QStringLiteral("accounts/initial_password")));
        QCOMPARE(AppConfig::instance().initialPasswordForPulledAccounts(), QString());

        file.setValue(QStringLiteral("accounts/initial_password"), QStringLiteral("Welcome-2027"));
        // setValue() changes QSettings' memory only; sync() writes it out now, so that the next
        // load() finds the password in the file.
        file.sync();
        // The variable decides the address for this load(), while the password still comes from
        // the file: both sources are used together.
        qputenv("VAZURIR_SERVER", "http://127.0.0.1:4555");
        AppConfig::instance().load();
        QCOMPARE(AppConfig::instance().serverUrl(), QStringLiteral("http://127.0.0.1:4555"));
        QCOMPARE(AppConfig::instance().initialPasswordForPulledAccounts(), QStringLiteral("Welcome-2027"));

        // An address from the environment passes the same check as any other: plain http to a host
        // that is not loopback makes load() throw instead of falling back to another address.
        qputenv("VAZURIR_SERVER", "http://shop-server.example.org");
        QVERIFY_THROWS_EXCEPTION(AppError, AppConfig::instance().load());
        qunsetenv("VAZURIR_SERVER");
        QFile::remove(AppConfig::configFilePath());
        // The instance outlives this test, and removing the file does not change the address it
        // already holds, so it is set back by hand.
        AppConfig::instance().setServerUrl(QString::fromLatin1(AppConfig::defaultServerUrl));
    }

    // Earlier builds wrote "initial_password=123456" into every new file: that value is theirs, not the
    // shop's, and counts as unset (the file itself stays as it is).
    void theInitialPasswordOfEarlierBuildsCountsAsUnset() {
        qunsetenv("VAZURIR_SERVER");
        const QString path = AppConfig::configFilePath();
        // Opening a file for writing does not create missing folders, and this test may run before
        // any load() has made them.
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray contents("[server]\nurl=https://api.vazurir.com\n[accounts]\ninitial_password=123456\n"
                                  "protected_admin_email=admin@vazurir.com\n");
        writeFile(path, contents);
        // Another password is set first, so the empty value after load() proves that load()
        // cleared it and not that it was empty all along.
        AppConfig::instance().setInitialPasswordForPulledAccounts(QStringLiteral("Welcome-2027"));
        AppConfig::instance().load();
        QCOMPARE(AppConfig::instance().initialPasswordForPulledAccounts(), QString());
        QCOMPARE(readFile(path), contents);
        // The setter follows the same rule as load(): the former value counts as unset by either
        // way in.
        AppConfig::instance().setInitialPasswordForPulledAccounts(QString::fromLatin1(AppConfig::formerInitialPassword));
        QCOMPARE(AppConfig::instance().initialPasswordForPulledAccounts(), QString());
        // Another value is the shop's own choice.
        AppConfig::instance().setInitialPasswordForPulledAccounts(QStringLiteral("1234567"));
        // This value begins with the former one and is one character longer, so the rule must
        // compare the whole value and not its beginning.
        QCOMPARE(AppConfig::instance().initialPasswordForPulledAccounts(), QStringLiteral("1234567"));
        AppConfig::instance().setInitialPasswordForPulledAccounts(QString());
        QFile::remove(path);
    }

    void malformedFileIsKeptAndNamed_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("fault");
        QTest::newRow("section left open") << QByteArray("[server\nurl=https://api.example.org\n")
                                           << QStringLiteral("line 1 should name a section");
        QTest::newRow("no equals sign") << QByteArray("; shop 12\n[server]\nurl https://api.example.org\n")
                                        << QStringLiteral("line 3 should read name=value");
        // An unknown name is reported with its section in front but without its value. The value
        // here is the one the test looks for in the message.
        QTest::newRow("misspelt setting")
            << QByteArray("[server]\nurl=https://api.example.org\n[accounts]\ninitial_pasword=Welcome-2027\n")
            << QStringLiteral("line 4 holds the unknown setting \"accounts/initial_pasword\"");
        // No section has been opened yet, so the name is reported as "url" and not as
        // "server/url".
        QTest::newRow("setting outside its section")
            << QByteArray("url=https://api.example.org\n")
            << QStringLiteral("line 1 holds the unknown setting \"url\"");
        QTest::newRow("quote left open") << QByteArray("[server]\r\nurl=\"https://api.example.org\r\n")
                                         << QStringLiteral("line 2 opens a quote");
        QTest::newRow("not text") << QByteArray("[server]\nurl=https://api.example.org\n\xff\xfe\x00\x01\n")
                                  << QStringLiteral("line 3 is not UTF-8 text");
    }

    void malformedFileIsKeptAndNamed() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, fault);
        qunsetenv("VAZURIR_SERVER");
        const QString path = AppConfig::configFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, contents);
        try {
            AppConfig::instance().load();
            // Reached only when load() returns normally; QFAIL then leaves the test function at
            // once.
            QFAIL("a malformed configuration file must stop the start");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
            // The error may name a setting but must not repeat its value, which can be a password.
            QVERIFY(!error.message().contains(QLatin1String("Welcome-2027")));
        }
        // Equal bytes show that load() neither repaired the file nor replaced it with defaults.
        QCOMPARE(readFile(path), contents);
        QFile::remove(path);
    }

    void folderInPlaceOfTheFileIsNamed() {
        const QString path = AppConfig::configFilePath();
        // mkpath() cannot make a folder where a plain file of that name exists.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        // Set up before the checks because a failing check returns early; a folder left behind
        // would keep later tests from writing their file at this path.
        const auto cleanup = qScopeGuard([&path] { QDir(path).removeRecursively(); });
        try {
            AppConfig::instance().load();
            QFAIL("a folder in place of the configuration file must stop the start");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("not a file")), qPrintable(error.message()));
        }
        QVERIFY(QFileInfo(path).isDir());
    }

    // A file the shopkeeper edited (comments, Windows line ends, a byte-order mark, a setting left
    // out) is read as it is and never written back.
    void editedFileIsReadAndNotRewritten() {
        qunsetenv("VAZURIR_SERVER");
        const QString path = AppConfig::configFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray contents(
            "\xEF\xBB\xBF; the shop's own server\r\n[server]\r\nurl = https://pos.example.org\r\n"
            "\r\n# the rest as shipped\r\n[accounts]\r\ninitial_password=Welcome-2027\r\n");
        writeFile(path, contents);
        AppConfig::instance().load();
        QCOMPARE(AppConfig::instance().serverUrl(), QStringLiteral("https://pos.example.org"));
        QCOMPARE(AppConfig::instance().initialPasswordForPulledAccounts(), QStringLiteral("Welcome-2027"));
        // The file leaves this setting out: the default applies in memory, and the byte comparison
        // below shows it is not added to the file.
        QCOMPARE(AppConfig::instance().protectedAdminEmail(),
                 QString::fromLatin1(AppConfig::defaultProtectedAdminEmail));
        QCOMPARE(readFile(path), contents);
        QFile::remove(path);
        AppConfig::instance().setServerUrl(QString::fromLatin1(AppConfig::defaultServerUrl));
        AppConfig::instance().setInitialPasswordForPulledAccounts(QString());
    }

private:
    // WriteOnly empties an existing file first, and without the Text flag line ends are written
    // exactly as given. The file is closed when the function returns, so a load() straight after
    // sees all the bytes.
    static void writeFile(const QString& path, const QByteArray& contents) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // A file that cannot be opened gives an empty array, so a deleted file fails the comparison
    // with the contents written before.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Built with the test object, so it is in place before the first test function and lasts until
    // after the last.
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "app_config_test.moc"
