#pragma once

#include "core/network/connectivity_monitor.h"

// The operating system's network state. Where the system offers no way to ask (systemCanTell()
// false), the computer counts as connected; the program then uses ServerAnswerMonitor instead.
class SystemConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit SystemConnectivityMonitor(QObject* parent = nullptr);

    bool isConnected() const override;

    // Whether the system has a network-state backend.
    static bool systemCanTell();

private:
    bool _hasBackend = false;
};
