#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>

// What the server answers to a pushed batch: the positions in the sent list that it stored and
// their server ids, pair by pair.
struct StockMovementBatchResult {
    QList<qint64> indexes;
    QList<qint64> ids;
    // Whether the answer carried both lists, of one length: only then does a movement it leaves out
    // stand as not taken.
    bool whole = false;
};

// The account server's "/stock-movements" resource.
class RemoteStockMovementService {
public:
    // Sends the movements as {"movements": [...]}. Raises "Failed to push stock movements (<status>)".
    static QCoro::Task<StockMovementBatchResult> createBatch(QJsonArray movements, QString token);
    // The last 100 movements of a product, by its server id. Raises
    // "Failed to fetch stock movements (<status>)".
    static QCoro::Task<QJsonArray> getForProduct(qint64 productServerId, QString token);
};
