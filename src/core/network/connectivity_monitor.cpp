#include "core/network/connectivity_monitor.h"

#include "core/network/system_connectivity_monitor.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
QPointer<ConnectivityMonitor>& slot() {
    static QPointer<ConnectivityMonitor> monitor;
    return monitor;
}
} // namespace

ConnectivityMonitor& ConnectivityMonitor::instance() {
    if (slot().isNull()) {
        slot() = new SystemConnectivityMonitor(QCoreApplication::instance());
    }
    return *slot();
}

void ConnectivityMonitor::setInstance(ConnectivityMonitor* monitor) {
    if (!slot().isNull() && slot() != monitor) {
        delete slot().data();
    }
    slot() = monitor;
    if (monitor != nullptr && monitor->parent() == nullptr) {
        monitor->setParent(QCoreApplication::instance());
    }
}
