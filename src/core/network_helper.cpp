/*
 * Allows syncing only with a connection and a non-empty stored token; offline, the token store is
 * not even asked.
 */
#include "core/network_helper.h"

#include "core/connectivity_monitor.h"
#include "core/token_store.h"

bool NetworkHelper::isConnected() {
    return ConnectivityMonitor::instance().isConnected();
}

QCoro::Task<bool> NetworkHelper::canSync() {
    if (!isConnected()) {
        co_return false;
    }
    const std::optional<QString> token = co_await TokenStore::getToken();
    co_return token.has_value() && !token->isEmpty();
}
