#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace SQLite {
class Database;
}
class ColumnReader;
class RowCursor;

// The rows of one table that a condition selects, in the table's own order (rowid), read in slices:
// each slice is one short statement over a range of rowids ("rowid > ? AND rowid <= ?") that holds
// at most span rows of the table, whatever the condition keeps of them; a range that would hold none
// is skipped by a look along the table's key, so rowids far apart cost little. With the file's
// rollback journal a statement holds a shared lock for as long as it runs and a commit on another
// connection waits for it, so a whole-table read in one statement would hold up a sale for all of
// its time; in slices, for one slice at most.
//
// Each row is read once, as it stood when its slice ran (there is no one moment for the whole read);
// a row added past the read's place before it gets there is read too. A caller that needs rows as
// they stand now reads again those its own writes changed meanwhile. Every value is a bound
// argument; the table name is checked and quoted, the columns and the condition are the caller's
// own SQL.
class TableSlices {
public:
    // Rowids per slice, so table rows at most: about a millisecond of reading for the largest
    // records (a product with its search key made), within the first wait of a commit that finds the
    // file in use (SQLite's busy handler waits 1 ms, then 2, then 5...).
    static constexpr int defaultSpan = 150;

    struct Read {
        QString table;
        // The select list.
        QString columns = QStringLiteral("*");
        // An SQL condition over the table's columns with its arguments; empty for every row.
        QString where;
        QVariantList arguments;
        int span = defaultSpan;
    };

    // Whether one statement that reads a whole table here, however long it runs, makes no write wait,
    // so that the read needs no slices: a read of the database reader that runs in one read
    // transaction (the file keeps a write-ahead log), or a read on any connection but the reader's
    // (on the interface thread's connection the program's writes wait for the interface thread
    // anyway).
    static bool oneStatementHoldsNoWrite();

    // While one made with on lives, oneStatementHoldsNoWrite answers false on its thread: the reads
    // made there go in slices as on a file without the log (for a check that both ways give the same
    // rows). Made without on, it changes nothing.
    class SlicesOnThisThread {
    public:
        explicit SlicesOnThisThread(bool on = true);
        ~SlicesOnThisThread();
        SlicesOnThisThread(const SlicesOnThisThread&) = delete;
        SlicesOnThisThread& operator=(const SlicesOnThisThread&) = delete;

    private:
        bool _before;
    };

    // Hands each row to take, as the current row of a cursor (read it by column name; the extra
    // column "slice_rowid" holds its rowid). What take raises ends the read and is raised.
    static void forEach(SQLite::Database& db, const Read& read,
                        const std::function<void(const RowCursor&)>& take);

    // The slices of a table, of span rows at most each, in order, for a caller that runs a statement
    // of its own per slice (a sum, say): take gets the arguments of "rowid > ? AND rowid <= ?" for
    // each.
    static void forEachSlice(SQLite::Database& db, const QString& table, int span,
                             const std::function<void(const QVariant& after, const QVariant& last)>& take);

    // A whole-table read as it should go here: where one statement holds up no write
    // (oneStatementHoldsNoWrite), forEachRow reads the rows in one statement and forEachRange hands
    // take one range that holds every rowid; elsewhere they go in slices (forEach, forEachSlice).
    static void forEachRow(SQLite::Database& db, const Read& read,
                           const std::function<void(const RowCursor&)>& take);
    static void forEachRange(SQLite::Database& db, const QString& table, int span,
                             const std::function<void(const QVariant& after, const QVariant& last)>& take);
    // Every row of a table read by column position (the columns of the select list), each handed to
    // take as the reader's current row, in the table's order; over the ranges forEachRange gives.
    static void forEachByPosition(SQLite::Database& db, const QString& table, const QString& columns, int span,
                                  const std::function<void(ColumnReader&)>& take);
};
