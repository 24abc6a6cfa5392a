#pragma once

#include "core/values/money.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace SQLite {
class Database;
} // namespace SQLite
class PreparedStatement;

// The sums of the amount columns of one query. Each stored value is read as Money on its own, so a
// total is exact to the minor unit however many rows it adds, where SQLite's SUM of REAL values
// would carry the binary error of every addition (10.10 + 20.20 + 30.30 is not 60.60 as a REAL).
struct MoneyTotals {
    QList<Money> sums; // one per column of the query
    qint64 rows = 0;   // the rows the query gave

    // Runs the query and adds up each of its columns over every row. NULL counts 0; an integer or a
    // real is read with Money::fromDouble; a text is read as ValueReader::lenientDouble reads it (a
    // number in the text, else 0), a blob as 0. When a refusal is given, a text or a blob fails the
    // whole sum instead, with an AppError of those words.
    static MoneyTotals of(SQLite::Database& db, const QString& sql, const QVariantList& arguments = {},
                          const QString& textRefusal = {});
    // One value of the statement's current row, read as the sums above read it.
    static Money amountAt(const PreparedStatement& statement, int column, const QString& textRefusal = {});
};
