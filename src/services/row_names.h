#pragma once

#include "services/database/sql_rows.h"

#include <QString>

namespace SQLite {
class Database;
}

// How the program names a row of a table to the user, in the window's language: "Product Green tea",
// "Customer Ali Khan", "Order #ORD-12". A table without a naming gives its name and the row's number
// ("purchase_items #5"); a row whose naming is empty gives "#" and its number ("Customer #9101").
class RowNames {
public:
    // The stored row with this local id. Raises the database's errors.
    static QString ofStored(SQLite::Database& db, const QString& table, qint64 localId);
    // A row that is not stored, by its values (column → value; a column it lacks counts as none) and
    // its number as the caller knows it (the server's id, or empty). A naming the values cannot give
    // gives the number. Raises the database's errors (a restore that names a row it left out ends
    // with them: the database may have ended its transaction).
    static QString ofValues(SQLite::Database& db, const QString& table, const RowMap& values,
                            const QString& number);

    // How long a name, and the reason told after it, may be where rows are listed to the user (the
    // restore's result, the changes the server refused and the sync button's tooltip).
    static constexpr qsizetype nameLength = 80;
    static constexpr qsizetype reasonLength = 160;

    // The text on one line, cut to at most `longest` UTF-16 units, the last an ellipsis: what is told
    // of a row stays small, whatever it holds. The cut falls between whole characters as the reader
    // sees them: never inside a surrogate pair, a letter with its combining marks, an emoji with its
    // modifiers or joined parts, or a flag. Only a first character longer than the room itself is cut
    // between its code points.
    static QString shortened(const QString& text, qsizetype longest);
};
