#pragma once

#include <atomic>
#include <chrono>

struct sqlite3;

// How the program's connections wait for the file when another connection holds it. With the rollback
// journal a commit waits until every running read statement has ended, and a read cannot start while
// a commit is under way. SQLite's own busy wait sleeps longer and longer between its tries (up to a
// tenth of a second), so a commit that met a read of a few milliseconds could sleep far longer than
// that read lasted, and a read that met a stream of sales could miss every gap between them. These
// waits try again every fraction of a millisecond instead.
//
// A write that waits also says so (writeWaiting), so that a long read on the database reader ends its
// slice at once (SliceBudget) and lets it through.
class BusyWait {
public:
    // A connection that writes (the database writer's): tries again every quarter millisecond for up
    // to limitMs, then fails as busy ("database is locked").
    static void installForWriter(sqlite3* handle, int limitMs);
    // The interface thread's connection: waits as a writer does, except while a long write on a
    // connection of its own keeps the file (LongWriteHold), when it fails as busy at once: the
    // window does not wait minutes, nor freeze for limitMs, for a file it cannot have.
    static void installForInterface(sqlite3* handle, int limitMs);
    // For the busy handler of the database reader's connection: sleeps a millisecond and answers true
    // (try again) until limitMs have passed. A read gets in only in the gaps between writes, so it
    // waits as long as they go on.
    static bool readerRetries(int tries, int limitMs);

    // Whether a write of this program waited for the file within the last millisecond.
    static bool writeWaiting(std::chrono::steady_clock::time_point now);
};

// The time one slice of a long read may keep the file: it ends once it has run for its length, or as
// soon as a write waits for the file, whatever its row count. The read goes on after its last row
// with a new statement. Asked once per row; it looks at the clock every few rows only.
class SliceBudget {
public:
    static constexpr std::chrono::microseconds defaultLength{4000};

    explicit SliceBudget(std::chrono::microseconds length = defaultLength);

    // Whether the slice should end after the row just taken.
    bool spent() {
        if (++_rows % rowsBetweenLooks != 0) {
            return false;
        }
        return looked();
    }

private:
    static constexpr unsigned rowsBetweenLooks = 32;
    bool looked() const;

    std::chrono::steady_clock::time_point _end;
    unsigned _rows = 0;
};
