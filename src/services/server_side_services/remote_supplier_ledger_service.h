#pragma once

#include "models/supplier_credit_note.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

// Posts new supplier ledger rows to the account server under the supplier's server id. Each answers
// the new row's server id on status 200 (nothing when the answer has none) and raises its text with
// the status in brackets otherwise; a time-out or a transport failure reaches the caller as raised.
class RemoteSupplierLedgerService {
public:
    // "Failed to record return (<status>)".
    static QCoro::Task<std::optional<qint64>> createReturn(SupplierReturn supplierReturn, qint64 serverId,
                                                           QString token);
    // "Failed to create credit note (<status>)".
    static QCoro::Task<std::optional<qint64>> createCreditNote(SupplierCreditNote note, qint64 serverId,
                                                               QString token);
    // "Failed to record payment (<status>)".
    static QCoro::Task<std::optional<qint64>> createPayment(SupplierPayment payment, qint64 serverId,
                                                            QString token);

    // The same posts with a body made by the caller (one that names server ids).
    static QCoro::Task<std::optional<qint64>> postReturn(QJsonObject body, qint64 serverId, QString token,
                                                         QString idempotencyKey = {});
    static QCoro::Task<std::optional<qint64>> postCreditNote(QJsonObject body, qint64 serverId, QString token,
                                                             QString idempotencyKey = {});
    static QCoro::Task<std::optional<qint64>> postPayment(QJsonObject body, qint64 serverId, QString token,
                                                          QString idempotencyKey = {});
};
