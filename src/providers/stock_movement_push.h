#pragma once

#include "models/stock_movement.h"
#include "providers/sync/pushed_rows.h"
#include "providers/till_rights.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

// The push of the stock journal. The journal is written by the till, the purchases and the supplier
// returns; a round's movements go in one request, each under its product's server id and its
// purchase's or return's (those the server does not have yet wait), with its key as the element's
// "clientKey". The server answers the positions it stored with their ids: those rows are marked
// sent, the rest wait. A batch that fails ends the push; a refusal gives each of its rows a new key.
// A product's stock journal changes the product: the server takes it only from an account that may
// edit products, and the movements of any other account wait here, named by their products, for an
// account that may send them.
struct StockMovementServerIds;

class StockMovementPush final : public PushedRows<StockMovement> {
public:
    explicit StockMovementPush(QObject* parent);

    // The signed-in account's rights, asked before a movement is sent. A push made without a test
    // sends everything (the server decides).
    void setPermissionTest(TillRights::PermissionTest test) { _permissions = std::move(test); }
    // The products whose movements the last push left for an account that may send them: their
    // names by their local ids.
    const QMap<qint64, QString>& waitingForRights() const { return _waitingForRights; }

protected:
    QList<StockMovement> readUnsentAfter(qint64 afterId, int limit) override;
    std::optional<StockMovement> readOne(qint64 id) override;
    bool waits(const StockMovement& row) override;
    bool markSent(const StockMovement& sent, std::optional<qint64> serverId) override;
    QCoro::Task<void> sendRows(QList<StockMovement> rows, QString token, QList<qint64>* sent) override;
    // Movements go in batches only (sendRows).
    QCoro::Task<QJsonObject> createOnServer(StockMovement row, QString token) override;

private:
    // The server ids the round's movements name: read for its first batch, kept to its end (a round
    // reads its pages from the first id on).
    std::shared_ptr<const StockMovementServerIds> _roundIds;
    TillRights::PermissionTest _permissions;
    QMap<qint64, QString> _waitingForRights;
};
