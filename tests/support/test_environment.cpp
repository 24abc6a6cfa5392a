#include "support/test_environment.h"

#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/network/logo_validator.h"
#include "core/security/memory_secure_store.h"
#include "core/security/password_hasher.h"
#include "core/shell/preferences.h"
#include "core/network/server_reachability.h"
#include "core/security/token_store.h"
#include "services/database/database_service.h"
#include "services/receipt_service.h"
#include "support/closed_origin.h"
#include "support/fake_connectivity_monitor.h"

#include <QFile>
#include <QStandardPaths>

TestEnvironment::TestEnvironment() {
    QStandardPaths::setTestModeEnabled(true);
    // The program hashes passwords at the interactive cost; the tests do not need to wait for it.
    PasswordHasher::useLowestCostForTests();
    DatabaseService::instance().setDatabasePath(databasePath());
    Preferences::instance().useFile(path(QStringLiteral("preferences.ini")));
    auto store = std::make_unique<MemorySecureStore>();
    _secureStore = store.get();
    SecureStore::setInstance(std::move(store));
    TokenStore::resetForTesting();
    ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    // Connected unless a test says otherwise (a monitor the test put in place stays); no earlier
    // unanswered request counts.
    if (!ConnectivityMonitor::hasInstance()) {
        ConnectivityMonitor::setInstance(new FakeConnectivityMonitor);
    }
    ServerReachability::instance().endRun();
    ServerReachability::instance().recordAnswer();
    // Receipts and logos stay inside the test's folder.
    ReceiptService::setDownloadsFolder(path(QStringLiteral("Downloads")));
    LogoValidator::setLogosFolder(path(QStringLiteral("logos")));
    AppConfig& config = AppConfig::instance();
    // No test reaches past this computer: the account server is a loopback port nobody answers on
    // until a test starts the development server.
    config.setServerUrl(closedOrigin());
    config.setInitialPasswordForPulledAccounts(QString());
    config.setProtectedAdminEmail(QString::fromLatin1(AppConfig::defaultProtectedAdminEmail));
}

TestEnvironment::~TestEnvironment() {
    DatabaseService::instance().closeDatabase();
    TokenStore::resetForTesting();
    SecureStore::setInstance(nullptr);
    ReceiptService::setDownloadsFolder(std::nullopt);
    LogoValidator::setLogosFolder(std::nullopt);
}

void TestEnvironment::resetDatabase() {
    DatabaseService::instance().closeDatabase();
    QFile::remove(databasePath());
}
