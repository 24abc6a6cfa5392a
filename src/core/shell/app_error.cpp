/*
 * Builds the program's errors and finds the words for any caught exception: an AppError's own
 * message, then the rewording's, then what().
 */
#include "core/shell/app_error.h"

#include <atomic>

namespace {
std::atomic<AppError::Rewording> rewordingInUse{nullptr};
} // namespace

// The UTF-8 copy is kept because what() returns a pointer into it. It is made from _message, which
// must stay declared first.
AppError::AppError(QString message)
    : _message(std::move(message))
    , _utf8(_message.toUtf8()) {}

QString AppError::messageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const AppError*>(&error)) {
        return own->message();
    }
    if (const Rewording rewording = rewordingInUse.load(std::memory_order_acquire)) {
        if (std::optional<QString> reworded = rewording(error)) {
            return *std::move(reworded);
        }
    }
    return QString::fromUtf8(error.what());
}

void AppError::setRewording(Rewording rewording) {
    rewordingInUse.store(rewording, std::memory_order_release);
}
