#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace SQLite {
class Database;
}
class RowCursor;

// The rows of one table that a condition selects, in the table's own order (rowid), read in slices:
// each slice is one short statement over the next few hundred rows of the table ("rowid > ? AND
// rowid <= ?", the bounds found first along the table's key), whatever the condition keeps of them
// and however far apart the rowids lie. With the file's rollback journal a statement holds a shared
// lock for as long as it runs and a commit on another connection waits for it, so a whole-table read
// in one statement would hold up a sale for all of its time; in slices, for one slice at most.
//
// Each row is read once, as it stood when its slice ran (there is no one moment for the whole read);
// a row added past the read's place before it gets there is read too. A caller that needs rows as
// they stand now reads again those its own writes changed meanwhile. Every value is a bound
// argument; the table name is checked and quoted, the columns and the condition are the caller's
// own SQL.
class TableSlices {
public:
    // Table rows per slice: a few milliseconds of reading for the largest records.
    static constexpr int defaultSpan = 500;

    struct Read {
        QString table;
        // The select list.
        QString columns = QStringLiteral("*");
        // An SQL condition over the table's columns with its arguments; empty for every row.
        QString where;
        QVariantList arguments;
        int span = defaultSpan;
    };

    // Hands each row to take, as the current row of a cursor (read it by column name; the extra
    // column "slice_rowid" holds its rowid). What take raises ends the read and is raised.
    static void forEach(SQLite::Database& db, const Read& read,
                        const std::function<void(const RowCursor&)>& take);
};
