#pragma once

#include "release_signing.h"
#include "support/dev_server_fixture.h"

#include <QJsonValue>
#include <QString>

// A release the development server offers ("setup.exe", version 1.0.5 unless told otherwise), and
// the key pair its signatures are made with.
namespace test_support {

inline void publishUpdate(DevServerFixture& server, const QByteArray& installer, const QByteArray& signature,
                          const QJsonValue& force, const QString& downloadUrl = {},
                          const QString& version = QStringLiteral("1.0.5")) {
    DevRelease release;
    release.version = version;
    release.fileName = QStringLiteral("setup.exe");
    release.installer = installer;
    release.signature = signature;
    release.forceUpdate = force;
    release.downloadUrl = downloadUrl;
    server.inServer([&release](DevAccountServer& dev) { dev.setRelease(release); });
}

inline void withdrawUpdate(DevServerFixture& server) {
    server.inServer([](DevAccountServer& dev) { dev.setRelease(std::nullopt); });
}

} // namespace test_support

using test_support::publishUpdate;
using test_support::withdrawUpdate;
