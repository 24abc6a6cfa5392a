#include "services/database/commit_watch.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <sqlite3.h>
#include <unordered_map>

struct CommitWatch::Connection {
    // A commit of this connection began and its end was not told yet. Touched on the connection's
    // thread (its hooks run there).
    std::atomic<bool> pending{false};
    int (*also)(void*) = nullptr;
    void* alsoArgument = nullptr;
};

namespace {

std::atomic<quint64> commitsBegun{0};
std::atomic<quint64> commitsEnded{0};

// One small record for every connection watched while the program runs, kept for its whole life: a
// hook of a connection still closing may look at its record.
struct WatchedConnections {
    std::mutex lock;
    std::deque<CommitWatch::Connection> records;
    std::unordered_map<sqlite3*, CommitWatch::Connection*> open;
};

WatchedConnections& watchedConnections() {
    // Never destroyed: a connection closed at the end of the program, after the statics, still tells
    // its close here.
    static auto* watched = new WatchedConnections;
    return *watched;
}

} // namespace

void CommitWatch::watch(sqlite3* connection) {
    WatchedConnections& watched = watchedConnections();
    Connection* record = nullptr;
    {
        const std::lock_guard<std::mutex> locked(watched.lock);
        record = &watched.records.emplace_back();
        watched.open[connection] = record;
    }
    sqlite3_commit_hook(connection, &CommitWatch::onCommit, record);
    sqlite3_rollback_hook(connection, &CommitWatch::onRollback, record);
    sqlite3_trace_v2(connection, SQLITE_TRACE_PROFILE | SQLITE_TRACE_CLOSE, &CommitWatch::onTrace, record);
}

void CommitWatch::alsoOnCommit(sqlite3* connection, int (*onCommit)(void*), void* also) {
    WatchedConnections& watched = watchedConnections();
    const std::lock_guard<std::mutex> locked(watched.lock);
    const auto found = watched.open.find(connection);
    if (found != watched.open.end()) {
        found->second->also = onCommit;
        found->second->alsoArgument = also;
    }
}

std::optional<quint64> CommitWatch::settled() {
    // Ended first: when it equals what had begun just after, nothing was under way at that moment,
    // and nothing began in between.
    const quint64 ended = commitsEnded.load();
    const quint64 begun = commitsBegun.load();
    if (ended != begun) {
        return std::nullopt;
    }
    return begun;
}

bool CommitWatch::noCommitSince(quint64 count) {
    return commitsBegun.load() == count;
}

int CommitWatch::onCommit(void* connection) {
    auto* record = static_cast<Connection*>(connection);
    // Counted before the commit is written, so before any reader can see it. A commit begun again
    // before the first told its end (a commit that found the file busy and is tried again) is one
    // commit under way: the first is ended only after the second is counted.
    commitsBegun.fetch_add(1);
    if (record->pending.exchange(true)) {
        commitsEnded.fetch_add(1);
    }
    return record->also ? record->also(record->alsoArgument) : 0;
}

void CommitWatch::onRollback(void* connection) {
    ended(*static_cast<Connection*>(connection));
}

int CommitWatch::onTrace(unsigned type, void* connection, void* subject, void* /*detail*/) {
    auto* record = static_cast<Connection*>(connection);
    // A statement returned (a commit it made is written by then), or the connection closes.
    ended(*record);
    if (type == SQLITE_TRACE_CLOSE) {
        WatchedConnections& watched = watchedConnections();
        const std::lock_guard<std::mutex> locked(watched.lock);
        const auto found = watched.open.find(static_cast<sqlite3*>(subject));
        if (found != watched.open.end() && found->second == record) {
            watched.open.erase(found);
        }
    }
    return 0;
}

void CommitWatch::ended(Connection& connection) {
    if (connection.pending.exchange(false)) {
        commitsEnded.fetch_add(1);
    }
}
