#pragma once

#include "dev_fault_table.h"
#include "dev_router.h"
#include "dev_store.h"

#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

// A request as the server received it, for tests that check what the program sent.
struct DevRecordedRequest {
    QString method;
    QString path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

// The release the update routes offer: "GET /updates/latest" names it, "/updates/files/{fileName}"
// serves the installer and "/updates/files/{fileName}.sig" its signature text.
struct DevRelease {
    QString version;
    QString fileName;
    QByteArray installer;
    QByteArray signature;
    QJsonValue forceUpdate = 0;
    // The address the answer gives; empty: this server's own file route.
    QString downloadUrl;
};

// The development account server: the program's /api/v1 endpoints over a local SQLite store.
// Listens on the loopback interface only. A route answers 401 when it needs a token and the request
// has none (or a bad one), 403 when the account lacks the right the route needs (ShopAccess), 413 to a
// body above the size limit, and acts out any fault set for it. A write of a shop's account that
// carries an "Idempotency-Key" and is carried out (2xx) is carried out once: its repeats get the
// first answer, and the key sent again with another request is refused with 422 "Idempotency-Key
// reused with another request". A refusal (4xx) or a failure of the server (5xx) is not kept.
// A fault may also answer a body larger than a client takes (DevFault::oversizedBody).
class DevAccountServer : public QObject {
    Q_OBJECT
public:
    // Above the largest body the program sends: a product with its 2 MB picture, or the barcode
    // labels of a large catalogue in one upload.
    static constexpr qint64 defaultBodyLimit = 64LL * 1024 * 1024;
    // The requests kept for the tests: the most recent ones, within both limits.
    static constexpr int defaultRecordedCount = 1000;
    static constexpr qint64 defaultRecordedBytes = 64LL * 1024 * 1024;

    // storePath: a SQLite file, or ":memory:".
    explicit DevAccountServer(const QString& storePath = QStringLiteral(":memory:"), QObject* parent = nullptr);
    ~DevAccountServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Answers the port, 0 on failure.
    quint16 listen(quint16 port = 0);

    DevStore& store() { return *_store; }
    DevRouter& router() { return _router; }
    DevFaultTable& faults() { return _faults; }

    // Bodies above the limit are refused with 413, unread by any route.
    void setBodyLimit(qint64 bytes) { _bodyLimit = bytes; }
    qint64 bodyLimit() const { return _bodyLimit; }

    // The recorded requests, oldest first: only the most recent ones are kept, at most `count` of
    // them and at most `bodyBytes` of bodies together (the newest is always kept).
    QList<DevRecordedRequest> recordedRequests() const;
    void clearRecordedRequests();
    void setRecordLimits(int count, qint64 bodyBytes);
    // The release offered to the program; nothing: "/updates/latest" answers 404.
    void setRelease(std::optional<DevRelease> release);
    // Offers what a folder holds instead (see DevReleaseFolder), read at every request; an empty
    // path goes back to the release set above.
    void setReleaseFolder(const QString& folder);
    std::optional<DevRelease> release() const;

    // Cuts any injected delay short (the server is shutting down).
    void stop() { _stopping = true; }

    // Route helpers for the families.
    void addRoute(const QString& method, const QString& pattern, DevRouter::Access access,
                  DevRouter::Handler handler) {
        _router.add(method, pattern, access, std::move(handler));
    }

private:
    void handle(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void record(const DevRequest& request);
    DevResponse dispatch(DevRequest& request, const DevRouter::Route& route);
    // Runs the route, or answers a repeated "Idempotency-Key" with the answer its first request got
    // (or the refusal of a key reused with another request).
    DevResponse answerOnce(DevRequest& request, const DevRouter::Route& route);
    void wait(int milliseconds) const;
    // Acts out a fault's oversized answer (DevFault::oversizedBody).
    void answerOversized(QHttpServerResponder& responder, const DevFault& fault) const;
    void answerHeld(QHttpServerResponder& responder, const DevResponse& response, const DevFault& fault) const;
    // Acts out DevFault::cutShortAfter: the first `sent` bytes of the body, then the connection closes.
    void answerCutShort(QHttpServerResponder& responder, const DevResponse& response, qint64 sent) const;

    std::unique_ptr<DevStore> _store;
    std::unique_ptr<QHttpServer> _http;
    DevRouter _router;
    DevFaultTable _faults;
    std::atomic<qint64> _bodyLimit{defaultBodyLimit};
    mutable QMutex _recordedMutex;
    QList<DevRecordedRequest> _recorded;
    qint64 _recordedBodyBytes = 0;
    int _recordedCountLimit = defaultRecordedCount;
    qint64 _recordedBytesLimit = defaultRecordedBytes;
    std::atomic<bool> _stopping{false};
    mutable QMutex _releaseMutex;
    std::optional<DevRelease> _release;
    QString _releaseFolder;
};
