#pragma once

#include <QtGlobal>
#include <optional>

struct sqlite3;

// Knows, across every writable connection of the program, whether a commit may have changed the file
// between two moments: so that two reads on two connections (each its own read transaction) can tell
// whether they saw the same state of the file.
//
// A commit counts as begun when SQLite is about to write it (its commit hook, before any reader can
// see it) and as ended once the statement that made it returned, or the transaction rolled back, or
// the connection closed (by then any reader that starts sees it). A commit whose end is not told
// until later (one made while a statement was reset early) only keeps the file "under way" longer:
// the watch may say too often that the file changed, never too seldom.
//
// Every connection that may write the program's file must be watched from its opening on: a commit
// on a connection not watched is not seen.
class CommitWatch {
public:
    // Watches the connection's commits from now on. Its commit, rollback and trace hooks are the
    // watch's: what else must run inside each commit is given here (alsoOnCommit(also), as
    // sqlite3_commit_hook would call it: non-zero turns the commit into a rollback).
    static void watch(sqlite3* connection);
    static void alsoOnCommit(sqlite3* connection, int (*onCommit)(void*), void* also);

    // The number of commits begun so far, when each of them has ended: no commit is under way now.
    // None while one is.
    static std::optional<quint64> settled();
    // Whether no commit began since settled() answered `count`: a read transaction begun after that
    // answer and one begun before this call saw the same state of the file.
    static bool noCommitSince(quint64 count);

    // The watch's record of one connection.
    struct Connection;

private:
    static int onCommit(void* connection);
    static void onRollback(void* connection);
    static int onTrace(unsigned type, void* connection, void* subject, void* detail);
    static void ended(Connection& connection);
};
