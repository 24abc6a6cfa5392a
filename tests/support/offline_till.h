#pragma once

#include "support/fake_connectivity_monitor.h"
#include "support/test_environment.h"

#include <QtGlobal>

// The till on a computer without a network: a connectivity monitor that says offline, and every case
// on a fresh database with the stores a sale writes to opened (products, orders, cash entries,
// digital accounts and SIMs). Create one as a member of the test class and call its steps from
// initTestCase and init.
class OfflineTill {
public:
    static constexpr qint64 cashier = 1; // the signed-in cashier's user id

    void install();   // initTestCase
    void startCase(); // init

private:
    TestEnvironment _env;
    FakeConnectivityMonitor* _monitor = new FakeConnectivityMonitor;
};
