#include "core/network/api_client.h"

#include "core/network/server_reachability.h"
#include "core/security/private_files.h"
#include "core/shell/app_error.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

namespace {
std::chrono::milliseconds currentTimeLimit = ApiClient::defaultTimeLimit;
int inFlight = 0;

struct InFlightCount {
    InFlightCount() { ++inFlight; }
    ~InFlightCount() { --inFlight; }
    InFlightCount(const InFlightCount&) = delete;
    InFlightCount& operator=(const InFlightCount&) = delete;
};

QByteArray encodedJson(const QJsonValue& value) {
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    // A bare value: wrap, encode and unwrap.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QByteArray verbOf(ApiRequest::Method method) {
    switch (method) {
    case ApiRequest::Method::Get:
        return "GET";
    case ApiRequest::Method::Post:
        return "POST";
    case ApiRequest::Method::Put:
        return "PUT";
    case ApiRequest::Method::Patch:
        return "PATCH";
    case ApiRequest::Method::Delete:
        return "DELETE";
    }
    return "GET";
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply != nullptr) {
            reply->deleteLater();
        }
    }
};

// The answer's body as it arrives, cut off at the request's limit: in memory, or in the request's
// file when it names one.
struct AnswerReading {
    QByteArray body;
    std::unique_ptr<QFile> file;
    // What the file has taken, and what failed to be written to it.
    qint64 written = 0;
    QString writeFailure;
    bool tooLarge = false;

    bool givenUp() const { return tooLarge || !writeFailure.isEmpty(); }
    // The bytes of the answer taken so far.
    qint64 taken() const { return file ? written : body.size(); }
    // A redirect's own body is not the answer.
    void restart() {
        body.clear();
        if (file) {
            file->resize(0);
            file->seek(0);
            written = 0;
        }
    }
};

// What the network layer may hold of an answer before it is taken into the body: it stops reading
// from the connection until the body has taken what it holds.
constexpr qint64 readBufferBytes = 4 * 1024 * 1024;

// Takes what arrived into the file, through one buffer of the network layer's size; false (and the
// reply aborted) once it is past the limit or the file refuses it.
bool takeArrivedIntoFile(QNetworkReply* reply, AnswerReading& answer, qint64 limit) {
    QByteArray buffer;
    while (!answer.givenUp()) {
        const qint64 arrived = reply->bytesAvailable();
        if (arrived <= 0) {
            return true;
        }
        if (answer.written + arrived > limit) {
            answer.tooLarge = true;
            reply->abort();
            return false;
        }
        buffer.resize(std::min(arrived, readBufferBytes));
        const qint64 read = reply->read(buffer.data(), buffer.size());
        if (read <= 0) {
            return true;
        }
        if (answer.file->write(buffer.constData(), read) != read) {
            answer.writeFailure = answer.file->errorString();
            reply->abort();
            return false;
        }
        answer.written += read;
    }
    return false;
}

// Takes what arrived into the body, read straight into the body's free end; false (and the reply
// aborted) once it is past the limit. A body of unknown length grows by doubling (never past the
// limit), so that it is moved a few times only and no copy of what arrived is made on the way.
bool takeArrived(QNetworkReply* reply, AnswerReading& answer, qint64 limit) {
    if (answer.file) {
        return takeArrivedIntoFile(reply, answer, limit);
    }
    while (!answer.tooLarge) {
        const qint64 arrived = reply->bytesAvailable();
        if (arrived <= 0) {
            return true;
        }
        const qint64 size = answer.body.size();
        if (size + arrived > limit) {
            answer.tooLarge = true;
            reply->abort();
            return false;
        }
        if (size + arrived > answer.body.capacity()) {
            answer.body.reserve(std::min(limit, std::max(size + arrived, 2 * answer.body.capacity())));
        }
        answer.body.resize(size + arrived);
        const qint64 read = reply->read(answer.body.data() + size, arrived);
        answer.body.resize(size + std::max<qint64>(read, 0));
        if (read <= 0) {
            return true;
        }
    }
    return false;
}

// The request's answer file, made anew for the user alone. Raises AppError when it cannot be.
std::unique_ptr<QFile> answerFileOf(const ApiRequest& request) {
    if (request.answerFile().isEmpty()) {
        return nullptr;
    }
    auto file = std::make_unique<QFile>(request.answerFile());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !PrivateFiles::keepFilePrivate(file->fileName())) {
        throw AppError(QStringLiteral("The answer cannot be written to %1: %2")
                           .arg(request.answerFile(), file->errorString()));
    }
    return file;
}

// Whether the reply ended by a failure of the connection rather than with the server's answer: a
// status of the server's (404, 407, 500) sets an error of the reply too, and so does a redirect that
// is not followed (another origin, too many): those are answers.
bool connectionFailed(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

// Why the answer whose status came is not whole, when it is not: the connection failed on the way, or
// fewer bytes came than the answer announced.
std::optional<QString> cutShort(QNetworkReply* reply, const AnswerReading& answer) {
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && answer.taken() < announced.toLongLong()) {
        return QStringLiteral("%1 of %2 bytes arrived").arg(answer.taken()).arg(announced.toLongLong());
    }
    if (connectionFailed(reply->error())) {
        return reply->errorString();
    }
    return std::nullopt;
}

QString secondsText(std::chrono::milliseconds limit) {
    const double seconds = static_cast<double>(limit.count()) / 1000.0;
    return QString::number(seconds, 'g', 6);
}
} // namespace

std::chrono::milliseconds ApiClient::timeLimit() {
    return currentTimeLimit;
}

void ApiClient::setTimeLimit(std::chrono::milliseconds limit) {
    currentTimeLimit = limit;
}

QNetworkAccessManager& ApiClient::network() {
    // Owned by the application object, so it goes before the event loop's last breath.
    static QPointer<QNetworkAccessManager> manager;
    if (manager.isNull()) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setAutoDeleteReplies(false);
        // A redirect is followed only to the same scheme, host and port: the bearer token travels
        // with the redirected request and must never reach another origin.
        manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *manager;
}

int ApiClient::requestsInFlight() {
    return inFlight;
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request) {
    if (ServerReachability::instance().runGivenUp()) {
        throw TransportError(
            QStringLiteral("The server did not answer %1 requests in a row; the rest waits for the next run.")
                .arg(ServerReachability::unansweredLimit));
    }
    auto answer = std::make_shared<AnswerReading>();
    answer->file = answerFileOf(request);
    const InFlightCount counted;
    QNetworkRequest networkRequest{QUrl(request.url())};
    if (request.token().has_value()) {
        networkRequest.setRawHeader("Authorization", "Bearer " + request.token()->toUtf8());
    }
    if (request.idempotencyKey().has_value()) {
        networkRequest.setRawHeader("Idempotency-Key", request.idempotencyKey()->toUtf8());
    }
    if (request.sendsJsonContentType()) {
        networkRequest.setRawHeader("Content-Type", "application/json");
    }

    const QByteArray body = request.jsonBody().has_value() ? encodedJson(*request.jsonBody()) : QByteArray();
    QHttpMultiPart* multiPart = request.form().has_value() ? request.form()->build(nullptr) : nullptr;
    const bool isMultipart = multiPart != nullptr;

    QNetworkReply* rawReply = nullptr;
    if (isMultipart) {
        rawReply = network().sendCustomRequest(networkRequest, verbOf(request.method()), multiPart);
        multiPart->setParent(rawReply);
    } else if (request.jsonBody().has_value() || request.method() != ApiRequest::Method::Get) {
        rawReply = network().sendCustomRequest(networkRequest, verbOf(request.method()), body);
    } else {
        rawReply = network().get(networkRequest);
    }
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(rawReply);

    const std::chrono::milliseconds limit = currentTimeLimit;
    // The timer belongs to the reply: the coroutine may resume from inside the timer's own signal
    // (abort() finishes the reply at once), so it must not be destroyed with the coroutine frame.
    auto timedOut = std::make_shared<bool>(false);
    auto* timer = new QTimer(rawReply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, rawReply, [rawReply, timedOut] {
        *timedOut = true;
        rawReply->abort();
    });
    if (isMultipart) {
        // A form's limit ends when the status and headers are in; the body then has a limit of the
        // same length of its own, so an answer stalled halfway still ends.
        auto bodyTimed = std::make_shared<bool>(false);
        QObject::connect(rawReply, &QNetworkReply::metaDataChanged, timer, [rawReply, timer, bodyTimed, limit] {
            if (!*bodyTimed && rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                *bodyTimed = true;
                timer->start(limit);
            }
        });
    }
    // The answer is read as it arrives and given up as soon as it is, or announces to be, larger
    // than its limit: a runaway answer costs at most the limit's bytes. The network layer holds at
    // most readBufferBytes of it at a time; the body, made as large as the answer announces, takes
    // the rest.
    const qint64 answerLimit = request.answerLimit();
    rawReply->setReadBufferSize(readBufferBytes);
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, rawReply, [rawReply, answer, answerLimit] {
        const QVariant announced = rawReply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > answerLimit) {
            answer->tooLarge = true;
            rawReply->abort();
        } else if (announced.isValid() && !answer->file && answer->body.isEmpty()) {
            answer->body.reserve(announced.toLongLong());
        }
    });
    // How much has come is told each time a part of the answer has been taken (the network layer's
    // own progress signal is held back to one in a tenth of a second, and a part that comes alone
    // after a pause would not be told until the end).
    QObject::connect(rawReply, &QNetworkReply::readyRead, rawReply,
                     [rawReply, answer, answerLimit, progress = request.progress()] {
                         if (takeArrived(rawReply, *answer, answerLimit) && progress) {
                             const QVariant announced = rawReply->header(QNetworkRequest::ContentLengthHeader);
                             const qint64 total = announced.isValid() ? announced.toLongLong() : -1;
                             progress(answer->taken(), total > 0 ? total : -1);
                         }
                     });
    // A redirect's own body is not the answer.
    QObject::connect(rawReply, &QNetworkReply::redirected, rawReply, [answer] { answer->restart(); });
    if (request.limitsSilenceOnly()) {
        QObject::connect(rawReply, &QNetworkReply::downloadProgress, timer,
                         [timer, limit] { timer->start(limit); });
    }
    timer->start(limit);

    co_await rawReply;
    timer->stop();

    if (!answer->givenUp()) {
        takeArrived(rawReply, *answer, answerLimit);
    }
    if (answer->file && !answer->givenUp() && !answer->file->flush()) {
        answer->writeFailure = answer->file->errorString();
    }
    if (answer->file) {
        answer->file->close();
    }
    if (!answer->writeFailure.isEmpty()) {
        ServerReachability::instance().recordAnswer();
        throw AppError(QStringLiteral("The server's answer could not be written to %1: %2")
                           .arg(request.answerFile(), answer->writeFailure));
    }
    if (answer->tooLarge) {
        ServerReachability::instance().recordAnswer();
        throw AnswerTooLargeError(
            QStringLiteral("The server's answer was too large (over %1 MB), so it was not read.")
                .arg(answerLimit / ApiRequest::megabyte));
    }
    if (*timedOut) {
        ServerReachability::instance().recordNoAnswer();
        throw TimeoutError(QStringLiteral("The server did not answer within %1 seconds.").arg(secondsText(limit)));
    }
    const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        ServerReachability::instance().recordNoAnswer();
        throw TransportError(QStringLiteral("Cannot reach the server: ") + rawReply->errorString());
    }
    // The status came: the server answered, also when the rest of its answer is cut short below (the
    // next request goes to it, not to a wait for a server that does not answer).
    if (status.toInt() >= 500) {
        ServerReachability::instance().recordServerFailure();
    } else {
        ServerReachability::instance().recordAnswer();
    }
    // What came of an answer cut short is not the answer: the request failed, whatever its status.
    if (const std::optional<QString> reason = cutShort(rawReply, *answer)) {
        throw AnswerCutShortError(QStringLiteral("The download was cut short: ") + *reason + QLatin1Char('.'));
    }
    ApiResponse response;
    response.status = status.toInt();
    response.body = std::move(answer->body);
    co_return response;
}
