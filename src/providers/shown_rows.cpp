/*
 * Counts a list's users and releases its rows after the last leaves.
 */
#include "providers/shown_rows.h"

#include <QTimer>

ShownRows::InUse::InUse(ShownRows& rows)
    : _owner(rows._owner)
    , _rows(&rows) {
    ++rows._users;
}

ShownRows::InUse::~InUse() {
    // _owner is tested first: without it, _rows dangles.
    if (_owner && --_rows->_users == 0) {
        QTimer::singleShot(0, _owner.data(), [owner = _owner, rows = _rows] {
            if (owner && rows->_users == 0) {
                rows->releaseRows();
            }
        });
    }
}
