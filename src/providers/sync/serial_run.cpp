/*
 * Keeps one coroutine looping over rounds while later callers park their handles in a shared list
 * and ask for another round. Ending the run empties that list and resumes the handles through the
 * application's event queue.
 */
#include "providers/sync/serial_run.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <utility>

SerialRun::SerialRun(QObject* parent)
    : QObject(parent) {}

SerialRun::~SerialRun() {
    // The holder goes away with its runner: those who joined the run still go on (and find it gone).
    release(std::exchange(_joined, {}));
}

void SerialRun::release(QList<std::coroutine_handle<>> joined) {
    if (joined.isEmpty()) {
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        // Without an application there is no event loop to post to, so they resume right here.
        for (const std::coroutine_handle<> waiting : joined) {
            waiting.resume();
        }
        return;
    }
    QMetaObject::invokeMethod(
        application,
        [joined] {
            for (const std::coroutine_handle<> waiting : joined) {
                waiting.resume();
            }
        },
        Qt::QueuedConnection);
}

void SerialRun::end() {
    _running = false;
    _again = false;
    // The flags are already cleared and the list emptied, so a listener of finished() can start a
    // new run.
    release(std::exchange(_joined, {}));
    emit finished();
}

QCoro::Task<void> SerialRun::run(Round round) {
    QPointer<SerialRun> self(this);
    if (_running) {
        _again = true;
        co_await Join{this};
        co_return;
    }
    _running = true;
    try {
        do {
            // Cleared before the round, so a caller joining during it is noticed; three joining in
            // one round cause one more round, not three.
            _again = false;
            co_await round();
        } while (self && _again);
    } catch (...) {
        if (self) {
            end();
        }
        throw;
    }
    if (self) {
        end();
    }
}
