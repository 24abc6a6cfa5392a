/*
 * Supplies both ways of putting a table in column order, which must agree row for row. keyOf and
 * before rebuild SQLite's comparison in C++ for rows read in slices and sorted afterwards, while
 * oneStatementSql writes the ORDER BY that leaves the sorting to SQLite. A change to the order in
 * one needs the same change in the other.
 */
#include "services/database/ordered_slices.h"

#include "services/database/prepared_statement.h"
#include "services/database/statement_cache.h"

#include <cstring>
#include <sqlite3.h>

OrderedSlices::Key OrderedSlices::keyOf(const PreparedStatement& statement, int column) {
    Key key;
    // Without the column each row gets the same rank 0 key, so the stable sort leaves the rows in
    // rowid order, as the ORDER BY rowid branch does.
    if (column < 0) {
        return key;
    }
    switch (statement.type(column)) {
    case SQLITE_INTEGER:
        key.rank = 1;
        key.integer = statement.integer(column);
        break;
    case SQLITE_FLOAT:
        key.rank = 1;
        key.isReal = true;
        key.real = statement.real(column);
        break;
    case SQLITE_TEXT:
        key.rank = 2;
        // Copied, because the statement's bytes last only until the next step while the key lives
        // until the sort.
        key.bytes = QByteArray(statement.textBytes(column), statement.textSize(column));
        break;
    case SQLITE_BLOB:
        key.rank = 3;
        key.bytes = statement.value(column).toByteArray();
        break;
    default:
        break;
    }
    return key;
}

bool OrderedSlices::before(const Key& a, const Key& b) {
    if (a.rank != b.rank) {
        return a.rank < b.rank;
    }
    if (a.rank == 1) {
        // Integers are compared as such because a double cannot tell 9007199254740992 from
        // 9007199254740993.
        if (!a.isReal && !b.isReal) {
            return a.integer < b.integer;
        }
        const double left = a.isReal ? a.real : static_cast<double>(a.integer);
        const double right = b.isReal ? b.real : static_cast<double>(b.integer);
        return left < right;
    }
    if (a.rank >= 2) {
        const qsizetype shorter = std::min(a.bytes.size(), b.bytes.size());
        const int compared =
            std::memcmp(a.bytes.constData(), b.bytes.constData(), static_cast<size_t>(shorter));
        // For "ab" and "abc" the two shared bytes are equal, so 2 < 3 puts "ab" first.
        return compared != 0 ? compared < 0 : a.bytes.size() < b.bytes.size();
    }
    // Two NULLs: neither comes before the other, which the sort takes as a tie.
    return false;
}

QString OrderedSlices::oneStatementSql(SQLite::Database& db, const TableSlices::Read& read, const QString& column,
                                       bool descending) {
    const QString select = QStringLiteral("SELECT ") + read.columns + QStringLiteral(" FROM ") +
                           SqlRows::identifier(read.table);
    // Whether the select list holds the column: the statement without its condition, never run, from
    // the connection's cache after the first read.
    const bool ordered = StatementCache::prepare(db, select).columns().contains(column);
    QString sql = select;
    if (!read.where.isEmpty()) {
        sql += QStringLiteral(" WHERE (") + read.where + QLatin1Char(')');
    }
    if (ordered) {
        // DESC binds to the column alone, so ties stay in ascending rowid in both directions.
        sql += QStringLiteral(" ORDER BY ") + SqlRows::identifier(column) +
               (descending ? QStringLiteral(" DESC, rowid") : QStringLiteral(", rowid"));
    } else {
        sql += QStringLiteral(" ORDER BY rowid");
    }
    return sql;
}
