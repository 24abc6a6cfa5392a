#pragma once

#include <QObject>
#include <atomic>

struct sqlite3;

// Tells the interface thread that the program's connection committed: once per turn of its event
// loop, however many commits that turn made. What shows a figure of the whole file (the count of
// unsent changes) looks again then, whichever screen or service wrote.
class CommitSignal : public QObject {
    Q_OBJECT
public:
    static CommitSignal& instance();
    // The connection's commits are told from now on (a rolled-back transaction is not). The
    // connection is one the commit watch watches (CommitWatch::watch).
    static void watch(sqlite3* connection);

signals:
    void committed();

private:
    CommitSignal() = default;
    static int onCommit(void* signal);

    std::atomic<bool> _queued{false};
};
