/*
 * Answers whether a sync can start; canSync() merely asks whether syncToken() yields a token.
 */
#include "core/network/network_helper.h"

#include "core/network/connectivity_monitor.h"
#include "core/security/token_store.h"

bool NetworkHelper::isConnected() {
    return ConnectivityMonitor::instance().isConnected();
}

QCoro::Task<bool> NetworkHelper::canSync() {
    const std::optional<QString> token = co_await syncToken();
    co_return token.has_value();
}

QCoro::Task<std::optional<QString>> NetworkHelper::syncToken() {
    // Without a connection the token store is not asked.
    if (!isConnected()) {
        co_return std::nullopt;
    }
    std::optional<QString> token = co_await TokenStore::getToken();
    // An empty stored token counts as not signed in.
    if (token && token->isEmpty()) {
        token.reset();
    }
    co_return token;
}
