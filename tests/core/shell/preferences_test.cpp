#include "core/shell/preferences.h"
#include "support/file_mode.h"
#include "support/test_environment.h"

#include <QtTest>

// The preferences file is the user's alone: when it is made, each time it is written again (by
// replacement), and an earlier build's file readable by everyone from its next write on.
class PreferencesTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void cleanup() { Preferences::instance().useFile(env.path(QStringLiteral("preferences.ini"))); }

    void theFileIsTheUsersAlone_data() {
        QTest::addColumn<int>("earlierMode"); // -1: no file yet
        QTest::newRow("a new file") << -1;
        QTest::newRow("an earlier build's file") << 0644;
    }

    void theFileIsTheUsersAlone() {
        QFETCH(int, earlierMode);
        const QString path = env.path(QStringLiteral("preferences-%1.ini").arg(earlierMode));
        if (earlierMode >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nlanguage=en\n");
            file.close();
            QVERIFY(setFileMode(path, earlierMode));
        }
        Preferences& preferences = Preferences::instance();
        preferences.useFile(path);
        preferences.setValue(QStringLiteral("current_user_id"), 7);
        QCOMPARE(fileMode(path), 0600);
        preferences.setValue(QStringLiteral("remember_me"), true);
        preferences.remove(QStringLiteral("current_user_id"));
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(preferences.value(QStringLiteral("remember_me")).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(PreferencesTest)
#include "preferences_test.moc"
