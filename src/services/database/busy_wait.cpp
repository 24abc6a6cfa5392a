/*
 * Retries a held database file at short fixed steps until a limit is used up, and lets a long read
 * notice a waiting write. Each call of writerBusy stamps one shared atomic time, which SliceBudget
 * reads through writeWaiting, so a slice ends early without a lock between the threads.
 */
#include "services/database/busy_wait.h"

#include "services/database/long_write_hold.h"

#include <cstdint>
#include <sqlite3.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::microseconds writerStep{250};
constexpr std::chrono::microseconds readerStep{1000};

// When a write last found the file held, in the clock's ticks; 0 before any did.
std::atomic<Clock::rep> lastWriteWait{0};

// The limit travels in the pointer's own value, so nothing is allocated or freed. SQLite counts
// tries from 0: with a limit of 1000 ms, tries 0 to 3999 sleep and try 4000 gives up. Sleeps are
// counted, not elapsed time, so the real wait can run longer.
int writerBusy(void* limit, int tries) {
    lastWriteWait.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    const auto limitMs = static_cast<long long>(reinterpret_cast<intptr_t>(limit));
    if (static_cast<long long>(tries) * writerStep.count() >= limitMs * 1000) {
        return 0;
    }
    std::this_thread::sleep_for(writerStep);
    return 1;
}

int interfaceBusy(void* limit, int tries) {
    // Checked before writerBusy, so giving way leaves no stamp and ends no reader's slice.
    if (LongWriteHold::givesWayNow()) {
        return 0;
    }
    return writerBusy(limit, tries);
}

} // namespace

void BusyWait::installForInterface(sqlite3* handle, int limitMs) {
    sqlite3_busy_handler(handle, &interfaceBusy, reinterpret_cast<void*>(static_cast<intptr_t>(limitMs)));
}

void BusyWait::installForWriter(sqlite3* handle, int limitMs) {
    sqlite3_busy_handler(handle, &writerBusy, reinterpret_cast<void*>(static_cast<intptr_t>(limitMs)));
}

bool BusyWait::readerRetries(int tries, int limitMs) {
    if (static_cast<long long>(tries) * readerStep.count() >= static_cast<long long>(limitMs) * 1000) {
        return false;
    }
    std::this_thread::sleep_for(readerStep);
    return true;
}

bool BusyWait::writeWaiting(Clock::time_point now) {
    const Clock::rep last = lastWriteWait.load(std::memory_order_relaxed);
    // A waiting write renews its stamp about every 250 microseconds, so one millisecond bridges
    // the sleeps between its tries.
    return last != 0 && now - Clock::time_point(Clock::duration(last)) < std::chrono::milliseconds(1);
}

SliceBudget::SliceBudget(std::chrono::microseconds length)
    : _end(Clock::now() + length) {}

bool SliceBudget::looked() const {
    const Clock::time_point now = Clock::now();
    return now >= _end || BusyWait::writeWaiting(now);
}
