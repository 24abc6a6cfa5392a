#include "support/dev_server_fixture.h"

#include "core/shell/app_config.h"

#include <QMetaObject>
#include <QThread>
#include <dlfcn.h>
#include <stdexcept>

namespace {

// The TLS library that Qt's network code loads keeps state for each thread that used it, and frees it
// as the thread ends, after QThread::wait() has returned. At the end of a test program that can come
// after the library's own clean-up at exit, and the ending thread then crashes in it (under the
// sanitizers the process hangs instead). Let go on the thread itself while the library is whole.
void releaseTlsStateOfThisThread() {
    void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return;
    }
    using Stop = void (*)();
    if (const auto stop = reinterpret_cast<Stop>(dlsym(library, "OPENSSL_thread_stop"))) {
        stop();
    }
    dlclose(library);
}

} // namespace

DevServerFixture::DevServerFixture()
    : _previousServerUrl(AppConfig::instance().serverUrl())
    , _thread(new QThread) {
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
    inServerThread([this] {
        delete _server;
        releaseTlsStateOfThisThread();
    });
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
    QMetaObject::invokeMethod(
        _context, [&work] { work(); }, Qt::BlockingQueuedConnection);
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
                                                           const QString& role,
                                                           std::optional<qint64> parentId) {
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
