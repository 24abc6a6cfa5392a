#pragma once

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "dev_account_server.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <algorithm>

namespace test_support {

// A JSON POST to the server under test, with the bearer token when one is given, run to its end.
inline ApiResponse postJson(const QString& path, const QJsonObject& body, const QString& token = {}) {
    ApiRequest request = ApiRequest::post(ApiConstants::url(path)).json(body);
    if (!token.isEmpty()) {
        request.bearer(token);
    }
    return runTask(ApiClient::send(request));
}

// How many of the requests the server received have this method and a path that holds `path`.
inline qint64 requestsTo(const QList<DevRecordedRequest>& all, const QString& method, const QString& path) {
    return std::count_if(all.cbegin(), all.cend(), [&](const DevRecordedRequest& request) {
        return request.method == method && request.path.contains(path);
    });
}

} // namespace test_support

using test_support::requestsTo;
