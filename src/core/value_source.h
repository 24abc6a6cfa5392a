#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Where a record reads its values from: a map (a server object, a held cart entry, a row already
// read) or the current row of a query, read column by column without building a map first.
class ValueSource {
public:
    virtual ~ValueSource() = default;

    // The value under the key; an invalid QVariant when the key is missing or the value is NULL.
    virtual QVariant value(const QString& key) const = 0;
    virtual bool contains(const QString& key) const = 0;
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
