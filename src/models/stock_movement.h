#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// One row of the stock journal as its push handles it: the ids and flags the push reads, beside the
// row as stored (the columns of stock_movements), from which its element of a batch is built.
struct StockMovement {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    // The row's "createdAt": the moment the stock moved, which names its create's key.
    QString createdOn;
    int isSynced = 0;
    QVariantMap columns;

    // Reads a row of the table (absent or null ids stay empty).
    static StockMovement fromMap(const QVariantMap& map);
    // The row as stored.
    QVariantMap toMap() const { return columns; }
};
