#pragma once

#include <QFuture>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

// The global thread pool held at one thread, itself taken by a task that waits until release() (or
// the end of the object): work handed to the pool meanwhile (QtConcurrent::run) cannot end before
// the test lets it, so a coroutine that awaits it is certainly suspended, however the machine
// schedules the threads.
namespace test_support {

class HeldWorkers {
public:
    HeldWorkers()
        : _threads(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        _held = QtConcurrent::run([this] { _gate.acquire(); });
    }
    ~HeldWorkers() {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(_threads);
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    void release() {
        if (!_released) {
            _released = true;
            _gate.release();
            // The gate lives in this object: its task has left it before the object may go.
            _held.waitForFinished();
        }
    }

private:
    int _threads;
    QSemaphore _gate;
    QFuture<void> _held;
    bool _released = false;
};

} // namespace test_support

using test_support::HeldWorkers;
