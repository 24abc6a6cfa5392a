#pragma once

#include "core/values/money.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The account server's "/finance/cash" resource. Every request sends the JSON content type.
class RemoteCashTransactionService {
public:
    // The server's entries (read them with CashTransaction::fromMap). Raises
    // "Failed to fetch cash transactions".
    static QCoro::Task<QJsonArray> getCashTransactions(QString token);
    // Sends {"type", "amount", "note", "createdOn"} (the entry's own time, canonical local text; left
    // out when empty); answers the created object, whose integer "id" is the server id. Raises
    // ServerRefusal "Failed to create cash transaction".
    static QCoro::Task<QJsonObject> createCashTransaction(QString type, Money amount,
                                                          std::optional<QString> note, QString token,
                                                          QString idempotencyKey = {},
                                                          QString createdOn = {});
    // True on status 200; false on any other status and on any failure on the way. Never raises.
    static QCoro::Task<bool> deleteCashTransaction(qint64 id, QString token);
};
