#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace SQLite {
class Database;
}
class RowCursor;

// The rows of one table that a condition selects, in the table's own order (rowid), read in slices:
// each slice is one short statement ("... AND rowid > ? ORDER BY rowid LIMIT n") that ends before
// the next begins. With the file's rollback journal a statement holds a shared lock for as long as
// it runs and a commit on another connection waits for it, so a whole-table read in one statement
// would hold up a sale for all of its time; in slices, for one slice at most.
//
// Each row is read once, as it stood when its slice ran (there is no one moment for the whole read):
// a caller that needs rows as they stand now reads again those its own writes changed meanwhile.
// Every value is a bound argument; the table name is checked and quoted.
class TableSlices {
public:
    // A few milliseconds of reading for the largest records.
    static constexpr int defaultRows = 500;

    // Hands each row to take, as the current row of a cursor (read it by column name; the extra
    // column "slice_rowid" holds its rowid). where is an SQL condition over the table's columns
    // with its arguments, or empty for every row. What take raises ends the read and is raised.
    static void forEach(SQLite::Database& db, const QString& table, const QString& where,
                        const QVariantList& arguments, const std::function<void(const RowCursor&)>& take,
                        int sliceRows = defaultRows);
};
