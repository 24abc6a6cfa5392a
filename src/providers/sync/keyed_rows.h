#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The rows of a synchronised list, each with the text its search looks in (lower-cased, made by
// keyOf). A key is made where its row enters the list: a load fills the list on the database
// reader's thread, so that the interface thread never makes 100,000 keys at once, and a patched row
// makes its own. The rows can be taken at any place, as SyncedList patches them.
template <typename Row, QString (*keyOf)(const Row&)> class KeyedRows {
public:
    qsizetype size() const { return _rows.size(); }
    bool isEmpty() const { return _rows.isEmpty(); }
    const Row& at(qsizetype position) const { return _rows.at(position); }
    const QString& keyAt(qsizetype position) const { return _keys.at(position); }
    const QList<Row>& rows() const { return _rows; }

    void reserve(qsizetype size) {
        _rows.reserve(size);
        _keys.reserve(size);
    }
    void append(Row row) {
        _keys.append(keyOf(row));
        _rows.append(std::move(row));
    }
    void insert(qsizetype position, Row row) {
        _keys.insert(position, keyOf(row));
        _rows.insert(position, std::move(row));
    }
    void replace(qsizetype position, Row row) {
        _keys.replace(position, keyOf(row));
        _rows.replace(position, std::move(row));
    }
    void removeAt(qsizetype position) {
        _keys.removeAt(position);
        _rows.removeAt(position);
    }

    // A list of keyed rows made from rows in their order.
    static KeyedRows of(QList<Row> rows) {
        KeyedRows keyed;
        keyed._keys.reserve(rows.size());
        for (const Row& row : rows) {
            keyed._keys.append(keyOf(row));
        }
        keyed._rows = std::move(rows);
        return keyed;
    }

private:
    QList<Row> _rows;
    QStringList _keys;
};
