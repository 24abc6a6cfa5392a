#pragma once

#include "core/network/multipart_form.h"

#include <QJsonValue>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// One request to the account server, built with the conventions every remote service follows:
// a bearer token on all but sign-in and registration, "Content-Type: application/json" with a JSON
// body (and on the GET and DELETE requests whose service asks for it), or a multipart form.
//
// Each request reads at most a limit of answer bytes (ApiClient gives up past it). The limits stand
// well above what a big shop's answers take, measured on a synthetic shop of 100,000 products and a
// million orders (as the benchmarks' shops are made, 1 to 5 lines an order):
//  - every answer but the two histories below is a row, a message or one family's list; the largest,
//    the list of the 100,000 products, took about 40 MB of JSON: standardAnswerLimit, 256 MB;
//  - the full backup and the list of every order: the million orders alone took about 810 MB, the
//    whole backup about 0.85 GB: historyAnswerLimit, 2 GB.
class ApiRequest {
public:
    enum class Method { Get, Post, Put, Patch, Delete };

    static constexpr qint64 megabyte = 1024LL * 1024;
    static constexpr qint64 standardAnswerLimit = 256 * megabyte;
    static constexpr qint64 historyAnswerLimit = 2048 * megabyte;

    static ApiRequest get(const QString& url) { return ApiRequest(Method::Get, url); }
    static ApiRequest post(const QString& url) { return ApiRequest(Method::Post, url); }
    static ApiRequest put(const QString& url) { return ApiRequest(Method::Put, url); }
    static ApiRequest patch(const QString& url) { return ApiRequest(Method::Patch, url); }
    static ApiRequest remove(const QString& url) { return ApiRequest(Method::Delete, url); }

    ApiRequest& bearer(const QString& token);
    // Sends "Content-Type: application/json" without a body.
    ApiRequest& jsonContentType();
    // A JSON body, with its content type.
    ApiRequest& json(const QJsonValue& body);
    // A multipart form body; the form sets its own content type.
    ApiRequest& multipart(MultipartForm form);
    // An "Idempotency-Key" header: the server carries out a write with the same key only once and
    // answers its repeats with the first answer. An empty key sends none.
    ApiRequest& idempotencyKey(const QString& key);
    // The time limit counts silence instead of the whole exchange: it starts again with every part of
    // the answer that arrives (a large download that keeps coming is not cut off).
    ApiRequest& limitSilenceOnly();
    // The most bytes of answer this request reads (standardAnswerLimit unless set).
    ApiRequest& answerLimit(qint64 bytes);
    // The answer's body is written to this file (made anew, readable and writable by the user alone)
    // as it arrives instead of being kept in memory; the answer limit still holds. The caller makes
    // the folder and removes the file.
    ApiRequest& answerInto(const QString& path);
    // Told the bytes of answer received so far and the announced total (-1 when none was), as they
    // arrive.
    using Progress = std::function<void(qint64 received, qint64 total)>;
    ApiRequest& onProgress(Progress progress);

    Method method() const { return _method; }
    const QString& url() const { return _url; }
    const std::optional<QString>& token() const { return _token; }
    bool sendsJsonContentType() const { return _jsonContentType; }
    const std::optional<QJsonValue>& jsonBody() const { return _jsonBody; }
    const std::optional<MultipartForm>& form() const { return _form; }
    const std::optional<QString>& idempotencyKey() const { return _idempotencyKey; }
    bool limitsSilenceOnly() const { return _silenceOnly; }
    qint64 answerLimit() const { return _answerLimit; }
    const QString& answerFile() const { return _answerFile; }
    const Progress& progress() const { return _progress; }

private:
    ApiRequest(Method method, QString url);

    Method _method;
    QString _url;
    std::optional<QString> _token;
    bool _jsonContentType = false;
    std::optional<QJsonValue> _jsonBody;
    std::optional<MultipartForm> _form;
    std::optional<QString> _idempotencyKey;
    bool _silenceOnly = false;
    qint64 _answerLimit = standardAnswerLimit;
    QString _answerFile;
    Progress _progress;
};
