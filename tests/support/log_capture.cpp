/*
 * Puts a static handler into Qt's message chain for the object's lifetime, storing each message
 * before passing it to the handler installed earlier.
 */
#include "support/log_capture.h"

namespace {
// Qt's handler is a plain function pointer without an object, so it finds the capture through
// this.
LogCapture* active = nullptr;
QtMessageHandler passOn = nullptr;
} // namespace

LogCapture::LogCapture() {
    _previous = qInstallMessageHandler(&LogCapture::handle);
    passOn = _previous;
    active = this;
}

LogCapture::~LogCapture() {
    // Cleared first, so that a message arriving before the handler is restored isn't appended to a
    // dying object.
    active = nullptr;
    qInstallMessageHandler(_previous);
}

bool LogCapture::mentions(const QString& text) const {
    for (const QString& line : _lines) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (active != nullptr) {
        active->_lines.append(message);
    }
    if (passOn != nullptr) {
        passOn(type, context, message);
    }
}
