/*
 * Answers a shop's whole data in one response: its accounts under "users" and each backup table
 * under "data". Nothing is written, and every read goes by the owner id of the request's account.
 */
#include "dev_account_server.h"
#include "routes/dev_routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// The tables of the full backup, in the order the program restores them. Each is the collection of
// the same name in the store.
const QStringList backupTables{
    QStringLiteral("categories"),        QStringLiteral("products"),
    QStringLiteral("customers"),         QStringLiteral("suppliers"),
    QStringLiteral("employees"),         QStringLiteral("purchases"),
    QStringLiteral("purchase_items"),    QStringLiteral("orders"),
    QStringLiteral("settings"),          QStringLiteral("shifts"),
    QStringLiteral("permissions"),       QStringLiteral("generated_barcodes"),
    QStringLiteral("sims"),              QStringLiteral("sim_packages"),
    QStringLiteral("service_transactions"), QStringLiteral("digital_accounts"),
    QStringLiteral("digital_transactions"), QStringLiteral("cash_transactions"),
    QStringLiteral("supplier_payments"), QStringLiteral("supplier_credit_notes"),
    QStringLiteral("supplier_returns"),  QStringLiteral("supplier_return_items"),
    QStringLiteral("stock_movements")};

DevResponse fullSync(DevAccountServer& server, DevRequest& request) {
    // The owner's alone (ShopAccess).
    const DevAccount& account = *request.account;
    QJsonArray users;
    for (const DevAccount& user : server.store().accountsOfShop(account.ownerId())) {
        users.append(user.toJson());
    }
    QJsonObject data;
    // A table reaches the backup only if it is listed in backupTables. QJsonObject sorts its keys,
    // so the answer doesn't carry the list's order and a reader has to pick the tables by name.
    for (const QString& table : backupTables) {
        data.insert(table, server.store().list(account.ownerId(), table));
    }
    return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("users"), users},
                                              {QStringLiteral("data"), data}});
}
} // namespace

void registerSyncRoutes(DevAccountServer& server) {
    // SignedIn asks only for a token; the limit to the owner hangs on the ShopAccess rule for this
    // method and pattern. If the path changes, its rule must change with it.
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/sync/full"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return fullSync(server, request); });
}
