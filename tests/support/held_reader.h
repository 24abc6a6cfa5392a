#pragma once

#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "support/run_task.h"

#include <QFuture>
#include <QSemaphore>
#include <functional>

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
// it, and that coroutine has gone on: a read asked for after them answers after them.
inline void takeTheReadersAnswers() {
    std::function<bool(SQLite::Database&)> last = [](SQLite::Database&) {
        return true;
    };
    runTask(DatabaseReader::read(std::move(last)));
}

} // namespace test_support

using test_support::HeldReader;
using test_support::takeTheReadersAnswers;
using test_support::waitForTheReader;
