#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Where a record reads its values from: a map (a server object, a held cart entry, a row already
// read) or the current row of a query, read column by column without building a map first.
class ValueSource {
public:
    // A value in one of the plain kinds a database row holds, as readers of long lists take it:
    // without a QVariant where the source can. Other is any value of another kind, which value()
    // gives.
    struct Cell {
        enum class Kind { Absent, Integer, Real, Text, Other };
        Kind kind = Kind::Absent;
        qint64 integer = 0;
        double real = 0;
        QString text;
    };

    virtual ~ValueSource() = default;

    // The value under the key; an invalid QVariant when the key is missing or the value is NULL.
    virtual QVariant value(const QString& key) const = 0;
    virtual bool contains(const QString& key) const = 0;
    // The value under the key as a cell. This one classifies value(); sources that can read a value
    // more cheaply override it.
    virtual Cell cell(const QString& key) const;
    // The cell as a QVariant, as value() gives it.
    QVariant valueOf(const Cell& cell, const QString& key) const;
};

// A map seen as a value source. The map must outlive the source.
class MapValueSource : public ValueSource {
public:
    explicit MapValueSource(const QVariantMap& map)
        : _map(map) {}

    QVariant value(const QString& key) const override { return _map.value(key); }
    bool contains(const QString& key) const override { return _map.contains(key); }

private:
    const QVariantMap& _map;
};
