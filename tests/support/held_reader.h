#pragma once

#include "services/database/database_reader.h"
#include "services/database/database_service.h"

#include <QEventLoop>
#include <QFuture>
#include <QMetaObject>
#include <QSemaphore>

// The database reader's thread held by a read that waits: the reads asked for meanwhile wait behind
// it until release() (or the end of the object). The interface thread's connection stays free.
namespace test_support {

class HeldReader {
public:
    HeldReader() {
        _held = DatabaseService::instance().reader().start([this](SQLite::Database&) {
            _entered.release();
            _gate.acquire();
        });
        _entered.acquire();
    }
    ~HeldReader() { release(); }
    HeldReader(const HeldReader&) = delete;
    HeldReader& operator=(const HeldReader&) = delete;

    void release() {
        if (!_released) {
            _released = true;
            _gate.release();
            _held.waitForFinished();
        }
    }

private:
    QSemaphore _entered;
    QSemaphore _gate;
    QFuture<DatabaseReader::Outcome> _held;
    bool _released = false;
};

// Waits, without turning the interface thread's event loop, until the reader has run every read
// asked for so far: their results are then waiting for the loop to hand them over.
inline void waitForTheReader() {
    DatabaseService::instance().reader().start([](SQLite::Database&) {}).waitForFinished();
}

// Turns the event loop until every read asked for so far has answered the coroutine that waits for
// it, and that coroutine has gone on. Once the reader has run them, their answers wait in the loop's
// queue, so an event posted then is handled after them. (Awaiting a read of its own is not enough: a
// read that has ended by the time it is awaited goes on at once, without turning the loop.) A read
// that one of those coroutines asks for as it goes on is not waited for: wait for what it shows.
inline void takeTheReadersAnswers() {
    waitForTheReader();
    QEventLoop loop;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
}

} // namespace test_support

using test_support::HeldReader;
using test_support::takeTheReadersAnswers;
using test_support::waitForTheReader;
