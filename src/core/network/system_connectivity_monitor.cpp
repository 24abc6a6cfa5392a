#include "core/network/system_connectivity_monitor.h"

#include <QDebug>
#include <QNetworkInformation>

SystemConnectivityMonitor::SystemConnectivityMonitor(QObject* parent)
    : ConnectivityMonitor(parent) {
    _hasBackend = QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance() != nullptr;
    if (!_hasBackend) {
        qInfo().noquote() << "⚠️ No connectivity monitor on this system; the network counts as up.";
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
