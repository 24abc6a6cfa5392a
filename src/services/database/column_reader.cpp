/*
 * Runs one prepared query and converts the columns of its current row on demand. The constructor
 * leases the statement and binds the arguments; next() must then answer true before a column is
 * read. text() keeps the last bytes and string of each column from row to row, while the other
 * reads keep no text. Dates come out either as canonical text or as a QDateTime.
 */
#include "services/database/column_reader.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "services/database/prepared_statement.h"

#include <cstring>
#include <sqlite3.h>

// The statement is a reference obtained from the lease, so the lease must be initialised first and
// live as long as this reader.
ColumnReader::ColumnReader(SQLite::Database& db, const QString& sql, const QVariantList& arguments)
    : _lease(StatementCache::prepare(db, sql))
    , _statement(_lease.statement()) {
    _statement.bindAll(arguments);
    // An empty text read first is the empty string, not a null one.
    _last.resize(_statement.columnCount());
    for (LastText& last : _last) {
        last.text = QStringLiteral("");
    }
}

ColumnReader::~ColumnReader() = default;

bool ColumnReader::next() {
    return _statement.step();
}

bool ColumnReader::isNull(int column) const {
    return _statement.type(column) == SQLITE_NULL;
}

qint64 ColumnReader::integer(int column, qint64 fallback) const {
    return isNull(column) ? fallback : _statement.integer(column);
}

std::optional<qint64> ColumnReader::optionalInteger(int column) const {
    if (isNull(column)) {
        return std::nullopt;
    }
    return _statement.integer(column);
}

double ColumnReader::real(int column) const {
    return _statement.real(column);
}

QString ColumnReader::text(int column, const QString& fallback) {
    const char* bytes = _statement.textBytes(column);
    if (bytes == nullptr) {
        return fallback;
    }
    const int size = _statement.textSize(column);
    LastText& last = _last[column];
    // Sizes are compared first, so memcmp never reads past the kept bytes. If two rows in turn
    // hold "paid", the second skips the copy and the decoding and returns the same implicitly
    // shared QString. An empty text in the first row matches the empty buffer, so it returns the
    // string set in the constructor. A NULL returned earlier and left the kept text as it was, so
    // a repeat after it still matches.
    if (last.bytes.size() != size || std::memcmp(last.bytes.constData(), bytes, static_cast<size_t>(size)) != 0) {
        // Copied into the buffer the column already has: a list of 100,000 rows makes no new one
        // per row.
        last.bytes.resize(size);
        std::memcpy(last.bytes.data(), bytes, static_cast<size_t>(size));
        last.text = QString::fromUtf8(bytes, size);
    }
    return last.text;
}

std::optional<QString> ColumnReader::optionalText(int column) {
    if (isNull(column)) {
        return std::nullopt;
    }
    return text(column);
}

QString ColumnReader::momentText(int column) {
    const char* bytes = _statement.textBytes(column);
    if (bytes == nullptr) {
        return IsoDateTime::now();
    }
    QString text = QString::fromUtf8(bytes, _statement.textSize(column));
    if (IsoDateTime::isCanonical(text)) {
        return text;
    }
    // Only a text in another form pays for parsing and formatting; one that cannot be parsed
    // raises here.
    return IsoDateTime::format(IsoDateTime::parseOrThrow(text));
}

QDateTime ColumnReader::moment(int column) {
    const char* bytes = _statement.textBytes(column);
    if (bytes == nullptr) {
        return QDateTime::currentDateTime();
    }
    const int size = _statement.textSize(column);
    if (std::optional<QDateTime> moment = _times.readUtf8(bytes, size)) {
        return *moment;
    }
    // The stored text is decoded only for the message; a successful read works on the raw bytes.
    throw AppError(QStringLiteral("Invalid date format: ") + QString::fromUtf8(bytes, size));
}
