#include "services/database/long_write_hold.h"

#include "core/localization/app_language.h"

#include <SQLiteCpp/Exception.h>
#include <atomic>
#include <sqlite3.h>

namespace {
// The reason of the hold in place; null when none is.
std::atomic<const char*> heldFor{nullptr};
// The reason of the hold that the last busy failure of this thread's connection gave way to; null
// when that failure came from the busy wait running out.
thread_local const char* gaveWayTo = nullptr;
} // namespace

LongWriteHold::LongWriteHold(const char* reason) {
    heldFor.store(reason, std::memory_order_release);
}

LongWriteHold::~LongWriteHold() {
    heldFor.store(nullptr, std::memory_order_release);
}

bool LongWriteHold::givesWayNow() {
    gaveWayTo = heldFor.load(std::memory_order_acquire);
    return gaveWayTo != nullptr;
}

const char* LongWriteHold::heldReason() {
    return heldFor.load(std::memory_order_acquire);
}

std::optional<QString> LongWriteHold::reasonOf(const std::exception& error) {
    const auto* failure = dynamic_cast<const SQLite::Exception*>(&error);
    // A plain busy failure: the ones the busy handler decides (not a snapshot gone stale, say).
    if (failure == nullptr || gaveWayTo == nullptr || failure->getExtendedErrorCode() != SQLITE_BUSY) {
        return std::nullopt;
    }
    return Lang::translate(QString::fromUtf8(gaveWayTo));
}
