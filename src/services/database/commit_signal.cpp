#include "services/database/commit_signal.h"

#include "services/database/commit_watch.h"

#include <QMetaObject>

CommitSignal& CommitSignal::instance() {
    static CommitSignal signal;
    return signal;
}

void CommitSignal::watch(sqlite3* connection) {
    // The connection's commit hook is the commit watch's, which runs this one too.
    CommitWatch::alsoOnCommit(connection, &CommitSignal::onCommit, &instance());
}

int CommitSignal::onCommit(void* signal) {
    auto* self = static_cast<CommitSignal*>(signal);
    // Called inside the commit: nothing may touch the connection here, so the notice goes out
    // afterwards, from the event loop.
    if (!self->_queued.exchange(true)) {
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->_queued = false;
                emit self->committed();
            },
            Qt::QueuedConnection);
    }
    // Zero lets the commit go ahead.
    return 0;
}
