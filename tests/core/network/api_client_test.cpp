/*
 * Sends real HTTP requests over loopback through ApiClient and checks what goes out, what comes
 * back and which error is thrown. Most cases set a DevFault on the shared development server, run
 * one request with runTask() and look at the response or the recorded request; ScriptedHttpServer
 * takes over where a redirect or the timing of single bytes matters. The time limit, the server
 * URL and the reachability record outlive a single test, so each test starts from the state init()
 * sets up and from what it prepares itself.
 */
#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/network/request_failure.h"
#include "core/network/server_reachability.h"
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "support/dev_server_fixture.h"
#include "support/file_mode.h"
#include "support/held_answer.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace {

// A server on loopback that answers each request with bytes the test scripts, each part at its own
// time: for answers the development server does not give (redirects, a body that stalls).
class ScriptedHttpServer : public QObject {
public:
    // Each delay counts from the moment the whole request was read, not from the part before:
    // parts at 500 and 1200 ms leave 700 ms between them.
    struct Part {
        int delayMs = 0;
        QByteArray bytes;
    };
    // Given the request's head (request line and headers), the parts of the answer.
    using Script = std::function<QList<Part>(const QByteArray& head)>;

    // Port 0 lets the system pick a free port, so several of these servers can run side by side;
    // origin() reads the chosen port back.
    explicit ScriptedHttpServer(Script script)
        : _script(std::move(script)) {
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }
    // The heads of the requests received, in order.
    const QList<QByteArray>& heads() const { return _heads; }

private:
    // A readyRead may bring half a request or more than one. Bytes gather per socket until a head
    // and its whole body are there; then the script is asked for the answer and the loop looks for
    // a further request in what remains.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            const QByteArray head = buffer.left(end);
            // Stays 0 when the head names no length, so a GET is complete at its blank line.
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    // 15 is the length of "content-length:". Splitting at the line feed leaves a
                    // carriage return at the end of the line, which trimmed() takes off before the
                    // number is read.
                    length = line.mid(15).trimmed().toLongLong();
                }
            }
            // The 4 is the blank line's "\r\n\r\n". A head of 100 bytes with a body of 20 is
            // complete at 124 bytes; until then the buffer is left as it is for the next
            // readyRead.
            if (buffer.size() < end + 4 + length) {
                return;
            }
            buffer.remove(0, end + 4 + length);
            _heads.append(head);
            for (const Part& part : _script(head)) {
                // The socket may be gone when a delayed part falls due. The QPointer then reads
                // null and the part is dropped, where a plain pointer would dangle.
                QPointer<QTcpSocket> target(socket);
                // With this object as context, parts still waiting are dropped when the server is
                // destroyed. Even a delay of 0 writes from the event loop, not from within read().
                QTimer::singleShot(part.delayMs, this, [target, bytes = part.bytes] {
                    if (target) {
                        target->write(bytes);
                    }
                });
            }
        }
    }

    QTcpServer _server;
    Script _script;
    // Received bytes that do not yet make a whole request, kept apart for each connection.
    QHash<QTcpSocket*, QByteArray> _buffers;
    QList<QByteArray> _heads;
};

// The length is given by the caller and not taken from a body, so a head can announce the full
// length while the body is sent in pieces or never finished.
QByteArray okHead(qsizetype bodyLength) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(bodyLength) + "\r\n\r\n";
}

// Header names may come in any case, hence the lowering. The leading line break ties the match to
// the start of a header line; the request line always stands before it, so the first header is
// found as well.
bool carriesToken(const QByteArray& head) {
    return head.toLower().contains("\r\nauthorization:");
}

MultipartForm smallForm() {
    MultipartForm form;
    form.addField(QStringLiteral("name"), QStringLiteral("Corner Shop"));
    return form;
}

} // namespace

class ApiClientTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test row. The server lives as long as the test object and the
    // time limit is static, so a fault or a 300 ms limit would otherwise reach the next row.
    // Resetting here also covers a test that a failed check left early.
    void init() {
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    void sendsBearerAndJsonHeaders() {
        runTask(ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/sync/full")))
                                    .bearer(QStringLiteral("t0ken"))
                                    .json(QJsonObject{{QStringLiteral("a"), 1}})));
        const DevRecordedRequest sent = server.requests().last();
        QCOMPARE(sent.path, QStringLiteral("/sync/full"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer t0ken"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.body, QByteArray(R"({"a":1})"));
    }

    // The Content-Type check belongs to the same rule: a GET without a body must not announce one.
    void requestWithoutTokenHasNoAuthorization() {
        runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        QVERIFY(server.requests().last().header("Authorization").isEmpty());
        QVERIFY(server.requests().last().header("Content-Type").isEmpty());
    }

    void multipartFormCarriesFieldsAndItsOwnContentType() {
        MultipartForm form;
        form.addField(QStringLiteral("companyName"), QStringLiteral("Corner \"Shop\""));
        // A null string must still make a part of the form: the check below looks for the field's
        // name, not for a value.
        form.addField(QStringLiteral("phone"), QString());
        runTask(ApiClient::send(
            ApiRequest::post(ApiConstants::url(QStringLiteral("/sync/full"))).bearer(QStringLiteral("t")).multipart(form)));
        const DevRecordedRequest sent = server.requests().last();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        // Quotes in a field's value travel unescaped, since the value is part of the body and not
        // of a quoted header parameter.
        QVERIFY(sent.body.contains("Corner \"Shop\""));
        QVERIFY(sent.body.contains("name=\"phone\""));
    }

    void unreadableFilePartIsAClearError() {
        MultipartForm form;
        // Adding the missing file stands outside the checked expression, so it must not throw; the
        // error has to come from building or sending the request.
        form.addFile(QStringLiteral("image"), env.path(QStringLiteral("missing.jpg")));
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(ApiClient::send(ApiRequest::post(ApiConstants::url(
                                                                       QStringLiteral("/sync/full")))
                                                                       .multipart(form))));
    }

    void anyStatusIsAnsweredNotRaised_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("422") << 422;
        QTest::newRow("500") << 500;
    }

    // An error status comes back as an ordinary ApiResponse with its body readable, so callers
    // have to look at the status themselves; a 500 with {"message":"nope"} yields both the 500 and
    // "nope".
    void anyStatusIsAnsweredNotRaised() {
        QFETCH(int, status);
        DevFault fault;
        fault.status = status;
        fault.body = R"({"message":"nope"})";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        QCOMPARE(response.status, status);
        QCOMPARE(response.jsonObject().value(QStringLiteral("message")).toString(), QStringLiteral("nope"));
    }

    // No fault is set here: the 404 is the development server's own.
    void unknownPathAnswers404() {
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/no-such-thing")))));
        QCOMPARE(response.status, 404);
    }

    // The texts are broken as JSON, but each one arrives whole as an HTTP body. A body that ends
    // before its announced length is another case, tested in answersCutShortAreFailedRequests().
    void unreadableBodiesAreErrorsNotCrashes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("cut short") << QByteArray(R"({"success": tr)");
        QTest::newRow("empty") << QByteArray("");
    }

    void unreadableBodiesAreErrorsNotCrashes() {
        QFETCH(QByteArray, body);
        DevFault fault;
        fault.status = 200;
        fault.body = body;
        fault.contentType = "text/html";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        // Sending succeeds whatever the body holds; the error comes only when the caller asks for
        // the JSON.
        QCOMPARE(response.status, 200);
        QVERIFY_THROWS_EXCEPTION(AppError, response.json());
        QVERIFY_THROWS_EXCEPTION(AppError, response.jsonObject());
    }

    // Any JSON text is read: a bare value as well as an object or a list (after blanks too).
    void jsonValuesAreRead_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("bare truth value") << QByteArray("true") << QJsonValue(true);
        QTest::newRow("bare number") << QByteArray(" 12 ") << QJsonValue(12);
        QTest::newRow("object after blanks")
            << QByteArray("\r\n {\"a\": 1}") << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("list") << QByteArray("[1, \"x\"]") << QJsonValue(QJsonArray{1, "x"});
    }

    void jsonValuesAreRead() {
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, value);
        DevFault fault;
        fault.status = 200;
        fault.body = body;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        QCOMPARE(response.json(), value);
        // json() takes any value, jsonObject() only an object: for the list [1, "x"] the first
        // returns it and the second throws.
        if (value.isObject()) {
            QCOMPARE(QJsonValue(response.jsonObject()), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(AppError, response.jsonObject());
        }
    }

    void slowAnswerRunsOutOfTime() {
        ApiClient::setTimeLimit(300ms);
        // The held answer is never released in this test, so only the 300 ms limit can end the
        // request.
        HeldAnswer late;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), late.on());
        QVERIFY_THROWS_EXCEPTION(
            TimeoutError, runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))))));
    }

    // An answer held by the server after the request reached it, let go within the limit, is taken.
    void answerWithinTheLimitArrives() {
        HeldAnswer held;
        DevFault fault;
        fault.status = 200;
        fault.body = "{}";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), held.on(fault));
        // A QCoro task starts running when it is called, so the request is under way before anyone
        // waits for it. Passing it straight to runTask() would wait for an answer that is released
        // only further down.
        QCoro::Task<ApiResponse> sent =
            ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))));
        // Runs the event loop until the server has recorded the request. Releasing earlier would
        // not show that an answer held after the request's arrival is still taken.
        QTRY_VERIFY(!server.requests().isEmpty());
        held.release(server);
        QCOMPARE(runTask(std::move(sent)).status, 200);
    }

    // The bearer token goes with a redirect to the same origin, and never to another one: such a
    // redirect is not followed and its status is the answer.
    void redirectsStayWithinTheOrigin_data() {
        QTest::addColumn<bool>("crossOrigin");
        QTest::newRow("same origin") << false;
        QTest::newRow("another origin") << true;
    }

    void redirectsStayWithinTheOrigin() {
        QFETCH(bool, crossOrigin);
        // Both scripts capture by reference and run later, during runTask(). The bytes they use
        // are therefore declared before the servers, which makes them outlive both.
        const QByteArray found = R"({"ok":true})";
        ScriptedHttpServer elsewhere([&](const QByteArray&) {
            return QList<ScriptedHttpServer::Part>{{0, okHead(found.size()) + found}};
        });
        // The other server differs only in its port, and that alone makes it another origin. The
        // same-origin row uses a relative Location, which resolves against the server that sent
        // it.
        const QByteArray target = crossOrigin ? elsewhere.origin().toUtf8() + "/api/v1/moved" : "/api/v1/moved";
        ScriptedHttpServer origin([&](const QByteArray& head) {
            // The target needs an answer of its own; otherwise the redirect would lead back to
            // itself. The space after the path keeps longer paths from matching.
            if (head.startsWith("GET /api/v1/moved ")) {
                return QList<ScriptedHttpServer::Part>{{0, okHead(found.size()) + found}};
            }
            return QList<ScriptedHttpServer::Part>{
                {0, "HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n"}};
        });
        const ApiResponse response = runTask(ApiClient::send(
            ApiRequest::get(origin.origin() + QStringLiteral("/api/v1/first")).bearer(QStringLiteral("t0ken"))));
        // (The client may send a request again on a fresh connection, so heads are looked for, not
        // counted.)
        if (crossOrigin) {
            QCOMPARE(response.status, 302);
            // No request at all may reach the other server, which is stronger than one arriving
            // without the token.
            QVERIFY(elsewhere.heads().isEmpty());
        } else {
            QCOMPARE(response.status, 200);
            const QList<QByteArray> heads = origin.heads();
            const auto moved = std::find_if(heads.begin(), heads.end(), [](const QByteArray& head) {
                return head.startsWith("GET /api/v1/moved ");
            });
            // Checked before the iterator is read, since the end iterator must not be
            // dereferenced.
            QVERIFY(moved != heads.end());
            QVERIFY(carriesToken(*moved));
        }
    }

    // A form's answer: its headers within the limit, then its body within the same limit again.
    void multipartBodyHasALimitOfItsOwn_data() {
        QTest::addColumn<int>("headersAfterMs");
        QTest::addColumn<int>("bodyAfterMs"); // -1: the body stops halfway and never ends
        QTest::addColumn<bool>("arrives");
        QTest::newRow("body stalls after the headers") << 0 << -1 << false;
        // With a limit of 1000 ms the headers come at 500 ms and the rest of the body at 1200 ms.
        // That is past 1000 ms in all but only 700 ms after the headers, so the row passes only if
        // the body's limit starts afresh.
        QTest::newRow("slow but steady") << 500 << 1200 << true;
    }

    void multipartBodyHasALimitOfItsOwn() {
        QFETCH(int, headersAfterMs);
        QFETCH(int, bodyAfterMs);
        QFETCH(bool, arrives);
        ApiClient::setTimeLimit(arrives ? 1000ms : 300ms);
        const QByteArray body = R"({"ok":true})";
        ScriptedHttpServer scripted([&](const QByteArray&) {
            // The first part carries the headers and 4 of the body's 11 bytes, {"ok, while
            // announcing all 11. Without the second part the client is left waiting for 7 more.
            QList<ScriptedHttpServer::Part> parts{{headersAfterMs, okHead(body.size()) + body.left(4)}};
            if (bodyAfterMs >= 0) {
                parts.append({bodyAfterMs, body.mid(4)});
            }
            return parts;
        });
        // Wrapped in a lambda so that both branches send the same request and the exception macro
        // gets a single expression.
        auto send = [&] {
            return runTask(ApiClient::send(
                ApiRequest::post(scripted.origin() + QStringLiteral("/api/v1/form")).multipart(smallForm())));
        };
        if (arrives) {
            const ApiResponse response = send();
            QCOMPARE(response.status, 200);
            QCOMPARE(response.jsonObject().value(QStringLiteral("ok")), QJsonValue(true));
        } else {
            QVERIFY_THROWS_EXCEPTION(TimeoutError, send());
        }
    }

    // An answer is read up to its request's limit, into memory or into the request's file: one sent
    // or announced past it is given up, and says so.
    void answersPastTheirLimitAreGivenUp_data() {
        QTest::addColumn<qint64>("limit"); // 0: the request's own (standard)
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<bool>("announceOnly");
        QTest::addColumn<bool>("intoFile");
        QTest::addColumn<QString>("failure"); // empty: the answer is read
        // A qint64, so that products such as 5 * 1024 * mb, about 5 GB, are computed in 64 bits;
        // an int would overflow.
        const qint64 mb = ApiRequest::megabyte;
        const QString tooLarge = QStringLiteral("The server's answer was too large (over %1 MB), so it was not read.");
        QTest::newRow("sent past the limit, unannounced") << mb << 3 * mb << false << false << tooLarge.arg(1);
        // The type is spelled out because QtTest checks each value against its column's type, and
        // a bare 0 would be an int. One byte over the standard limit is enough to be refused, and
        // the message names the limit, 256 MB, not the answer's size.
        QTest::newRow("announced past the standard limit")
            << qint64(0) << ApiRequest::standardAnswerLimit + 1 << true << false << tooLarge.arg(256);
        QTest::newRow("announced past the history limit")
            << ApiRequest::historyAnswerLimit << 5 * 1024 * mb << true << false << tooLarge.arg(2048);
        // A half-megabyte answer under a limit of 1 MB is the counterpart that must be read, so
        // that refusing everything would not pass.
        QTest::newRow("within the limit") << mb << mb / 2 << false << false << QString();
        QTest::newRow("into a file, sent past the limit") << mb << 3 * mb << false << true << tooLarge.arg(1);
        QTest::newRow("into a file, announced past the limit")
            << ApiRequest::historyAnswerLimit << 5 * 1024 * mb << true << true << tooLarge.arg(2048);
        QTest::newRow("into a file, larger than the network layer's buffer")
            << 16 * mb << 9 * mb << false << true << QString();
    }

    void answersPastTheirLimitAreGivenUp() {
        QFETCH(qint64, limit);
        QFETCH(qint64, bodyBytes);
        QFETCH(bool, announceOnly);
        QFETCH(bool, intoFile);
        QFETCH(QString, failure);
        DevFault fault;
        fault.oversizedBody = bodyBytes;
        fault.announceOnly = announceOnly;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        ApiRequest request = ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")));
        if (limit > 0) {
            // The return value is dropped on purpose: answerLimit(), like answerInto() below,
            // changes the request itself.
            request.answerLimit(limit);
        }
        // Removed with its contents at the end of each row, so answers of several megabytes do not
        // pile up.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("answer.json"));
        if (intoFile) {
            request.answerInto(file);
        }
        if (failure.isEmpty()) {
            const ApiResponse response = runTask(ApiClient::send(request));
            QCOMPARE(response.status, 200);
            QByteArray body = response.body;
            if (intoFile) {
                // An answer sent to a file leaves the response's body empty; the bytes are read
                // back from the file for the checks below.
                QVERIFY(body.isEmpty());
                // Octal 0600: the owner may read and write the file, and nobody else has access.
                QCOMPARE(fileMode(file), 0600);
                QFile written(file);
                QVERIFY(written.open(QIODevice::ReadOnly));
                body = written.readAll();
            }
            QCOMPARE(body.size(), bodyBytes);
            // Every byte as sent, in order: "[" and blanks.
            QVERIFY(body.startsWith('['));
            // Together with the size and the first byte this leaves no room for a lost, doubled or
            // foreign byte: a body of 9 MB is one "[" and 9 MB less one blanks.
            QCOMPARE(body.count(' '), bodyBytes - 1);
            return;
        }
        // Written out instead of using the exception macro because the message is compared as
        // well. Another type of exception is not caught here and fails the test.
        try {
            runTask(ApiClient::send(request));
            QFAIL("the answer must be given up");
        } catch (const AnswerTooLargeError& error) {
            QCOMPARE(error.message(), failure);
        }
        // What reached the file stops at the limit.
        QVERIFY(!intoFile || QFileInfo(file).size() <= qMax(limit, ApiRequest::standardAnswerLimit));
        // The client is ready for the next answer.
        server.faults().clear();
        // Sent without a fault, so the 404 shows a complete exchange after the one that was given
        // up.
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/no-such-thing"))))).status,
                 404);
    }

    // An answer whose connection closes before the length it announced is a failed request, whatever
    // its status and wherever it goes; what came of it is not taken for the answer. Its status came,
    // though: the server answered, and the next request goes to it.
    void answersCutShortAreFailedRequests_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<qint64>("sent"); // bytes of the body sent before the connection closes
        QTest::addColumn<bool>("intoFile");
        const qint64 mb = ApiRequest::megabyte;
        QTest::newRow("a list cut in its middle") << 200 << qint64(3000) << qint64(1000) << false;
        QTest::newRow("the status and headers alone") << 200 << qint64(3000) << qint64(0) << false;
        QTest::newRow("a refusal cut short") << 422 << qint64(3000) << qint64(100) << false;
        QTest::newRow("a server failure cut short") << 503 << qint64(3000) << qint64(100) << false;
        // The narrowest cut: 2999 of 3000 bytes must fail just as an answer without any body does.
        QTest::newRow("one byte missing") << 200 << qint64(3000) << qint64(2999) << false;
        QTest::newRow("into a file, past the network layer's buffer") << 200 << 9 * mb << 6 * mb << true;
        // The rows where everything is sent check that the same setup succeeds when nothing is
        // missing.
        QTest::newRow("whole") << 200 << qint64(3000) << qint64(3000) << false;
        QTest::newRow("into a file, whole") << 200 << 9 * mb << 9 * mb << true;
    }

    void answersCutShortAreFailedRequests() {
        QFETCH(int, status);
        QFETCH(qint64, bodyBytes);
        QFETCH(qint64, sent);
        QFETCH(bool, intoFile);
        // A JSON list of as many bytes, readable only whole.
        QByteArray body = "[" + QByteArray(bodyBytes - 2, ' ') + "]";
        // For 3000 bytes the body is "[", 2998 blanks and "]". The closing bracket is its last
        // byte, so no shorter piece of it parses as JSON.
        DevFault fault;
        fault.status = status;
        fault.body = body;
        fault.cutShortAfter = sent;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        ApiRequest request =
            ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))).answerLimit(16 * ApiRequest::megabyte);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("answer.json"));
        if (intoFile) {
            request.answerInto(file);
        }
        // As after a request that got no answer: the answer below, whole or cut, says the server is back.
        ServerReachability::instance().recordNoAnswer();
        // Equal numbers mean that nothing was cut, so this branch expects a normal answer and
        // leaves before the failure checks.
        if (sent == bodyBytes) {
            const ApiResponse response = runTask(ApiClient::send(request));
            QCOMPARE(response.status, status);
            // The size is taken from wherever the answer went. The cast gives both branches the
            // type of bodyBytes, which QCOMPARE needs.
            QCOMPARE(intoFile ? QFileInfo(file).size() : qint64(response.body.size()), bodyBytes);
            QVERIFY(ServerReachability::instance().lastAnswered());
            return;
        }
        try {
            runTask(ApiClient::send(request));
            QFAIL("an answer cut short must fail its request");
        } catch (const AnswerCutShortError& error) {
            // At most what was sent arrived: a client whose buffer was full when the connection
            // closed may have read less of it.
            const QRegularExpression said(QStringLiteral("^The download was cut short: (\\d+) of %1 bytes arrived\\.$")
                                              .arg(bodyBytes));
            // For 3000 bytes announced and 1000 sent, the total must read 3000 while the arrived
            // count may be anything up to 1000; the capture is compared as a number below.
            const QRegularExpressionMatch match = said.match(error.message());
            QVERIFY2(match.hasMatch(), qPrintable(error.message()));
            QVERIFY(match.captured(1).toLongLong() <= sent);
            // sentenceOf() gives the same failure without the byte counts.
            QCOMPARE(RequestFailure::sentenceOf(error), QStringLiteral("The download was cut short."));
        }
        QVERIFY(ServerReachability::instance().lastAnswered());
        // The status decides even though the body was cut: the 503 row leaves the server marked as
        // failing, the 200 and 422 rows do not.
        QCOMPARE(ServerReachability::instance().serverFailing(), status >= 500);
        // The client is ready for the next answer.
        server.faults().clear();
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/no-such-thing"))))).status,
                 404);
    }

    // An answer meant for a file that cannot be made is refused before anything is sent.
    void anAnswerFileThatCannotBeMadeIsAClearError() {
        QTemporaryDir folder;
        // The folder in between does not exist, so the file cannot be created in it.
        const QString file = folder.filePath(QStringLiteral("no-such-folder/answer.json"));
        try {
            runTask(ApiClient::send(
                ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))).answerInto(file)));
            QFAIL("the file cannot be made");
        } catch (const AppError& error) {
            // Only the start, up to and including the path, is compared; what follows is left
            // open.
            QVERIFY2(error.message().startsWith(QStringLiteral("The answer cannot be written to ") + file),
                     qPrintable(error.message()));
        }
        // The refused request must not stay counted as under way.
        QCOMPARE(ApiClient::requestsInFlight(), 0);
    }

    void serverDownIsATransportError() {
        // Listening once on port 0 finds a port that is free, and closing the probe leaves nobody
        // behind it, so the connection is refused at once instead of running into the time limit.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        const QString origin = AppConfig::instance().serverUrl();
        // Has to come before ApiConstants::url() is called below, so that the URL is built on the
        // closed port.
        AppConfig::instance().setServerUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        try {
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
            QFAIL("a closed port must fail");
        } catch (const TransportError& error) {
            QVERIFY(!error.message().isEmpty());
        }
        // init() does not reset the URL, and later tests need it to point to the development
        // server again.
        AppConfig::instance().setServerUrl(origin);
    }

private:
    // Members are built in this order and destroyed in reverse, so the environment is there for
    // the server's whole life.
    TestEnvironment env;
    DevServerFixture server;
};

// Supplies a main() with an event loop but no GUI. The test class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "api_client_test.moc"
