#pragma once

#include "dev_account_server.h"

#include <QJsonArray>
#include <QString>
#include <functional>
#include <memory>

class QThread;

// The development account server, running in a thread of its own on 127.0.0.1 for the life of the
// fixture, with the program's configuration pointed at it.
class DevServerFixture {
public:
    DevServerFixture();
    ~DevServerFixture();

    quint16 port() const { return _port; }
    QString origin() const;

    DevFaultTable& faults() { return _server->faults(); }
    QList<DevRecordedRequest> requests() const { return _server->recordedRequests(); }
    void clearRequests() { _server->clearRecordedRequests(); }

    // Runs work against the server's own objects on the server's thread and waits for it.
    void inServer(const std::function<void(DevAccountServer&)>& work);
    // Waits until the server has carried out the requests it received: it answers one at a time, so
    // work given to its thread runs after theirs (an answer held back is then written, to nobody).
    void finishReceived() {
        inServerThread([] {});
    }

    // The rows of a shop's collection as the server keeps them.
    QJsonArray inServerRows(qint64 ownerId, const QString& collection);

    // Creates an owner account (or a sub-user when parentId is given) and answers a token for it.
    struct SignedIn {
        qint64 id = 0;
        QString token;
    };
    SignedIn createAccount(const QString& email, const QString& password, const QString& role = QStringLiteral("owner"),
                           std::optional<qint64> parentId = std::nullopt);

private:
    void inServerThread(const std::function<void()>& work);

    QString _previousServerUrl;
    QThread* _thread = nullptr;
    QObject* _context = nullptr;
    DevAccountServer* _server = nullptr;
    quint16 _port = 0;
};
