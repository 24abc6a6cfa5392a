#include "providers/sync/synced_list_base.h"

#include "core/shell/detached_task.h"
#include "services/restore_gate.h"

#include <QDebug>
#include <QSet>

namespace {
// Every list there is (all of them live on the interface thread). Never destroyed: a list kept in a
// static of its own may go after every other static, and still takes itself out.
QSet<SyncedListBase*>& everyList() {
    static auto* const lists = new QSet<SyncedListBase*>;
    return *lists;
}
} // namespace

SyncedListBase::SyncedListBase(QObject* parent)
    : QObject(parent)
    , ShownRows(this)
    , _pushRun(new SerialRun(this))
    , _pullRun(new SerialRun(this)) {
    connect(_pushRun, &SerialRun::finished, this, &SyncedListBase::pushFinished);
    everyList().insert(this);
}

SyncedListBase::~SyncedListBase() {
    everyList().remove(this);
}

void SyncedListBase::rowsDeletedHere(const QString& table, const QList<qint64>& ids) {
    // A copy: a list may go while another patches.
    const QSet<SyncedListBase*> lists = everyList();
    for (SyncedListBase* list : lists) {
        if (everyList().contains(list)) {
            list->rowsDeleted(table, ids);
        }
    }
}

void SyncedListBase::clearError() {
    _error.reset();
}

void SyncedListBase::setError(const QString& message) {
    _error = message;
    emit changed();
}

SyncedListBase::Flight::Flight(SyncedListBase* list, qint64 id)
    : _list(list)
    , _id(id) {
    ++list->_inFlight[id];
}

SyncedListBase::Flight::~Flight() {
    if (_list && --_list->_inFlight[_id] <= 0) {
        _list->_inFlight.remove(_id);
    }
}

bool SyncedListBase::pushWaitsForRestore(const QString& noun) {
    if (!RestoreGate::pushesWait()) {
        return false;
    }
    if (!_pushAfterRestore) {
        _pushAfterRestore = true;
        qInfo().noquote() << QStringLiteral("%1 changes are sent when the restore has ended").arg(noun);
        RestoreGate::afterRestore(this, [this, noun] {
            _pushAfterRestore = false;
            DetachedTask::start(push(), QStringLiteral("%1 push after the restore").arg(noun));
        });
    }
    return true;
}

bool SyncedListBase::pullWaitsForRestore(const QString& noun) {
    if (!RestoreGate::restoring()) {
        return false;
    }
    qInfo().noquote() << QStringLiteral("%1 rows are not taken from the server while a restore runs").arg(noun);
    return true;
}
