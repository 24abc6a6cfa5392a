#pragma once

#include <QHash>
#include <QList>

namespace SQLite {
class Database;
}

// The server ids of the products a document's lines name (a bill's, a supplier return's), which its
// server body sends instead of local ids. A product stored here without a server id makes the
// document wait for it: the server would keep a line naming no product for good. A product deleted
// here since names none and keeps nothing waiting.
struct ProductServerIds {
    // Local product id to server id, for the named products the server has.
    QHash<qint64, qint64> known;
    // Whether a named product is stored here without a server id yet.
    bool pending = false;

    // Read on this connection. Raises the database's errors.
    static ProductServerIds of(SQLite::Database& db, const QList<qint64>& productIds);
};
