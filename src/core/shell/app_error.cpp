#include "core/shell/app_error.h"

AppError::AppError(QString message)
    : _message(std::move(message))
    , _utf8(_message.toUtf8()) {}

QString AppError::messageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const AppError*>(&error)) {
        return own->message();
    }
    return QString::fromUtf8(error.what());
}
