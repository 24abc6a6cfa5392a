#pragma once

#include "core/network/connectivity_monitor.h"

// A connectivity monitor a test switches by hand.
class FakeConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    using ConnectivityMonitor::ConnectivityMonitor;

    bool isConnected() const override { return _connected; }
    // Changes the state and reports it, as the system does.
    void report(bool connected) {
        _connected = connected;
        emit reported(connected);
    }
    // Changes the state silently.
    void setConnected(bool connected) { _connected = connected; }

private:
    bool _connected = true;
};
