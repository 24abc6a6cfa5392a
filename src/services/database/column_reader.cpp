#include "services/database/column_reader.h"

#include "core/app_error.h"

#include <SQLiteCpp/Database.h>
#include <cstring>
#include <sqlite3.h>

ColumnReader::ColumnReader(SQLite::Database& db, const QString& sql, const QVariantList& arguments)
    : _db(db) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.getHandle(), text.constData(), static_cast<int>(text.size()), &_statement,
                           nullptr) != SQLITE_OK) {
        failToPrepare();
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& value = arguments.at(i);
        int result = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            result = sqlite3_bind_null(_statement, i + 1);
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            result = sqlite3_bind_double(_statement, i + 1, value.toDouble());
        } else if (value.canConvert<qlonglong>() && value.typeId() != QMetaType::QString) {
            result = sqlite3_bind_int64(_statement, i + 1, value.toLongLong());
        } else {
            const QByteArray bound = value.toString().toUtf8();
            result = sqlite3_bind_text(_statement, i + 1, bound.constData(), static_cast<int>(bound.size()),
                                       SQLITE_TRANSIENT);
        }
        if (result != SQLITE_OK) {
            failToPrepare();
        }
    }
    // An empty text read first is the empty string, not a null one.
    _last.resize(sqlite3_column_count(_statement));
    for (LastText& last : _last) {
        last.text = QStringLiteral("");
    }
}

ColumnReader::~ColumnReader() {
    sqlite3_finalize(_statement);
}

void ColumnReader::failToPrepare() const {
    const QString message = QString::fromUtf8(sqlite3_errmsg(_db.getHandle()));
    if (_statement != nullptr) {
        sqlite3_finalize(_statement);
    }
    throw AppError(message);
}

bool ColumnReader::next() {
    const int result = sqlite3_step(_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        throw AppError(QString::fromUtf8(sqlite3_errmsg(_db.getHandle())));
    }
    return false;
}

bool ColumnReader::isNull(int column) const {
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

qint64 ColumnReader::integer(int column, qint64 fallback) const {
    return isNull(column) ? fallback : sqlite3_column_int64(_statement, column);
}

std::optional<qint64> ColumnReader::optionalInteger(int column) const {
    if (isNull(column)) {
        return std::nullopt;
    }
    return sqlite3_column_int64(_statement, column);
}

double ColumnReader::real(int column) const {
    return sqlite3_column_double(_statement, column);
}

QString ColumnReader::text(int column, const QString& fallback) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    if (bytes == nullptr) {
        return fallback;
    }
    const int size = sqlite3_column_bytes(_statement, column);
    LastText& last = _last[column];
    if (last.bytes.size() != size || std::memcmp(last.bytes.constData(), bytes, static_cast<size_t>(size)) != 0) {
        last.bytes = QByteArray(bytes, size);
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

QDateTime ColumnReader::moment(int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    if (bytes == nullptr) {
        return QDateTime::currentDateTime();
    }
    const int size = sqlite3_column_bytes(_statement, column);
    if (std::optional<QDateTime> moment = _times.readUtf8(bytes, size)) {
        return *moment;
    }
    throw AppError(QStringLiteral("Invalid date format: ") + QString::fromUtf8(bytes, size));
}
