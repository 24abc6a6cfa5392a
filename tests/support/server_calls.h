#pragma once

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QString>

namespace test_support {

// A JSON POST to the server under test, with the bearer token when one is given, run to its end.
inline ApiResponse postJson(const QString& path, const QJsonObject& body, const QString& token = {}) {
    ApiRequest request = ApiRequest::post(ApiConstants::url(path)).json(body);
    if (!token.isEmpty()) {
        request.bearer(token);
    }
    return runTask(ApiClient::send(request));
}

} // namespace test_support
