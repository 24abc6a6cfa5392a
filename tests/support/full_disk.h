#pragma once

#include <SQLiteCpp/Database.h>
#include <string>

// Makes the database file behave as on a full disk: from here on a write that needs the file to grow
// by more than sparePages pages fails with SQLITE_FULL ("database or disk is full"), and SQLite then
// ends the transaction the write ran in. The free pages inside the file are given back first, so that
// such a write cannot use them instead. The limit holds on this connection until liftFileLimit.
inline void limitFileGrowth(SQLite::Database& db, int sparePages) {
    db.exec("VACUUM");
    const int pages = db.execAndGet("PRAGMA page_count").getInt();
    db.exec("PRAGMA max_page_count = " + std::to_string(pages + sparePages));
}

// Lets the file grow again, as far as SQLite lets any file grow by default.
inline void liftFileLimit(SQLite::Database& db) {
    db.exec("PRAGMA max_page_count = 1073741823");
}
