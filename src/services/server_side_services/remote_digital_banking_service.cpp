/*
 * Exchanges digital accounts and their transfers with the account server as JSON. The two body
 * builders turn a model into a JSON object, and the coroutines send it and judge the answer.
 * Failure is reported in two ways: the list and the two creates raise, while updateAccount and
 * deleteAccount return false on a status other than 200. Answer bodies quoted in an exception text
 * go through LogRedaction::answerBody first. An account has to be created on the server before it
 * can be updated or have a transfer sent, since both need its server id.
 */
#include "services/server_side_services/remote_digital_banking_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/values/decimal_text.h"
#include "core/security/log_redaction.h"
#include "models/row_values.h"
#include "core/values/iso_date_time.h"
#include "services/idempotency_key.h"

namespace {
// Shared by update and delete so that both address an account in the same way: server id 42 ends
// in /finance/accounts/42.
QString accountPath(qint64 serverId) {
    return ApiConstants::url(QStringLiteral("/finance/accounts/%1").arg(serverId));
}
} // namespace

// Create passes withStatus as false and update passes true, so a new account is sent without a
// "status" key. When sent, the integer becomes text, 1 as "1".
QJsonObject RemoteDigitalBankingService::accountBody(const DigitalAccount& account, bool withStatus) {
    QJsonObject body{{QStringLiteral("bankName"), account.bankName},
                     {QStringLiteral("accountTitle"), account.accountTitle},
                     {QStringLiteral("accountNumber"), account.accountNumber},
                     {QStringLiteral("balance"), DecimalText::of(account.balance)}};
    if (withStatus) {
        body.insert(QStringLiteral("status"), QString::number(account.status));
    }
    return body;
}

// The account id comes from the caller because the server knows the account by its server id. It
// is sent as text, so 42 travels as "42".
QJsonObject RemoteDigitalBankingService::transactionBody(const DigitalTransaction& transaction,
                                                         qint64 accountServerId) {
    // The total is sent as the transaction holds it and is not worked out here from amount and
    // fee. The two payment keys are always present with an explicit null, whatever the transaction
    // contains.
    return QJsonObject{{QStringLiteral("accountId"), QString::number(accountServerId)},
                       {QStringLiteral("type"), transaction.type},
                       {QStringLiteral("amount"), DecimalText::of(transaction.amount)},
                       {QStringLiteral("fee"), DecimalText::of(transaction.fee)},
                       {QStringLiteral("totalAmount"), DecimalText::of(transaction.totalAmount)},
                       {QStringLiteral("customerPhone"), RowValues::jsonOrNull(transaction.customerPhone)},
                       {QStringLiteral("description"), RowValues::jsonOrNull(transaction.description)},
                       {QStringLiteral("paymentMode"), QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("feePaymentMethod"), QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("createdOn"), IsoDateTime::format(transaction.createdOn)}};
}

QCoro::Task<QJsonArray> RemoteDigitalBankingService::getAccounts(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/finance/accounts"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch accounts: ") + LogRedaction::answerBody(response.body));
    }
    const QJsonValue value = response.json();
    // QJsonValue::toArray gives an empty array for a value of another type. Without this test, an
    // object sent with status 200 would look like a shop with no accounts.
    if (!value.isArray()) {
        throw AppError(QStringLiteral("Failed to fetch accounts: ") + LogRedaction::answerBody(response.body));
    }
    co_return value.toArray();
}

QCoro::Task<QJsonObject> RemoteDigitalBankingService::createAccount(DigitalAccount account, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/finance/accounts")))
                                     .bearer(token)
                                     .idempotencyKey(IdempotencyKey::forRow(
                                         QStringLiteral("digital_accounts"), account.id, account.createdOn))
                                     .json(accountBody(account, false)));
    // Decoded before the status is looked at, because the test below needs "success". An
    // undecodable body therefore raises here even when the status is already an error.
    const QJsonObject answer = response.jsonObject();
    // The comparison is strict about type: a missing "success", the text "true" or the number 1
    // all count as failure, even with status 200.
    if (response.status != 200 || answer.value(QStringLiteral("success")) != QJsonValue(true)) {
        throw response.refusal(QStringLiteral("Create account failed: ") +
                               LogRedaction::answerBody(response.body));
    }
    co_return answer;
}

QCoro::Task<bool> RemoteDigitalBankingService::updateAccount(DigitalAccount account, QString token) {
    // Guards the dereference of the optional below, and no request is sent. Since this is a
    // coroutine, the caller meets the exception when it awaits the task.
    if (!account.serverId) {
        throw AppError(QStringLiteral("The account has not reached the server yet"));
    }
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(accountPath(*account.serverId)).bearer(token).json(accountBody(account, true)));
    // A refusal by the server comes back as false, not as an exception, so the caller has to look
    // at the result.
    co_return response.status == 200;
}

// Takes the server id itself, not the account, so there is no missing id to check for here.
QCoro::Task<bool> RemoteDigitalBankingService::deleteAccount(qint64 serverId, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::remove(accountPath(serverId)).bearer(token));
    co_return response.status == 200;
}

// The idempotency key is built from the transaction's own id and creation time, so a retry has to
// pass both unchanged to present the same row.
QCoro::Task<QJsonObject> RemoteDigitalBankingService::createTransaction(DigitalTransaction transaction,
                                                                        qint64 accountServerId,
                                                                        QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(ApiConstants::url(QStringLiteral("/finance/digital-transactions")))
            .bearer(token)
            .idempotencyKey(IdempotencyKey::forRow(QStringLiteral("digital_transactions"), transaction.id,
                                                   transaction.createdOn))
            .json(transactionBody(transaction, accountServerId)));
    const QJsonObject answer = response.jsonObject();
    // Same double condition as in createAccount: status 200 alone does not prove that the transfer
    // was accepted.
    if (response.status != 200 || answer.value(QStringLiteral("success")) != QJsonValue(true)) {
        throw response.refusal(QStringLiteral("Transaction failed: ") +
                               LogRedaction::answerBody(response.body));
    }
    co_return answer;
}
