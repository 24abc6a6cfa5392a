#pragma once

#include "core/network/api_request.h"
#include "core/network/api_response.h"

#include <QCoroTask>
#include <chrono>

class QNetworkAccessManager;

// Sends requests to the account server. Each request has a hard time limit (12 seconds unless a
// test sets another) counted from sending until the whole answer has arrived, or, for multipart
// forms, until the answer's status and headers have arrived, after which the body has the same
// limit again. Redirects are followed only within the same origin (the token goes with them).
// Nothing is retried.
//
// Any HTTP answer, whatever its status, is returned; a request that gets no answer raises
// TransportError, one that runs out of time raises TimeoutError, and one whose answer did not arrive
// whole (the connection failed after the status, or closed before the announced Content-Length)
// raises AnswerCutShortError, a TransportError, whatever its status. The answer is read as it arrives, up
// to the request's answer limit: an answer that announces more (Content-Length) or sends more is cut
// off there and raises AnswerTooLargeError. An answer meant for a file (ApiRequest::answerInto) goes
// there instead of into the response's body; a file that cannot be made or written raises AppError. Each outcome is reported to
// ServerReachability (an answer cut short as the answer its status is: the server answered); inside a push run that has given up on the server, a request raises
// TransportError without being sent.
class ApiClient {
public:
    static QCoro::Task<ApiResponse> send(ApiRequest request);

    static std::chrono::milliseconds timeLimit();
    static void setTimeLimit(std::chrono::milliseconds limit);
    static constexpr std::chrono::milliseconds defaultTimeLimit{12000};

    static QNetworkAccessManager& network();
    // Requests sent and not yet answered (work started in the background included).
    static int requestsInFlight();
};
