/*
 * Serves the shop's SIMs, SIM packages and digital accounts, and records transfers on those
 * accounts. The first three share addResource, which is given a reader that turns the body into a
 * row and a check that accepts or refuses that row. Transfers have a handler of their own because
 * they touch two collections: they add a row and change the balance of the account they name.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include "core/values/money.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace FieldValues;

namespace {
const QString sims = QStringLiteral("sims");
const QString packages = QStringLiteral("sim_packages");
const QString accounts = QStringLiteral("digital_accounts");
const QString transfers = QStringLiteral("digital_transactions");

// Only these keys are taken from the body. Amounts may come as numbers or as text, so "500.0" is
// stored as 500; a missing or unreadable one is stored as 0.
QJsonObject simFrom(const QJsonObject& body) {
    return QJsonObject{{QStringLiteral("name"), text(body.value(QStringLiteral("name")))},
                       {QStringLiteral("number"), textOrNull(body.value(QStringLiteral("number")))},
                       {QStringLiteral("balance"), numberOrZero(body.value(QStringLiteral("balance")))},
                       {QStringLiteral("loadAmount"), numberOrZero(body.value(QStringLiteral("loadAmount")))},
                       {QStringLiteral("salePrice"), numberOrZero(body.value(QStringLiteral("salePrice")))},
                       {QStringLiteral("margin"), numberOrZero(body.value(QStringLiteral("margin")))}};
}

// The SIM id is kept only when it is a whole number: "3" becomes 3, while "3.5" or a missing value
// becomes null. Whether such a SIM exists is not checked.
QJsonObject packageFrom(const QJsonObject& body) {
    return QJsonObject{{QStringLiteral("name"), text(body.value(QStringLiteral("name")))},
                       {QStringLiteral("price"), numberOrZero(body.value(QStringLiteral("price")))},
                       {QStringLiteral("description"), textOrNull(body.value(QStringLiteral("description")))},
                       {QStringLiteral("simId"), integerOrNull(body.value(QStringLiteral("simId")))}};
}

QJsonObject accountFrom(const QJsonObject& body) {
    QJsonObject account{{QStringLiteral("bankName"), text(body.value(QStringLiteral("bankName")))},
                        {QStringLiteral("accountTitle"), text(body.value(QStringLiteral("accountTitle")))},
                        {QStringLiteral("accountNumber"), text(body.value(QStringLiteral("accountNumber")))},
                        {QStringLiteral("balance"), numberOrZero(body.value(QStringLiteral("balance")))}};
    // Without a readable whole number the key is left out entirely, so the row handed to an update
    // then says nothing about the status.
    if (const auto status = integer(body.value(QStringLiteral("status")))) {
        account.insert(QStringLiteral("status"), *status);
    }
    return account;
}

// The plain list, create, update and delete of one collection; valid() answers an error text for a
// body it refuses.
void addResource(DevAccountServer& server, const QString& path, const QString& collection,
                 QJsonObject (*read)(const QJsonObject&), QString (*valid)(const QJsonObject&)) {
    CollectionRoutes::addList(server, path, collection);
    // The lambdas copy the collection name and the two function pointers, which must therefore be
    // plain functions or lambdas without captures. The server is held by reference.
    server.addRoute(QStringLiteral("POST"), path, DevRouter::Access::SignedIn,
                    [&server, collection, read, valid](DevRequest& request) {
                        // The check runs on the row that was read, not on the raw body, so it sees
                        // values already converted.
                        const QJsonObject row = read(request.fields());
                        if (const QString refusal = valid(row); !refusal.isEmpty()) {
                            return DevResponse::failure(422, refusal);
                        }
                        QJsonObject created = row;
                        // The creation time is added on create only; the PUT handler passes the
                        // row on without it.
                        created.insert(QStringLiteral("createdOn"), DevStore::now());
                        created = server.store().insert(request.account->ownerId(), collection, created);
                        // Added after the insert, so the flag is in the answer but not in the row
                        // handed to the store.
                        created.insert(QStringLiteral("success"), true);
                        return DevResponse::json(200, created);
                    });
    server.addRoute(QStringLiteral("PUT"), path + QStringLiteral("/{id}"), DevRouter::Access::SignedIn,
                    [&server, collection, read, valid](DevRequest& request) {
                        const QJsonObject row = read(request.fields());
                        // The body is checked before the id, so an invalid body gets 422 even when
                        // the path names no existing row.
                        if (const QString refusal = valid(row); !refusal.isEmpty()) {
                            return DevResponse::failure(422, refusal);
                        }
                        const auto id = request.idParam();
                        // A path without an id and an id the shop does not have both end as an
                        // empty result, and so share the 404 below.
                        const auto updated =
                            id ? server.store().update(request.account->ownerId(), collection, *id, row)
                               : std::nullopt;
                        if (!updated) {
                            return DevResponse::failure(404, QStringLiteral("Not found"));
                        }
                        QJsonObject answer = *updated;
                        answer.insert(QStringLiteral("success"), true);
                        return DevResponse::json(200, answer);
                    });
    CollectionRoutes::addRemove(server, path, collection, QStringLiteral("Not found"));
}

// An empty answer means the row is accepted. A name of spaces only counts as missing, though an
// accepted name is stored untrimmed.
QString needsName(const QJsonObject& row) {
    return row.value(QStringLiteral("name")).toString().trimmed().isEmpty()
               ? QStringLiteral("A name is required.")
               : QString();
}

// The same contract as needsName: an empty text accepts the row. One message covers all three
// fields, whichever of them is blank.
QString needsAccountFields(const QJsonObject& row) {
    for (const char* key : {"bankName", "accountTitle", "accountNumber"}) {
        if (row.value(QLatin1String(key)).toString().trimmed().isEmpty()) {
            return QStringLiteral("The bank name, account title and account number are required.");
        }
    }
    return {};
}

// A transfer is kept with its account's server id and moves that account's balance by its principal
// (the program does not send how the fee was paid).
DevResponse createTransfer(DevAccountServer& server, DevRequest& request) {
    const QJsonObject body = request.fields();
    const qint64 owner = request.account->ownerId();
    const auto accountId = integer(body.value(QStringLiteral("accountId")));
    // The lookup uses the owner id, so the account must belong to the signed-in shop. A missing or
    // fractional account id is answered like an unknown one.
    const auto account = accountId ? server.store().find(owner, accounts, *accountId) : std::nullopt;
    if (!account) {
        return DevResponse::failure(422, QStringLiteral("The account does not exist."));
    }
    const QString type = text(body.value(QStringLiteral("type")));
    // An unreadable or missing amount becomes 0 and is then refused by the check below. That check
    // looks at the Money value, the same one that is stored and moves the balance.
    const Money amount = Money::fromDouble(number(body.value(QStringLiteral("amount"))).value_or(0.0));
    const double fee = number(body.value(QStringLiteral("fee"))).value_or(0.0);
    if (!amount.isPositive()) {
        return DevResponse::failure(422, QStringLiteral("The amount must be greater than 0."));
    }
    // The fee and the total are recorded as the program sent them; neither is computed from the
    // other or compared with the amount.
    QJsonObject row{
        {QStringLiteral("accountId"), *accountId},
        {QStringLiteral("type"), type},
        {QStringLiteral("amount"), amount.toDouble()},
        {QStringLiteral("fee"), fee},
        {QStringLiteral("totalAmount"), numberOrZero(body.value(QStringLiteral("totalAmount")))},
        {QStringLiteral("customerPhone"), textOrNull(body.value(QStringLiteral("customerPhone")))},
        {QStringLiteral("description"), textOrNull(body.value(QStringLiteral("description")))},
        {QStringLiteral("paymentMode"), textOrNull(body.value(QStringLiteral("paymentMode")))},
        {QStringLiteral("feePaymentMethod"), textOrNull(body.value(QStringLiteral("feePaymentMethod")))},
        {QStringLiteral("createdOn"), FieldValues::timeOrNow(body.value(QStringLiteral("createdOn")))}};
    row = server.store().insert(owner, transfers, row);
    // Only the exact text "Cash In" raises the balance; any other type lowers it. With a balance
    // of 1000, an amount of 200 and a fee of 10, "Cash In" gives 1200 and another type gives 800.
    const Money change = type == QLatin1String("Cash In") ? amount : -amount;
    const Money balance = Money::fromDouble(account->value(QStringLiteral("balance")).toDouble()) + change;
    // Only the balance is passed, since the transfer changes nothing else about the account.
    server.store().update(owner, accounts, *accountId,
                          QJsonObject{{QStringLiteral("balance"), balance.toDouble()}});
    row.insert(QStringLiteral("success"), true);
    return DevResponse::json(200, row);
}
} // namespace

void registerFinanceRoutes(DevAccountServer& server) {
    // Each reader must be paired with a check that knows its keys: needsName reads "name", which
    // accountFrom does not produce.
    addResource(server, QStringLiteral("/finance/sims"), sims, simFrom, needsName);
    addResource(server, QStringLiteral("/finance/sim-packages"), packages, packageFrom, needsName);
    addResource(server, QStringLiteral("/finance/accounts"), accounts, accountFrom, needsAccountFields);
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/finance/digital-transactions"),
                    DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return createTransfer(server, request); });
}
