#pragma once

#include "core/security/token_store.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/product_rows.h"
#include "support/run_task.h"

#include <QString>
#include <QStringList>

namespace test_support {

// The shop here as the server knows it, nothing waiting to be sent: these products stored and sent
// (none with a label), this computer's users sent, the token of a new account of the server stored,
// and the computer online. Answers that account.
inline DevServerFixture::SignedIn sentShopOnline(DevServerFixture& server, FakeConnectivityMonitor& monitor,
                                                 const QString& email, const QStringList& products) {
    for (const QString& name : products) {
        storeShopProduct(name);
    }
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET isSynced = 1, serverId = id + 500"));
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET isSynced = 1, serverId = id + 500"));
    const DevServerFixture::SignedIn account = server.createAccount(email, QStringLiteral("secret1"));
    runTask(TokenStore::setToken(account.token));
    monitor.setConnected(true);
    return account;
}

} // namespace test_support

using test_support::sentShopOnline;
