#pragma once

#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "support/fake_connectivity_monitor.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <memory>

// The ground of the tests of the till worked by the shop's owner, offline: a new database and the
// program's shell with the owner signed in, for each case. A test class derives from it beside
// QObject, calls installFakes() from initTestCase(), startCase() from init() and endCase() from
// cleanup().
class SignedInTillCase {
protected:
    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;

    PosProvider& till() const { return shell->providers().pos(); }

    void installFakes() { ConnectivityMonitor::setInstance(monitor); }

    void startCase() {
        env.resetDatabase();
        monitor->setConnected(false);
        shell = std::make_unique<ShellFixture>();
        signInOwner(*shell);
    }

    void endCase() { shell.reset(); }
};
