#pragma once

#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/security/token_store.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QString>
#include <QtTest>

// The ground of a state holder's test against the development server: a fresh store, the server, and
// an owner account that signIn creates and signs in on this computer. A test class derives from it
// beside QObject and calls startCase() from its init() slot and endCase() from its cleanup() slot.
class HolderServerCase {
protected:
    // emailStem names the accounts the case creates: "<stem>1@shop.test", "<stem>2@shop.test", ...
    explicit HolderServerCase(QString emailStem) : _emailStem(std::move(emailStem)) {}

    TestEnvironment env;
    DevServerFixture server;
    DevServerFixture::SignedIn owner;

    void signIn() {
        owner = server.createAccount(QStringLiteral("%1%2@shop.test").arg(_emailStem).arg(++_signIns),
                                     QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    // The owner's rows of a collection as the server holds them.
    QJsonArray serverRows(const QString& collection) {
        QJsonArray rows;
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(owner.id, collection); });
        return rows;
    }

    // How many requests of this method reached a path ending so.
    int requestsTo(const QString& method, const QString& path) const {
        int count = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            if (request.method == method && request.path.endsWith(path)) {
                ++count;
            }
        }
        return count;
    }

    // An empty database, signed out, the server reachable without faults and with no requests seen.
    void startCase() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        AppConfig::instance().setServerUrl(server.origin());
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        server.faults().clear();
        server.clearRequests();
        owner = {};
    }

    // Waits for the requests still on their way, and puts the server's address and the time limit back.
    void endCase() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        AppConfig::instance().setServerUrl(server.origin());
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

private:
    QString _emailStem;
    int _signIns = 0;
};
