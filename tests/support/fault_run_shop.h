#pragma once

#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QSet>
#include <QString>

class SyncManager;

// A shop whose account server fails on demand, for the fault runs: every case starts on a fresh
// database with a new owner account signed in (its token stored) and no fault set, and ends once no
// request is in flight any more. Create one as a member of the test class and call its steps from
// initTestCase, init and cleanup.
class FaultRunShop {
public:
    // Owners are made as "<accountPrefix>N@shop.test".
    explicit FaultRunShop(QString accountPrefix);

    void install();   // initTestCase
    void startCase(); // init
    void endCase();   // cleanup

    // A late answer: the server acts after the request gave up waiting (see failRandomly).
    static DevFault lateAnswer();
    // From here on a share of the requests fail, chosen from seed: answered after the request gave
    // up (the request time limit is cut to 250 ms, the answer comes after 400), answered 503, or the
    // connection closed after the server did its work.
    void failRandomly(quint32 seed, double share = 1.0 / 3.0);
    // The server comes back whole: the requests under way end and late answers are written, the
    // faults cleared and the usual time limit restored, then everything waiting is sent (twice, as the sync
    // button would be pressed).
    void recover(SyncManager& manager);

    // The server ids of the owner's rows of a collection on the server.
    QSet<qint64> serverIds(const QString& collection);
    static QString idsText(const QSet<qint64>& ids);

    DevServerFixture& server() { return _server; }
    const DevServerFixture::SignedIn& owner() const { return _owner; }
    // How many owners were made so far (the current case's number).
    int accounts() const { return _accounts; }

private:
    QString _accountPrefix;
    TestEnvironment _env;
    DevServerFixture _server;
    FakeConnectivityMonitor* _monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn _owner;
    int _accounts = 0;
};
