/*
 * Keeps the one monitor of the whole program and makes it on first use, choosing the system's own
 * where it can tell the network state and the server's answers otherwise.
 */
#include "core/network/connectivity_monitor.h"

#include "core/network/server_answer_monitor.h"
#include "core/network/system_connectivity_monitor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

namespace {
// A QPointer empties itself when the application deletes its child, so slot() never keeps a
// dangling monitor.
QPointer<ConnectivityMonitor>& slot() {
    static QPointer<ConnectivityMonitor> monitor;
    return monitor;
}
} // namespace

ConnectivityMonitor& ConnectivityMonitor::instance() {
    if (slot().isNull()) {
        if (SystemConnectivityMonitor::systemCanTell()) {
            slot() = new SystemConnectivityMonitor(QCoreApplication::instance());
        } else {
            qInfo().noquote() << "No connectivity monitor on this system; the account server's answers "
                                 "tell whether it is up.";
            slot() = new ServerAnswerMonitor(QCoreApplication::instance());
        }
    }
    return *slot();
}

bool ConnectivityMonitor::hasInstance() {
    return !slot().isNull();
}

void ConnectivityMonitor::setInstance(ConnectivityMonitor* monitor) {
    // Setting the monitor already in place must not delete it.
    if (!slot().isNull() && slot() != monitor) {
        delete slot().data();
    }
    slot() = monitor;
    // A monitor that has a parent stays with that parent.
    if (monitor != nullptr && monitor->parent() == nullptr) {
        monitor->setParent(QCoreApplication::instance());
    }
}
