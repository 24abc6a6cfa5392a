#pragma once

#include "core/shell/permission_modules.h"
#include "core/shell/preferences.h"
#include "models/product.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/idempotency_key.h"
#include "services/order_service.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/tea_sale.h"

#include <QString>
#include <QStringList>
#include <QtTest>

// Accounts that may or may not give up the changes the server refused, and refused rows of the kinds
// they may be asked to give up.
namespace test_support {

// Signs in on this computer as one of these accounts: "owner"; "admin deleting everything" (every
// right of every module); "staff deleting products" (products: every right; purchases and sales: all
// but delete); "staff deleting nothing" (products, purchases and sales: all but delete). Each holds
// the dashboard's view right. The accounts count as pulled from the server, so that
// only the refused rows wait. Answers whether the session was restored.
inline bool signInToGiveUp(UserProvider& users, const QString& account) {
    const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                               QStringLiteral("owner"));
    qint64 id = owner;
    if (account != QLatin1String("owner")) {
        const bool admin = account.startsWith(QLatin1String("admin"));
        id = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"),
                                   admin ? QStringLiteral("admin") : QStringLiteral("staff"), owner);
        const QStringList all = PermissionModules::actions();
        const QStringList allButDelete{QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit")};
        for (const QString& module : PermissionModules::keys()) {
            QStringList actions;
            if (admin) {
                actions = all;
            } else if (module == QLatin1String("products")) {
                actions = account == QLatin1String("staff deleting products") ? all : allButDelete;
            } else if (module == QLatin1String("purchases") || module == QLatin1String("sales")) {
                actions = allButDelete;
            } else if (module == QLatin1String("dashboard")) {
                actions = {QStringLiteral("view")};
            }
            if (!actions.isEmpty()) {
                ShellFixture::grantActions(owner, id, module, actions);
            }
        }
    }
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET isSynced = 1, serverId = id"));
    Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
    return runTask(users.restoreLocalSessionForPin());
}

// A row of the table ("products", "purchases" or "orders") stored here and refused by the server for
// its content, waiting for nothing else; answers its local id. A sale is the signed-in user's, in cash.
inline qint64 storeRefusedRow(const QString& table, std::optional<qint64> seller = std::nullopt) {
    static int made = 0;
    ++made;
    const QString createdOn = QStringLiteral("2026-01-02T09:00:00.000");
    qint64 id = 0;
    if (table == QLatin1String("products")) {
        id = *storeShopProduct(QStringLiteral("Tea %1").arg(made)).id;
    } else if (table == QLatin1String("purchases")) {
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO purchases (supplierId, supplierServerId, supplierName, "
                                        "reference, status_, createdOn) VALUES (1, 1, 'Acme', ?, 1, ?)"),
                         {QStringLiteral("KT-%1").arg(made), createdOn});
        id = SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MAX(id) FROM purchases"));
    } else if (table == QLatin1String("orders")) {
        Order sale = teaSale(made);
        sale.userId = seller;
        sale.createdOn = QDateTime::currentDateTime();
        id = OrderService::instance().addOrder(sale);
    } else {
        qFatal("no refused row of that table is made here");
    }
    IdempotencyKey::renew(table, id, createdOn);
    IdempotencyKey::noteRefusal(table, id, QStringLiteral("The reference has already been taken (422)"));
    return id;
}

// Signs in as the account (signInToGiveUp), then stores a refused row of each table given
// (storeRefusedRow). Answers whether the session was restored.
inline bool signInBesideRefusedRows(UserProvider& users, const QString& account, const QStringList& tables) {
    if (!signInToGiveUp(users, account)) {
        return false;
    }
    for (const QString& table : tables) {
        storeRefusedRow(table);
    }
    return true;
}

// How many rows of these tables the server refused and still wait here.
inline qint64 refusedRowsLeft() {
    return SqlRows::scalar(DatabaseService::db(),
                           QStringLiteral("SELECT COUNT(*) FROM request_keys WHERE refusal IS NOT NULL"));
}

// What the account is told when it may not give up rows of these modules, named as the users
// screen's permission matrix shows them in English ("Purchases"); none: it may.
inline QString refusalNaming(const QStringList& modules) {
    if (modules.isEmpty()) {
        return QString();
    }
    const QString said = QStringLiteral("You don't have permission to give up these changes.");
    if (modules.size() == 1) {
        return said + QStringLiteral(" Missing right: %1 (Delete).").arg(modules.first());
    }
    return said +
           QStringLiteral(" Missing rights: %1 (Delete).").arg(modules.join(QStringLiteral(" (Delete), ")));
}

// Rows: account × the kinds of rows listed (tables), with the modules whose delete right the account
// lacks for them, in the order listed, as the permission matrix names them. Columns "account",
// "tables", "missing".
inline void addGivingUpRows() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("missing");
    const QStringList products{QStringLiteral("products")};
    const QStringList purchases{QStringLiteral("purchases")};
    const QStringList sales{QStringLiteral("orders")};
    const QStringList all = products + purchases + sales;
    const QStringList none;
    QTest::newRow("owner, products") << "owner" << products << none;
    QTest::newRow("owner, purchases") << "owner" << purchases << none;
    QTest::newRow("owner, sales") << "owner" << sales << none;
    QTest::newRow("owner, all three") << "owner" << all << none;
    const QString admin = QStringLiteral("admin deleting everything");
    QTest::newRow("admin, products") << admin << products << none;
    QTest::newRow("admin, purchases") << admin << purchases << none;
    QTest::newRow("admin, sales") << admin << sales << none;
    QTest::newRow("admin, all three") << admin << all << none;
    const QString productsOnly = QStringLiteral("staff deleting products");
    QTest::newRow("staff deleting products, products") << productsOnly << products << none;
    QTest::newRow("staff deleting products, purchases")
        << productsOnly << purchases << QStringList{"Purchases"};
    QTest::newRow("staff deleting products, sales") << productsOnly << sales << QStringList{"Sales"};
    QTest::newRow("staff deleting products, all three")
        << productsOnly << all << QStringList{"Purchases", "Sales"};
    const QString nothing = QStringLiteral("staff deleting nothing");
    QTest::newRow("staff deleting nothing, products") << nothing << products << QStringList{"Products"};
    QTest::newRow("staff deleting nothing, purchases") << nothing << purchases << QStringList{"Purchases"};
    QTest::newRow("staff deleting nothing, sales") << nothing << sales << QStringList{"Sales"};
    QTest::newRow("staff deleting nothing, all three")
        << nothing << all << QStringList{"Products", "Purchases", "Sales"};
}

} // namespace test_support

using test_support::addGivingUpRows;
using test_support::refusalNaming;
using test_support::refusedRowsLeft;
using test_support::signInBesideRefusedRows;
using test_support::signInToGiveUp;
using test_support::storeRefusedRow;
