#pragma once

#include "models/digital_account.h"
#include "models/digital_transaction.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The account server's digital accounts ("/finance/accounts") and transfers
// ("/finance/digital-transactions"). Every body value is a JSON text or null. A time-out or a
// transport failure reaches the caller as raised.
class RemoteDigitalBankingService {
public:
    // Raises "Failed to fetch accounts: " and the answer's body on a status other than 200.
    static QCoro::Task<QJsonArray> getAccounts(QString token);
    // The answer object when the status is 200 and its "success" is true; otherwise raises
    // "Create account failed: " and the body. A body that is not JSON raises the decoding error.
    static QCoro::Task<QJsonObject> createAccount(DigitalAccount account, QString token);
    // True on status 200. Raises when the account has no server id.
    static QCoro::Task<bool> updateAccount(DigitalAccount account, QString token);
    static QCoro::Task<bool> deleteAccount(qint64 serverId, QString token);
    // Sends a transfer under its account's server id. The answer object when the status is 200 and
    // its "success" is true; otherwise raises "Transaction failed: " and the body.
    static QCoro::Task<QJsonObject> createTransaction(DigitalTransaction transaction, qint64 accountServerId,
                                                      QString token);

    static QJsonObject accountBody(const DigitalAccount& account, bool withStatus);
    static QJsonObject transactionBody(const DigitalTransaction& transaction, qint64 accountServerId);
};
