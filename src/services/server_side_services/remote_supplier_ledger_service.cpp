/*
 * Records supplier returns, credit notes and payments on the account server. Each kind can be sent
 * in two ways: from a model, whose JSON and idempotency key are made here, or from a body and key
 * the caller has prepared. Both ways meet in one post helper, which checks the status and reads
 * the new row's id, so they fail and succeed alike. The server id passed in is the supplier's and
 * goes into the address; the model's own id serves the key.
 */
#include "services/server_side_services/remote_supplier_ledger_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/values/server_id.h"
#include "services/idempotency_key.h"

#include <QJsonObject>

namespace {
// Parameters are by value so that they stay alive in the coroutine's frame across the wait for the
// answer. The failure text comes without a status, which is added here.
QCoro::Task<std::optional<qint64>> post(QString url, QJsonObject body, QString token, QString failure,
                                        QString idempotencyKey) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(url).bearer(token).idempotencyKey(idempotencyKey).json(body));
    if (response.status != 200) {
        // With "Failed to record payment" and status 422 the text becomes "Failed to record
        // payment (422)".
        throw response.refusal(failure + QStringLiteral(" (%1)").arg(response.status));
    }
    // An empty result still means the server answered 200: the row was accepted but its id is not
    // known, so the caller must not treat it as a failure to send.
    co_return ServerId::of(response.jsonObject());
}
} // namespace

QCoro::Task<std::optional<qint64>> RemoteSupplierLedgerService::createReturn(SupplierReturn supplierReturn,
                                                                             qint64 serverId, QString token) {
    // The key is built from the table name, the local row id and its creation time, none of which
    // depends on the attempt, so the row must keep its id and createdOn between sends.
    co_return co_await post(ApiConstants::supplierReturns(serverId), supplierReturn.toJson(), token,
                            QStringLiteral("Failed to record return"),
                            IdempotencyKey::forRow(QStringLiteral("supplier_returns"), supplierReturn.id,
                                                   supplierReturn.createdOn));
}

QCoro::Task<std::optional<qint64>>
RemoteSupplierLedgerService::createCreditNote(SupplierCreditNote note, qint64 serverId, QString token) {
    // Its own table name goes into the key, as a credit note and a return may well have the same
    // local id.
    co_return co_await post(
        ApiConstants::supplierCreditNotes(serverId), note.toJson(), token,
        QStringLiteral("Failed to create credit note"),
        IdempotencyKey::forRow(QStringLiteral("supplier_credit_notes"), note.id, note.createdOn));
}

QCoro::Task<std::optional<qint64>>
RemoteSupplierLedgerService::createPayment(SupplierPayment payment, qint64 serverId, QString token) {
    // The body is the payment's own JSON; when it has to name server ids in place of local ones,
    // postPayment takes a body made for that.
    co_return co_await post(
        ApiConstants::supplierPayments(serverId), payment.toJson(), token,
        QStringLiteral("Failed to record payment"),
        IdempotencyKey::forRow(QStringLiteral("supplier_payments"), payment.id, payment.createdOn));
}

QCoro::Task<std::optional<qint64>> RemoteSupplierLedgerService::postReturn(QJsonObject body, qint64 serverId,
                                                                           QString token,
                                                                           QString idempotencyKey) {
    // The body is sent as given. No row is at hand to derive a key from, so the key is the
    // caller's, and it is empty when left out.
    co_return co_await post(ApiConstants::supplierReturns(serverId), body, token,
                            QStringLiteral("Failed to record return"), idempotencyKey);
}

QCoro::Task<std::optional<qint64>> RemoteSupplierLedgerService::postCreditNote(QJsonObject body,
                                                                               qint64 serverId, QString token,
                                                                               QString idempotencyKey) {
    // Uses the same address and failure text as createCreditNote, so a caller can handle the
    // errors of both in one way.
    co_return co_await post(ApiConstants::supplierCreditNotes(serverId), body, token,
                            QStringLiteral("Failed to create credit note"), idempotencyKey);
}

QCoro::Task<std::optional<qint64>> RemoteSupplierLedgerService::postPayment(QJsonObject body, qint64 serverId,
                                                                            QString token,
                                                                            QString idempotencyKey) {
    // To repeat a payment first sent through createPayment, the caller has to pass the key that
    // was derived from that row.
    co_return co_await post(ApiConstants::supplierPayments(serverId), body, token,
                            QStringLiteral("Failed to record payment"), idempotencyKey);
}
