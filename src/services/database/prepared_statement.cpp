/*
 * Wraps one compiled SQLite statement: the bind methods fill parameters counted from 1, step or
 * exec runs it, and the readers look at columns, counted from 0, of the row that step stopped on.
 * Result codes that mean failure end in fail, which raises them as exceptions. Texts are bound
 * without a copy, so _boundTexts has to hold their bytes for as long as SQLite may read them.
 * After a run, reset comes before new values are bound.
 */
#include "services/database/prepared_statement.h"

#include "core/values/iso_date_time.h"

#include <QDateTime>
#include <QStringEncoder>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

PreparedStatement::PreparedStatement(SQLite::Database& db, const QString& sql)
    : _db(db.getHandle()) {
    const QByteArray text = sql.toUtf8();
    // The end of the compiled part is not asked for, so only the first statement in the text is
    // prepared.
    const int result =
        sqlite3_prepare_v2(_db, text.constData(), static_cast<int>(text.size()), &_statement, nullptr);
    if (result != SQLITE_OK) {
        // A constructor that throws runs no destructor, so the handle is released here; finalizing
        // a null one does nothing.
        sqlite3_finalize(_statement);
        fail(result);
    }
    if (!_statement) {
        // Only a comment or white space: nothing to run.
        throw SQLite::Exception("The statement is empty", SQLITE_MISUSE);
    }
    // SQLite answers the highest parameter index, so a statement whose only parameter is ?5 gets
    // five slots. The slot of parameter n is n - 1.
    _boundTexts.resize(static_cast<size_t>(sqlite3_bind_parameter_count(_statement)));
}

PreparedStatement::~PreparedStatement() {
    // The members go after this body has run, so the bound texts outlive the statement that points
    // at them.
    sqlite3_finalize(_statement);
}

void PreparedStatement::fail(int result) const {
    // The message is the connection's latest, so no other call on the connection may come between
    // the failure and this one.
    throw SQLite::Exception(_db, result);
}

void PreparedStatement::check(int result) const {
    // Fits calls that answer SQLITE_OK on success; step and exec sort out SQLITE_ROW and
    // SQLITE_DONE themselves.
    if (result != SQLITE_OK) {
        fail(result);
    }
}

void PreparedStatement::bind(int index, const QVariant& value) {
    // Handled before the switch, since an invalid value would reach the default case and be bound
    // as an empty text instead of NULL.
    if (!value.isValid() || value.isNull()) {
        check(sqlite3_bind_null(_statement, index));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        check(sqlite3_bind_int64(_statement, index, value.toBool() ? 1 : 0));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        check(sqlite3_bind_int64(_statement, index, value.toLongLong()));
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        check(sqlite3_bind_int64(_statement, index, static_cast<sqlite3_int64>(value.toULongLong())));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        check(sqlite3_bind_double(_statement, index, value.toDouble()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLite has to take its own copy here, because the local array is gone when this method
        // returns.
        check(sqlite3_bind_blob(_statement, index, bytes.constData(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
        return;
    }
    case QMetaType::QDateTime:
        bindText(index, IsoDateTime::format(value.toDateTime()).toUtf8());
        return;
    case QMetaType::QString:
        // Views the string inside the variant instead of copying it out, and so reaches the
        // overload that reuses buffers. The cast holds only because the type id was just matched.
        bindText(index, QStringView(*static_cast<const QString*>(value.constData())));
        return;
    default:
        // A type that has no conversion to text ends up as an empty text, not as an error.
        bindText(index, value.toString().toUtf8());
        return;
    }
}

void PreparedStatement::bindInteger(int index, qint64 value) {
    check(sqlite3_bind_int64(_statement, index, value));
}

void PreparedStatement::bindReal(int index, double value) {
    check(sqlite3_bind_double(_statement, index, value));
}

void PreparedStatement::bindNull(int index) {
    check(sqlite3_bind_null(_statement, index));
}

void PreparedStatement::bindText(int index, QStringView text) {
    // A short text (nearly every one) is written into the buffer the parameter keeps from its last
    // value, so that binding row after row makes no new one. A text the encoder finds broken (a lone
    // surrogate, which toUtf8 writes otherwise) goes through toUtf8.
    if (text.size() <= reusedTextLimit && index >= 1 && index <= static_cast<int>(_boundTexts.size()) &&
        !sqlite3_stmt_busy(_statement)) {
        // Reached only while the statement is not in the middle of a run, since a running one may
        // still read the bytes overwritten here.
        QByteArray& kept = _boundTexts[static_cast<size_t>(index - 1)];
        // The text "été" has 3 units, so 9 bytes are made ready, 5 are written, and the size is
        // then cut to 5.
        kept.resize(text.size() * 3); // UTF-8 takes at most three bytes per UTF-16 unit
        // Stateless makes each text complete in itself: a high surrogate at its very end counts as
        // an error at once instead of waiting for more input.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const char* end = encoder.appendToBuffer(kept.data(), text);
        if (!encoder.hasError()) {
            kept.resize(end - kept.constData());
            check(sqlite3_bind_text(_statement, index, kept.constData(), static_cast<int>(kept.size()),
                                    SQLITE_STATIC));
            return;
        }
    }
    // Long texts, broken texts, indexes out of range and busy statements all come this way.
    bindText(index, text.toUtf8());
}

void PreparedStatement::bindText(int index, QByteArray text) {
    if (index < 1 || index > static_cast<int>(_boundTexts.size())) {
        // No such parameter: SQLite answers why.
        check(sqlite3_bind_text(_statement, index, text.constData(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return;
    }
    QByteArray& kept = _boundTexts[static_cast<size_t>(index - 1)];
    // Stored before it is bound, because SQLite must get the address of the bytes in the slot,
    // which stay after this call.
    kept = std::move(text);
    check(sqlite3_bind_text(_statement, index, kept.constData(), static_cast<int>(kept.size()), SQLITE_STATIC));
}

void PreparedStatement::bindAll(const QVariantList& values) {
    // Parameters beyond the end of the list keep what they held; a value too many raises SQLite's
    // range error.
    for (int i = 0; i < values.size(); ++i) {
        bind(i + 1, values.at(i));
    }
}

bool PreparedStatement::step() {
    const int result = sqlite3_step(_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        fail(result);
    }
    return false;
}

int PreparedStatement::exec() {
    const int result = sqlite3_step(_statement);
    // The statement stays on that row until it is reset.
    if (result == SQLITE_ROW) {
        throw SQLite::Exception("exec() does not expect results. Use executeStep.", result);
    }
    if (result != SQLITE_DONE) {
        fail(result);
    }
    // The connection counts for its latest INSERT, UPDATE or DELETE, so the number is taken before
    // another statement runs. Rows changed by triggers are not in it.
    return sqlite3_changes(_db);
}

void PreparedStatement::reset() noexcept {
    // Answers the error of a failed step again, which was raised already.
    sqlite3_reset(_statement);
}

void PreparedStatement::clearBindings() noexcept {
    // SQLite lets go of its pointers first; only then may the buffers below be freed.
    sqlite3_clear_bindings(_statement);
    // A short text's buffer stays for the next use; a long one goes.
    for (QByteArray& text : _boundTexts) {
        // Capacity is measured, not size, because a buffer cut down to a small text still holds
        // all its room.
        if (text.capacity() > 3 * reusedTextLimit) {
            text = QByteArray();
        }
    }
}

int PreparedStatement::columnCount() const {
    return sqlite3_column_count(_statement);
}

QString PreparedStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(_statement, column));
}

int PreparedStatement::reprepareCount() const {
    // The final 0 leaves the counter running; any other value would set it back and hide the
    // growth that callers compare.
    return sqlite3_stmt_status(_statement, SQLITE_STMTSTATUS_REPREPARE, 0);
}

int PreparedStatement::type(int column) const {
    // Ask this before reading the value: a reader of another kind may convert it in place, after
    // which SQLite no longer defines the type.
    return sqlite3_column_type(_statement, column);
}

qint64 PreparedStatement::integer(int column) const {
    return sqlite3_column_int64(_statement, column);
}

double PreparedStatement::real(int column) const {
    return sqlite3_column_double(_statement, column);
}

const char* PreparedStatement::textBytes(int column) const {
    return reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
}

int PreparedStatement::textSize(int column) const {
    return sqlite3_column_bytes(_statement, column);
}

QString PreparedStatement::text(int column) const {
    // The bytes are fetched first because that call may convert the value: an integer 42 becomes
    // "42", and the size is then 2.
    const char* bytes = textBytes(column);
    return QString::fromUtf8(bytes, textSize(column));
}

QVariant PreparedStatement::value(int column) const {
    switch (type(column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(integer(column));
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_TEXT:
        return text(column);
    case SQLITE_BLOB: {
        // A blob of length zero comes as a null pointer with size 0 and gives an empty array.
        const void* bytes = sqlite3_column_blob(_statement, column);
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(_statement, column));
    }
    default:
        return {};
    }
}

PreparedStatement::KeptValue PreparedStatement::keptValue(int column) const {
    // A stored NULL is copied too, so isKept is true for it; false means that nothing was kept.
    sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(_statement, column));
    if (copy == nullptr) {
        throw SQLite::Exception("Out of memory keeping a value", SQLITE_NOMEM);
    }
    return KeptValue(copy);
}

void PreparedStatement::bind(int index, const KeptValue& value) {
    // A KeptValue that holds nothing is bound as NULL.
    check(value._copy ? sqlite3_bind_value(_statement, index, value._copy.get())
                      : sqlite3_bind_null(_statement, index));
}

void PreparedStatement::KeptValue::Free::operator()(sqlite3_value* value) const {
    sqlite3_value_free(value);
}

PreparedStatement::ColumnValue PreparedStatement::columnValue(int column) const {
    return ColumnValue(sqlite3_column_value(_statement, column));
}

int PreparedStatement::ColumnValue::type() const {
    return sqlite3_value_type(_value);
}

qint64 PreparedStatement::ColumnValue::integer() const {
    return sqlite3_value_int64(_value);
}

double PreparedStatement::ColumnValue::real() const {
    return sqlite3_value_double(_value);
}

const char* PreparedStatement::ColumnValue::textBytes() const {
    return reinterpret_cast<const char*>(sqlite3_value_text(_value));
}

int PreparedStatement::ColumnValue::textSize() const {
    // Counts the value in its present form, without the closing zero; after textBytes that form is
    // UTF-8.
    return sqlite3_value_bytes(_value);
}
