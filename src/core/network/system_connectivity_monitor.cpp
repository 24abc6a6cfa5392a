/*
 * Maps Qt's network reachability to connected or not: everything but Disconnected counts as
 * connected, an unknown state included. Whether a backend exists is settled once, in the
 * constructor; without one no signal is wired and isConnected() stays true.
 */
#include "core/network/system_connectivity_monitor.h"

#include <QDebug>
#include <QNetworkInformation>

SystemConnectivityMonitor::SystemConnectivityMonitor(QObject* parent)
    : ConnectivityMonitor(parent) {
    _hasBackend = systemCanTell();
    if (!_hasBackend) {
        return;
    }
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                emit reported(reachability != QNetworkInformation::Reachability::Disconnected);
            });
}

bool SystemConnectivityMonitor::isConnected() const {
    if (!_hasBackend) {
        return true;
    }
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool SystemConnectivityMonitor::systemCanTell() {
    // The order matters: instance() stays null until a backend has been loaded.
    return QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance() != nullptr;
}
