/*
 * Maps an exception to a fixed sentence by its type, tried from top to bottom.
 */
#include "core/network/request_failure.h"

#include "core/shell/app_error.h"

QString RequestFailure::sentenceOf(const std::exception& error) {
    // Must come before TransportError, its base class, which would otherwise claim it.
    if (dynamic_cast<const AnswerCutShortError*>(&error) != nullptr) {
        return QStringLiteral("The download was cut short.");
    }
    if (dynamic_cast<const TransportError*>(&error) != nullptr) {
        return QStringLiteral("The server could not be reached.");
    }
    if (dynamic_cast<const TimeoutError*>(&error) != nullptr) {
        return QStringLiteral("The server did not answer in time.");
    }
    if (dynamic_cast<const AnswerTooLargeError*>(&error) != nullptr) {
        return QStringLiteral("The server's answer was too large to read.");
    }
    if (const auto* refusal = dynamic_cast<const ServerRefusal*>(&error)) {
        if (refusal->refusesTheCaller()) {
            return QStringLiteral("The server refused this account's request.");
        }
        // Refusals not about the caller split at 500: a 503 is a failure of the server, a 409 a
        // refusal.
        if (refusal->status() >= 500) {
            return QStringLiteral("The server failed to carry out the request.");
        }
        return QStringLiteral("The server refused the request.");
    }
    // Everything else ends here, such as the AppError for an answer that is not JSON.
    return QStringLiteral("The server's answer could not be read.");
}
