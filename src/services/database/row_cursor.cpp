/*
 * Runs one query on a statement leased from the cache and answers the current row's values by key.
 * next steps the statement and starts the key sequence again; value and cell then find their
 * column through columnOf, which replays the order of keys learnt on earlier rows. cell also
 * passes texts through a small store per column from the second row on. Values can be read only
 * after next has answered true.
 */
#include "services/database/row_cursor.h"

#include "services/database/prepared_statement.h"

#include <SQLiteCpp/Database.h>
#include <cstring>
#include <sqlite3.h>

// The distinct texts seen in one column, up to a few: a column whose texts keep changing (names,
// times) soon stops being looked at.
class RowCursor::RepeatedTexts {
public:
    QString text(const char* bytes, int size) {
        if (_off) {
            return QString::fromUtf8(bytes, size);
        }
        for (const Seen& seen : _seen) {
            if (seen.bytes.size() == size && std::memcmp(seen.bytes.constData(), bytes, size) == 0) {
                return seen.text;
            }
        }
        QString text = QString::fromUtf8(bytes, size);
        // The first 16 distinct texts are kept. After that each text not found counts as a miss,
        // and the 33rd miss switches the store off for good; hits never lower the count.
        if (_seen.size() < keptLimit) {
            _seen.push_back({QByteArray(bytes, size), text});
        } else if (++_misses > missLimit) {
            _off = true;
            _seen.clear();
        }
        return text;
    }

private:
    static constexpr size_t keptLimit = 16;
    static constexpr int missLimit = 32;
    struct Seen {
        QByteArray bytes;
        QString text;
    };
    std::vector<Seen> _seen;
    int _misses = 0;
    bool _off = false;
};

// The lease is declared first and so made first: the statement and the columns both refer into it.
RowCursor::RowCursor(SQLite::Database& db, const QString& sql, const QVariantList& arguments)
    : _lease(StatementCache::prepare(db, sql))
    , _statement(_lease.statement())
    , _columns(&_lease.columns()) {
    _statement.bindAll(arguments);
}

RowCursor::~RowCursor() = default;

bool RowCursor::next() {
    _position = 0;
    if (!_statement.step()) {
        return false;
    }
    if (++_rowsRead == 1) {
        _columns = &_lease.columns();
    }
    return true;
}

int RowCursor::columnOf(const QString& key) const {
    // Only a literal's text has a fixed address; any other text may be freed and its address reused.
    const bool literal = !key.data_ptr().isMutable();
    if (literal && _position < _sequence.size() && _sequence[_position].first == key.constData()) {
        return _sequence[_position++].second;
    }
    const auto found = _columns->constFind(key);
    const int column = found == _columns->cend() ? -1 : found.value();
    // After a first row that reads "id" and then "name", the second row finds both by address. A
    // literal read out of turn is looked up by name and replaces the entry at its position. A
    // missing column is remembered as -1 as well.
    if (literal) {
        if (_position < _sequence.size()) {
            _sequence[_position] = {key.constData(), column};
        } else {
            _sequence.append({key.constData(), column});
        }
        ++_position;
    }
    return column;
}

QVariant RowCursor::value(const QString& key) const {
    const int column = columnOf(key);
    // A missing column and a stored NULL look the same here; contains tells them apart.
    if (column < 0) {
        return {};
    }
    return _statement.value(column);
}

ValueSource::Cell RowCursor::cell(const QString& key) const {
    Cell cell;
    const int column = columnOf(key);
    if (column < 0) {
        return cell;
    }
    const PreparedStatement::ColumnValue value = _statement.columnValue(column);
    switch (value.type()) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Kind::Integer;
        cell.integer = value.integer();
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Kind::Real;
        cell.real = value.real();
        break;
    case SQLITE_TEXT:
        cell.kind = Cell::Kind::Text;
        cell.text = textAt(column, value);
        break;
    case SQLITE_NULL:
        break;
    default:
        // A blob is only marked as Other, without its bytes.
        cell.kind = Cell::Kind::Other;
        break;
    }
    return cell;
}

QString RowCursor::textAt(int column, const PreparedStatement::ColumnValue& value) const {
    const char* bytes = value.textBytes();
    const int size = value.textSize();
    // A query that yields a single row never pays for the stores.
    if (_rowsRead < 2) {
        return QString::fromUtf8(bytes, size);
    }
    if (_repeats.empty()) {
        _repeats.resize(static_cast<size_t>(_statement.columnCount()));
    }
    return _repeats[static_cast<size_t>(column)].text(bytes, size);
}

bool RowCursor::contains(const QString& key) const {
    return _columns->contains(key);
}

RowMap RowCursor::row() const {
    return SqlRows::readRow(_statement);
}
