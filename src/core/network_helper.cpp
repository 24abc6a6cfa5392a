#include "core/network_helper.h"

#include "core/connectivity_monitor.h"

bool NetworkHelper::isConnected() {
    return ConnectivityMonitor::instance().isConnected();
}
