#pragma once

#include "services/database/database_reader.h"
#include "services/database/database_service.h"

#include <QFuture>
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

} // namespace test_support

using test_support::HeldReader;
using test_support::waitForTheReader;
