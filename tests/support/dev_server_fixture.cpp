#include "support/dev_server_fixture.h"

#include "core/shell/app_config.h"

#include <QMetaObject>
#include <QThread>
#include <stdexcept>

DevServerFixture::DevServerFixture()
    : _previousServerUrl(AppConfig::instance().serverUrl()), _thread(new QThread) {
    _thread->setObjectName(QStringLiteral("dev_account_server"));
    _context = new QObject;
    _context->moveToThread(_thread);
    _thread->start();
    inServerThread([this] {
        _server = new DevAccountServer(QStringLiteral(":memory:"));
        _port = _server->listen(0);
    });
    if (_port == 0) {
        throw std::runtime_error("the development server could not listen");
    }
    AppConfig::instance().setServerUrl(origin());
}

DevServerFixture::~DevServerFixture() {
    _server->stop();
    inServerThread([this] { delete _server; });
    _thread->quit();
    _thread->wait();
    delete _context;
    delete _thread;
    AppConfig::instance().setServerUrl(_previousServerUrl);
}

QString DevServerFixture::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

void DevServerFixture::inServerThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(_context, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void DevServerFixture::inServer(const std::function<void(DevAccountServer&)>& work) {
    inServerThread([this, &work] { work(*_server); });
}

QJsonArray DevServerFixture::inServerRows(qint64 ownerId, const QString& collection) {
    QJsonArray rows;
    inServer([&](DevAccountServer& server) { rows = server.store().list(ownerId, collection); });
    return rows;
}

DevServerFixture::SignedIn DevServerFixture::createAccount(const QString& email, const QString& password,
                                                           const QString& role, std::optional<qint64> parentId) {
    SignedIn result;
    inServer([&](DevAccountServer& server) {
        DevStore::NewAccount account;
        account.name = email.section(QLatin1Char('@'), 0, 0);
        account.email = email;
        account.password = password;
        account.role = role;
        account.parentId = parentId;
        const DevAccount created = server.store().createAccount(account);
        result.id = created.id;
        result.token = server.store().issueToken(created.id);
    });
    return result;
}
