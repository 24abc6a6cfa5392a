/*
 * Answers HTTP requests for a development API through one path, handle(), which records the
 * request, matches a route, applies an injected fault and then writes the answer. Matched routes
 * go through dispatch(), which checks the session and the account's rights, and then answerOnce(),
 * which replays the kept answer of a repeated write. The recorded requests and the offered release
 * each have their own mutex. The atomic stop flag is polled by the waiting loops, so a delayed or
 * held answer cannot keep the server from ending.
 */
#include "dev_account_server.h"

#include "dev_release_folder.h"
#include "routes/dev_routes.h"
#include "routes/shop_access.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <exception>

namespace {
// The router and the fault table are both asked with these strings, so a fault or route for a
// method must use the same spelling. Methods outside the list share "OTHER".
QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    default:
        return QStringLiteral("OTHER");
    }
}

// Stripped from the path before matching, so "/api/v1/products" is looked up and recorded as
// "/products".
const QString apiPrefix = QStringLiteral("/api/v1");
} // namespace

// Names are compared without regard to case. When a header came more than once the first one wins,
// and an absent header gives an empty value.
QByteArray DevRecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

DevAccountServer::DevAccountServer(const QString& storePath, QObject* parent)
    : QObject(parent)
    , _store(std::make_unique<DevStore>(storePath))
    , _http(std::make_unique<QHttpServer>()) {
    registerAllRoutes(*this);
    // No route is given to QHttpServer here, so requests reach its missing handler and the
    // server's own router decides what they match.
    _http->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, responder);
    });
}

DevAccountServer::~DevAccountServer() {
    // Ends the polling loops that check the flag, as stop() does.
    _stopping = true;
}

quint16 DevAccountServer::listen(quint16 port) {
    return _http->listen(QHostAddress::LocalHost, port);
}

void DevAccountServer::setRelease(std::optional<DevRelease> release) {
    QMutexLocker lock(&_releaseMutex);
    _release = std::move(release);
}

void DevAccountServer::setReleaseFolder(const QString& folder) {
    QMutexLocker lock(&_releaseMutex);
    _releaseFolder = folder;
}

// The folder is read again on each call, so a changed latest.json shows up without a restart. A
// folder that is set replaces the release from setRelease() entirely: if it cannot be read,
// nothing is offered and the reason is logged.
std::optional<DevRelease> DevAccountServer::release() const {
    QMutexLocker lock(&_releaseMutex);
    if (_releaseFolder.isEmpty()) {
        return _release;
    }
    QString problem;
    std::optional<DevRelease> published = DevReleaseFolder(_releaseFolder).read(&problem);
    if (!published) {
        qWarning().noquote() << "No release offered: " + problem;
    }
    return published;
}

// Returns a copy taken under the lock, so the caller can go through it while new requests are
// being recorded.
QList<DevRecordedRequest> DevAccountServer::recordedRequests() const {
    QMutexLocker lock(&_recordedMutex);
    return _recorded;
}

void DevAccountServer::clearRecordedRequests() {
    QMutexLocker lock(&_recordedMutex);
    _recorded.clear();
    // The byte total must always match the bodies in the list, because record() trims by it.
    _recordedBodyBytes = 0;
}

// The count is kept at 1 or more and the bytes at 0 or more. Requests already stored are trimmed
// when the next one is recorded.
void DevAccountServer::setRecordLimits(int count, qint64 bodyBytes) {
    QMutexLocker lock(&_recordedMutex);
    _recordedCountLimit = std::max(1, count);
    _recordedBytesLimit = std::max<qint64>(0, bodyBytes);
}

void DevAccountServer::record(const DevRequest& request) {
    QMutexLocker lock(&_recordedMutex);
    _recorded.append({request.method, request.path, request.headers, request.body});
    _recordedBodyBytes += request.body.size();
    // Drops the oldest until both limits hold, but never the newest. With a limit of 100 bytes,
    // bodies of 60, 30 and 50 make 140, so the 60 goes and 80 remain; a single body of 500 stays.
    while (_recorded.size() > 1 &&
           (_recorded.size() > _recordedCountLimit || _recordedBodyBytes > _recordedBytesLimit)) {
        _recordedBodyBytes -= _recorded.first().body.size();
        _recorded.removeFirst();
    }
}

void DevAccountServer::wait(int milliseconds) const {
    // The server answers one request at a time, so a delay may simply hold the thread.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && !_stopping) {
        // Sleeps in slices of 1 to 10 ms so that a stop is noticed soon: a delay of 25 ms takes
        // about 10, 10 and 5.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime()))));
    }
}

void DevAccountServer::handle(const QHttpServerRequest& httpRequest, QHttpServerResponder& responder) {
    DevRequest request;
    request.method = methodName(httpRequest.method());
    const QString fullPath = httpRequest.url().path();
    // A null path marks a request outside the prefix. It matches no route and ends in 404 unless a
    // fault answers it first.
    request.path = fullPath.startsWith(apiPrefix) ? fullPath.mid(apiPrefix.size()) : QString();
    request.query = httpRequest.query();
    request.headers = httpRequest.headers();
    // A body of exactly the limit still passes. This comes before the fault lookup, so a refused
    // request does not use up a fault's count.
    if (httpRequest.body().size() > _bodyLimit) {
        // Recorded without the body, which no route reads.
        record(request);
        if (!_stopping) {
            const DevResponse tooLarge =
                DevResponse::failure(413, QStringLiteral("The request body is too large."));
            responder.write(tooLarge.body, tooLarge.contentType,
                            static_cast<QHttpServerResponder::StatusCode>(tooLarge.status));
        }
        return;
    }
    request.body = httpRequest.body();
    record(request);

    DevResponse response;
    const auto match = request.path.isNull() ? std::nullopt : _router.match(request.method, request.path);
    // Faults are looked up by pattern, so one set for "/products/{id}" applies to "/products/5".
    // An unmatched request is looked up by its plain path.
    const QString routePattern = match ? match->route->pattern : request.path;
    std::optional<DevFault> fault = _faults.take(request.method, routePattern);
    if (fault && fault->delayMs > 0) {
        wait(fault->delayMs);
    }
    // This answer replaces the route, whose handler does not run, so nothing is written to the
    // store by it.
    if (fault && fault->oversizedBody > 0) {
        if (!_stopping) {
            answerOversized(responder, *fault);
        }
        return;
    }
    // A fault with a status also skips the route. Only a null body gets the default text; one that
    // is empty but not null is sent as it is.
    if (fault && fault->status > 0) {
        response.status = fault->status;
        response.body = fault->body.isNull() ? QByteArray(R"({"success":false,"message":"Injected failure"})")
                                             : fault->body;
        response.contentType = fault->contentType;
    } else if (!match) {
        // A path that the router knows, but not with this method, gets 405 instead of 404.
        response = request.path.isNull() || !_router.knowsPath(request.path)
                       ? DevResponse::failure(404, QStringLiteral("Not found"))
                       : DevResponse::failure(405, QStringLiteral("Method not allowed"));
    } else {
        request.params = match->params;
        response = dispatch(request, *match->route);
    }
    // The route has already run by now, so its writes are done while the client still waits for
    // the first byte.
    if (fault && fault->answerHold) {
        while (!fault->answerHold->isOpen() && !_stopping) {
            QThread::msleep(5);
        }
    }
    if (_stopping) {
        return;
    }
    // abort() closes the connection at once without an answer. Since the route went through
    // answerOnce(), a repeat with the same "Idempotency-Key" can still get the kept answer. A
    // fault that sets a status does not come here.
    if (fault && fault->status == 0 && fault->dropAfterWrite) {
        if (QTcpSocket* socket = responder.socket()) {
            socket->abort();
        }
        return;
    }
    // A hold takes precedence over cutShortAfter when a fault sets both.
    if (fault && fault->hold) {
        answerHeld(responder, response, *fault);
        return;
    }
    // The default of -1 turns this off, while 0 sends the headers and no body.
    if (fault && fault->cutShortAfter >= 0) {
        answerCutShort(responder, response, fault->cutShortAfter);
        return;
    }
    responder.write(response.body, response.contentType,
                    static_cast<QHttpServerResponder::StatusCode>(response.status));
}

void DevAccountServer::answerHeld(QHttpServerResponder& responder, const DevResponse& response,
                                  const DevFault& fault) const {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    // Clamped to the body: of 100 bytes with sentBeforeHold 40, 40 go now and 60 after the hold,
    // while 500 would send all 100 now.
    const qint64 first = std::clamp<qint64>(fault.sentBeforeHold, 0, response.body.size());
    responder.writeBody(response.body.constData(), first);
    // The first part leaves now: this thread, which would send it, waits below.
    QTcpSocket* socket = responder.socket();
    // Also ends when the client disconnects, so a client that has gone does not block the loop.
    while (socket != nullptr && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0 &&
           !_stopping) {
        socket->waitForBytesWritten(10);
    }
    while (!fault.hold->isOpen() && !_stopping) {
        QThread::msleep(5);
    }
    if (!_stopping) {
        responder.writeBody(response.body.constData() + first, response.body.size() - first);
    }
}

void DevAccountServer::answerCutShort(QHttpServerResponder& responder, const DevResponse& response,
                                      qint64 sent) const {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    // The full length is announced although fewer bytes follow, which is how the client can tell
    // that the body is incomplete.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body.constData(), std::clamp<qint64>(sent, 0, response.body.size()));
    if (QTcpSocket* socket = responder.socket()) {
        // Unlike abort(), this lets the bytes already queued go out before the connection closes.
        socket->disconnectFromHost();
    }
}

void DevAccountServer::answerOversized(QHttpServerResponder& responder, const DevFault& fault) const {
    responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    responder.writeHeader("Content-Type", fault.contentType);
    if (fault.announceOnly) {
        responder.writeHeader("Content-Length", QByteArray::number(fault.oversizedBody));
    } else {
        // Without a Content-Length, the closing of the connection is what marks the end of the
        // body.
        responder.writeHeader("Connection", "close");
    }
    const QByteArray blanks(64 * 1024, ' ');
    const qint64 toSend = fault.announceOnly ? std::min<qint64>(blanks.size(), fault.oversizedBody)
                                             : fault.oversizedBody;
    responder.writeBody("[", 1);
    // Counting starts at 1 for the bracket already sent. A size of 100000 goes out as 1, then
    // 65536, then 34463 bytes. With announceOnly the total stops at 65536 at most.
    for (qint64 sent = 1; sent < toSend && !_stopping;) {
        const qint64 part = std::min<qint64>(blanks.size(), toSend - sent);
        responder.writeBody(blanks.constData(), part);
        sent += part;
    }
    if (QTcpSocket* socket = responder.socket()) {
        socket->disconnectFromHost();
    }
}

// Runs the access checks in order (token, superseded session, account, lock, shop rights) and
// stops at the first refusal, so the handler sees only requests that passed. Public routes skip
// them all. A standard exception from a check or the handler becomes a 500.
DevResponse DevAccountServer::dispatch(DevRequest& request, const DevRouter::Route& route) {
    try {
        if (route.access == DevRouter::Access::SignedIn) {
            const QByteArray authorization = request.header("Authorization");
            if (!authorization.startsWith("Bearer ")) {
                return DevResponse::failure(401, QStringLiteral("Unauthenticated."));
            }
            // 7 is the length of "Bearer ", so "Bearer abc" gives "abc".
            request.token = QString::fromUtf8(authorization.mid(7)).trimmed();
            const QString refusal = _store->tokenRefusal(request.token);
            // Only this refusal has an answer of its own, with a code the client can tell apart.
            // Others go on to the account lookup below.
            if (refusal == QLatin1String("SESSION_SUPERSEDED")) {
                return DevResponse::json(401, QJsonObject{{QStringLiteral("success"), false},
                                                          {QStringLiteral("code"), refusal},
                                                          {QStringLiteral("message"),
                                                           QStringLiteral("You signed in on another device.")}});
            }
            request.account = _store->accountForToken(request.token);
            if (!request.account) {
                return DevResponse::failure(401, QStringLiteral("Unauthenticated."));
            }
            if (!request.account->active) {
                return DevResponse::json(403, QJsonObject{{QStringLiteral("success"), false},
                                                          {QStringLiteral("code"), QStringLiteral("ACCOUNT_LOCKED")},
                                                          {QStringLiteral("message"),
                                                           QStringLiteral("This account is locked.")}});
            }
            if (std::optional<DevResponse> refused =
                    ShopAccess::refusal(*this, *request.account, route.method, route.pattern)) {
                return *refused;
            }
        }
        return answerOnce(request, route);
    } catch (const std::exception& error) {
        return DevResponse::failure(500, QStringLiteral("Server error: ") + QString::fromUtf8(error.what()));
    }
}

DevResponse DevAccountServer::answerOnce(DevRequest& request, const DevRouter::Route& route) {
    const QString key = QString::fromUtf8(request.header("Idempotency-Key")).trimmed();
    // A GET is run each time, even with a key.
    if (key.isEmpty() || request.method == QLatin1String("GET")) {
        return route.handler(request);
    }
    // The shop whose keys these are: the signed-in caller's, also on a public route (a sub-user's
    // registration by its shop).
    std::optional<DevAccount> caller = request.account;
    if (!caller) {
        caller = ShopAccess::bearerAccount(*this, request);
    }
    // Without a caller there is no shop to keep the key under, so the request simply runs.
    if (!caller) {
        return route.handler(request);
    }
    // Keys belong to the owner, so accounts with the same owner share them, while the same key
    // under another owner is separate.
    const qint64 shop = caller->ownerId();
    const QByteArray fingerprint = request.fingerprint();
    if (const auto kept = _store->keptAnswer(shop, request.method, request.path, key)) {
        // The same key with a different fingerprint is another request and is refused. A kept
        // answer with an empty fingerprint is replayed without this comparison.
        if (!kept->fingerprint.isEmpty() && kept->fingerprint != fingerprint) {
            return DevResponse::failure(422, QStringLiteral("Idempotency-Key reused with another request"));
        }
        DevResponse replay;
        replay.status = kept->status;
        replay.body = kept->body;
        replay.contentType = kept->contentType;
        return replay;
    }
    // If the handler throws, the lines below are skipped and no answer is kept, so a retry runs
    // the route again.
    DevResponse response = route.handler(request);
    // Only what was carried out is kept: a refusal made nothing, and the request may come again
    // (changed, or when what refused it is gone).
    if (response.status >= 200 && response.status < 300) {
        _store->keepAnswer(shop, request.method, request.path, key,
                           {response.status, response.body, response.contentType, fingerprint});
    }
    return response;
}
