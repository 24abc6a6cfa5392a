#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace test_support {

// An origin on the loopback whose port nobody listens on: a request there gets no answer at all,
// as when the computer is offline while a token is stored.
inline QString closedOrigin() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
}

} // namespace test_support

using test_support::closedOrigin;
