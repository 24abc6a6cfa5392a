#pragma once

#include <SQLiteCpp/Database.h>
#include <string>

// The file as a build before the order lines had their table: no table, no triggers.
inline void dropOrderLines(SQLite::Database& database) {
    for (const char* trigger : {"order_lines_insert", "order_lines_update", "order_lines_delete"}) {
        database.exec(std::string("DROP TRIGGER ") + trigger);
    }
    database.exec("DROP TABLE order_lines");
}

// The file as a build whose order lines had no local product ids: the table of then, without
// triggers.
inline void makeOrderLinesWithoutLocalIds(SQLite::Database& database) {
    dropOrderLines(database);
    database.exec("CREATE TABLE order_lines (orderId INTEGER NOT NULL, createdOn TEXT NOT NULL, "
                  "lineIndex INTEGER NOT NULL, productId INTEGER, productName TEXT NOT NULL, "
                  "quantity INTEGER NOT NULL, lineTotal REAL NOT NULL, lineDiscount REAL NOT NULL, "
                  "PRIMARY KEY (createdOn, orderId, lineIndex)) WITHOUT ROWID");
}
