#include "providers/sync/sync_status.h"
#include "providers/sync/sync_manager.h"
#include "support/fake_connectivity_monitor.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

// When automatic pushes start. The manager has nothing to send and no token, so every run it is
// asked for ends at once; what counts is whether it was asked.
class SyncStatusTest : public QObject {
    Q_OBJECT

private slots:
    void triggers_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("badges");
        QTest::newRow("first frame") << QStringList{"first frame"} << true << true << 1 << 1;
        QTest::newRow("first frame, nobody signed in")
            << QStringList{"first frame"} << false << true << 0 << 1;
        QTest::newRow("first frame, offline") << QStringList{"first frame"} << true << false << 0 << 1;
        QTest::newRow("timer") << QStringList{"timer"} << true << true << 1 << 0;
        QTest::newRow("online at start is no return") << QStringList{"online"} << true << true << 0 << 0;
        QTest::newRow("the network comes back") << QStringList{"offline", "online"} << true << true << 1 << 1;
        QTest::newRow("a drop alone") << QStringList{"offline"} << true << true << 0 << 0;
        QTest::newRow("minimised, then active again")
            << QStringList{"minimised", "activated"} << true << true << 2 << 1;
        QTest::newRow("minimised twice counts once")
            << QStringList{"minimised", "minimised"} << true << true << 1 << 0;
        QTest::newRow("focus lost and back")
            << QStringList{"focus lost", "activated"} << true << true << 0 << 0;
        QTest::newRow("a sign-in") << QStringList{"signed in"} << false << true << 1 << 1;
        QTest::newRow("a sign-in, offline") << QStringList{"signed in"} << false << false << 0 << 1;
        QTest::newRow("signed in at start is no sign-in")
            << QStringList{"user changed"} << true << true << 0 << 0;
        QTest::newRow("signed out and in again")
            << QStringList{"signed out", "signed in"} << true << true << 1 << 1;
    }

    void triggers() {
        QFETCH(QStringList, events);
        QFETCH(bool, signedIn);
        QFETCH(bool, online);
        QFETCH(int, starts);
        QFETCH(int, badges);
        SyncManager manager;
        bool signedInNow = signedIn;
        SyncStatus status(
            manager, [&signedInNow] { return signedInNow; }, [online] { return online; });
        QSignalSpy counted(&manager, &SyncManager::changed);
        for (const QString& event : events) {
            if (event == QLatin1String("first frame")) {
                status.firstFrame();
            } else if (event == QLatin1String("timer")) {
                status.timerFired();
            } else if (event == QLatin1String("online")) {
                status.networkReported(true);
            } else if (event == QLatin1String("offline")) {
                status.networkReported(false);
            } else if (event == QLatin1String("minimised")) {
                status.windowMinimizedOrHidden();
            } else if (event == QLatin1String("activated")) {
                status.windowActivated();
            } else if (event == QLatin1String("focus lost")) {
                status.focusLost();
            } else if (event == QLatin1String("signed in") || event == QLatin1String("signed out")) {
                signedInNow = event == QLatin1String("signed in");
                status.userReported();
            } else if (event == QLatin1String("user changed")) {
                status.userReported();
            }
        }
        QCOMPARE(status.automaticStarts(), starts);
        QCOMPARE(counted.count(), badges); // a run without a token sends nothing; a badge refresh tells
        // A run without a token online says that a sign-in is needed.
        QCOMPARE(manager.needsSignIn(), starts > 0);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(SyncStatusTest)
#include "sync_status_test.moc"
