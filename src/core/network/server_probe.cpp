/*
 * Sends one request through ApiClient and reduces the outcome to yes or no: a completed send is
 * true, a std::exception false.
 */
#include "core/network/server_probe.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"

QCoro::Task<bool> ServerProbe::answers() {
    try {
        co_await ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/updates/latest"))));
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}
