#include "providers/sync/synced_list_base.h"

SyncedListBase::SyncedListBase(QObject* parent)
    : QObject(parent)
    , ShownRows(this)
    , _pushRun(new SerialRun(this))
    , _pullRun(new SerialRun(this)) {
    connect(_pushRun, &SerialRun::finished, this, &SyncedListBase::pushFinished);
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
