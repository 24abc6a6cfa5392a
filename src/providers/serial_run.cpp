/*
 * Runs rounds one at a time: a call made during a run starts no round of its own but asks the
 * running loop for one more pass, shared by all such calls, and waits for finished.
 */
#include "providers/serial_run.h"

#include <QCoroSignal>
#include <QPointer>

SerialRun::SerialRun(QObject* parent)
    : QObject(parent) {}

QCoro::Task<void> SerialRun::run(Round round) {
    QPointer<SerialRun> self(this);
    if (_running) {
        _again = true;
        co_await qCoro(this, &SerialRun::finished);
        co_return;
    }
    _running = true;
    try {
        do {
            _again = false;
            co_await round();
        } while (self && _again);
    } catch (...) {
        if (self) {
            _running = false;
            _again = false;
            emit finished();
        }
        throw;
    }
    if (self) {
        _running = false;
        emit finished();
    }
}
