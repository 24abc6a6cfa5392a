#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every log line written while it lives (and still lets them through), for tests that
// check what reaches the log.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return _lines; }
    // Whether any line contains the text.
    bool mentions(const QString& text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};
