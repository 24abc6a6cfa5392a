#pragma once

#include "core/network/api_client.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtTest>
#include <memory>

// The shop's owner as a restore needs one: a new account on the development server, signed in on
// this computer (its token stored), and the server's full backup answered as a test writes it,
// holding that account.
namespace test_support {

class RestoringOwner {
public:
    RestoringOwner(DevServerFixture& server, QString emailPrefix)
        : _server(server)
        , _prefix(std::move(emailPrefix)) {}

    // The server without faults and with no requests seen, and a new owner signed in; the stores
    // ready for a restore. False when the sign-in failed.
    bool signIn() {
        _server.faults().clear();
        _email = QStringLiteral("%1%2@shop.test").arg(_prefix).arg(++_accounts);
        _account = _server.createAccount(_email, QStringLiteral("secret1"));
        _users = std::make_unique<UserProvider>();
        const bool signedIn = runTask(_users->loginUser(_email, QStringLiteral("secret1"), false));
        SyncManager::prepareStores();
        _server.clearRequests();
        return signedIn;
    }

    // Ends the session once no request is on its way.
    void signOut() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        _users.reset();
    }

    UserProvider* users() const { return _users.get(); }
    qint64 id() const { return _account.id; }

    // The account as the backup lists it.
    QJsonObject account() const {
        return QJsonObject{{"id", _account.id}, {"name", "Owner"}, {"email", _email},
                           {"role", "owner"},   {"status", true},  {"createdOn", "2026-01-01T08:00:00.000"}};
    }

    // Makes the server answer the full backup with `data`, the owner's account and `others`, after
    // `delayMs`.
    void serveBackup(const QJsonObject& data, const QJsonArray& others = {}, int delayMs = 0) {
        QJsonArray accounts{account()};
        for (const QJsonValue& other : others) {
            accounts.append(other);
        }
        const QJsonObject body{{"success", true}, {"users", accounts}, {"data", data}};
        _server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"),
                             fault(200, QJsonDocument(body).toJson(QJsonDocument::Compact), delayMs));
    }

private:
    DevServerFixture& _server;
    QString _prefix;
    QString _email;
    DevServerFixture::SignedIn _account;
    std::unique_ptr<UserProvider> _users;
    int _accounts = 0;
};

} // namespace test_support

using test_support::RestoringOwner;
