#include "providers/network_provider.h"

#include "core/network/connectivity_monitor.h"

#include <QTimer>

NetworkProvider::NetworkProvider(QObject* parent)
    : QObject(parent) {
    // The first reading is taken from the event loop, as the first report of the monitor.
    QTimer::singleShot(0, this, [this] { updateStatus(ConnectivityMonitor::instance().isConnected()); });
    connect(&ConnectivityMonitor::instance(), &ConnectivityMonitor::reported, this, &NetworkProvider::updateStatus);
}

void NetworkProvider::updateStatus(bool connected) {
    _isOnline = connected;
    emit changed();
}
