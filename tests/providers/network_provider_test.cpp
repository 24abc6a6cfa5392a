/*
 * Checks that a provider starts out online, learns the real state only through the event loop, and
 * from then on follows each report of the fake monitor at once, in agreement with NetworkHelper.
 */
#include "core/network/network_helper.h"
#include "providers/network_provider.h"
#include "support/fake_connectivity_monitor.h"

#include <QSignalSpy>
#include <QtTest>

class NetworkProviderTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        monitor = new FakeConnectivityMonitor;
        ConnectivityMonitor::setInstance(monitor);
    }

    void onlineUntilTheFirstReportThenFollowsEveryReport() {
        monitor->setConnected(false);
        NetworkProvider provider;
        QSignalSpy changed(&provider, &NetworkProvider::changed);
        QVERIFY(provider.isOnline());
        // The first report needs a running event loop, so the offline state set above shows only
        // after this wait.
        QVERIFY(changed.wait(1000));
        QVERIFY(!provider.isOnline());
        QVERIFY(!NetworkHelper::isConnected());

        monitor->report(true);
        QVERIFY(provider.isOnline());
        QVERIFY(NetworkHelper::isConnected());
        monitor->report(true); // listeners hear every report, changed or not
        // One signal from the first report and one from each report(true): 1 + 2 = 3.
        QCOMPARE(changed.count(), 3);
        monitor->report(false);
        QVERIFY(!provider.isOnline());
    }

private:
    FakeConnectivityMonitor* monitor = nullptr;
};

QTEST_GUILESS_MAIN(NetworkProviderTest)
#include "network_provider_test.moc"
