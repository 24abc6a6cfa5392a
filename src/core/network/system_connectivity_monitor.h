#pragma once

#include "core/network/connectivity_monitor.h"

// The operating system's network state. Where the system offers no way to ask, the computer counts
// as connected, so that nothing is held back for want of a report.
class SystemConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit SystemConnectivityMonitor(QObject* parent = nullptr);

    bool isConnected() const override;

private:
    bool _hasBackend = false;
};
