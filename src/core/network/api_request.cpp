/*
 * Collects the parts of one request in a value object. Each setter changes the request in place
 * and returns it, so calls can be chained, and nothing is sent or checked here.
 */
#include "core/network/api_request.h"

ApiRequest::ApiRequest(Method method, QString url)
    : _method(method)
    , _url(std::move(url)) {}

ApiRequest& ApiRequest::bearer(const QString& token) {
    _token = token;
    return *this;
}

ApiRequest& ApiRequest::jsonContentType() {
    _jsonContentType = true;
    return *this;
}

ApiRequest& ApiRequest::json(const QJsonValue& body) {
    _jsonContentType = true;
    _jsonBody = body;
    return *this;
}

// Takes back the JSON content type set by an earlier jsonContentType() or json().
ApiRequest& ApiRequest::multipart(MultipartForm form) {
    _jsonContentType = false;
    _form = std::move(form);
    return *this;
}

ApiRequest& ApiRequest::idempotencyKey(const QString& key) {
    // An empty key also removes one set earlier, so idempotencyKey() holds either nothing or a key
    // with text.
    if (key.isEmpty()) {
        _idempotencyKey.reset();
        return *this;
    }
    _idempotencyKey = key;
    return *this;
}

ApiRequest& ApiRequest::limitSilenceOnly() {
    _silenceOnly = true;
    return *this;
}

ApiRequest& ApiRequest::answerLimit(qint64 bytes) {
    _answerLimit = bytes;
    return *this;
}

ApiRequest& ApiRequest::answerInto(const QString& path) {
    _answerFile = path;
    return *this;
}

ApiRequest& ApiRequest::onProgress(Progress progress) {
    _progress = std::move(progress);
    return *this;
}
