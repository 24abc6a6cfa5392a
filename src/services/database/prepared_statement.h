#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace SQLite {
class Database;
}

// One prepared statement of a connection, straight over the SQLite C API: what the stores' helpers
// need (bind, step, read the current row) with the least work per value, since long lists read
// thousands of values. Failures raise SQLite::Exception with the database's own message, as the
// rest of the program's database code does.
class PreparedStatement {
public:
    PreparedStatement(SQLite::Database& db, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // A value bound as its kind: integers and truth values as integers, reals, byte arrays as blobs,
    // moments in the canonical text form, invalid or null as NULL, anything else as its text.
    void bind(int index, const QVariant& value);
    // The values to the parameters 1, 2, ... in order.
    void bindAll(const QVariantList& values);
    // A value of a known kind, bound as bind binds it in a QVariant, without one.
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindText(int index, QStringView text);
    void bindNull(int index);
    // The longest text (in UTF-16 units) bound through a buffer the parameter keeps for the next
    // value: binding row after row then makes no new buffer per text.
    static constexpr qsizetype reusedTextLimit = 256;

    // Moves to the next row of the result; false when there is none.
    bool step();
    // Runs a statement that yields no row; answers the number of rows it changed.
    int exec();
    // Ready to run again (the values stay bound), holding no row and no lock.
    void reset() noexcept;
    void clearBindings() noexcept;

    // The columns of the result, as the statement stands now.
    int columnCount() const;
    QString columnName(int column) const;
    // How many times SQLite prepared the statement again after a change of the schema: when it
    // grows, the columns may be others.
    int reprepareCount() const;

    // The current row's value in a column: its storage class (SQLITE_INTEGER, ...), then the value.
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The text's bytes (UTF-8), valid until the next step; their count by textSize.
    const char* textBytes(int column) const;
    int textSize(int column) const;
    // As a QVariant: integers as qlonglong, reals as double, texts as QString, blobs as QByteArray,
    // NULL as an invalid QVariant.
    QVariant value(int column) const;

    // The current row's value in a column, taken with one call into the connection: the readers of
    // the value itself take no lock, where each column reader above takes the connection's (the
    // connection is only used from the interface thread). Valid until the next step or reset.
    class ColumnValue {
    public:
        explicit ColumnValue(sqlite3_value* value)
            : _value(value) {}
        // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
        int type() const;
        qint64 integer() const;
        double real() const;
        // The text's bytes (UTF-8); their count by textSize, asked after them.
        const char* textBytes() const;
        int textSize() const;

    private:
        sqlite3_value* _value;
    };
    ColumnValue columnValue(int column) const;

    // A copy of a value of the current row, kept past the next step and bound again as it was stored
    // (the same storage class and bytes): the key a read of many statements goes on from.
    class KeptValue {
    public:
        KeptValue() = default;
        explicit KeptValue(sqlite3_value* copy)
            : _copy(copy) {}
        bool isKept() const { return _copy != nullptr; }

    private:
        friend class PreparedStatement;
        struct Free {
            void operator()(sqlite3_value* value) const;
        };
        std::unique_ptr<sqlite3_value, Free> _copy;
    };
    KeptValue keptValue(int column) const;
    void bind(int index, const KeptValue& value);

private:
    [[noreturn]] void fail(int result) const;
    void check(int result) const;
    // Binds the UTF-8 text without a copy: the bytes are kept here until the parameter is bound
    // again (or, for a long text, until the bindings are cleared).
    void bindText(int index, QByteArray text);

    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
    // The texts bound to the parameters, by parameter (the first at 0), as SQLite reads them.
    std::vector<QByteArray> _boundTexts;
};
