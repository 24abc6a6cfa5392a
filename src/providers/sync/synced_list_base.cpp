#include "providers/sync/synced_list_base.h"

#include <QTimer>

SyncedListBase::SyncedListBase(QObject* parent)
    : QObject(parent)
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

SyncedListBase::InUse::InUse(SyncedListBase& list)
    : _list(&list) {
    ++list._users;
}

SyncedListBase::InUse::~InUse() {
    if (_list && --_list->_users == 0) {
        // Once control is back in the event loop: the screen that held them is gone by then, with
        // its connections, and a screen that replaces it has taken them again.
        QTimer::singleShot(0, _list.data(), [list = _list] {
            if (list && list->_users == 0) {
                list->releaseRows();
            }
        });
    }
}
