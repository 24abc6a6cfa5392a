#pragma once

#include "core/values/local_time_reader.h"
#include "core/values/money.h"
#include "services/database/statement_cache.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVarLengthArray>
#include <QVariantList>
#include <optional>

namespace SQLite {
class Database;
}
class PreparedStatement;

// Walks the rows of one query and reads each column by position straight into the program's types,
// for the long lists that are read whole (purchases with their lines, suppliers). The statement comes
// from the connection's StatementCache, so a list read again skips parsing and planning. A text that
// repeats the one read from the same column of the row before (a status word, a supplier's name)
// shares that row's string. Every value is a bound argument; a failure raises with the database's
// message.
class ColumnReader {
public:
    ColumnReader(SQLite::Database& db, const QString& sql, const QVariantList& arguments = {});
    ~ColumnReader();
    ColumnReader(const ColumnReader&) = delete;
    ColumnReader& operator=(const ColumnReader&) = delete;

    // Moves to the next row; false when there is none.
    bool next();
    // The statement, for a reader that takes a value as it is stored.
    const PreparedStatement& statement() const { return _statement; }

    bool isNull(int column) const;
    // NULL gives the fallback.
    qint64 integer(int column, qint64 fallback = 0) const;
    std::optional<qint64> optionalInteger(int column) const;
    // NULL gives 0.
    double real(int column) const;
    // A stored REAL amount; NULL gives 0.
    Money money(int column) const { return Money::fromDouble(real(column)); }
    // NULL gives the fallback.
    QString text(int column, const QString& fallback = QString());
    std::optional<QString> optionalText(int column);
    // A stored moment as its canonical text (IsoDateTime), without reading it into a moment when it
    // is already in that form; another date form is rewritten in it. NULL gives the current time; a
    // text that is not a date raises AppError("Invalid date format: ").
    QString momentText(int column);
    // A stored moment, read through one LocalTimeReader. NULL gives the current time; a text that is
    // not a date raises AppError("Invalid date format: ").
    QDateTime moment(int column);

private:
    struct LastText {
        QByteArray bytes;
        QString text;
    };

    StatementCache::Lease _lease;
    PreparedStatement& _statement;
    LocalTimeReader _times;
    QVarLengthArray<LastText, 24> _last;
};
