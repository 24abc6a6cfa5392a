/*
 * Tells a client which release is current and hands out its installer and signature. Both handlers
 * ask the server for the release on each request, and the address built by the first leads to the
 * route of the second. Neither uses an account, so the routes are public.
 */
#include "dev_account_server.h"
#include "routes/dev_routes.h"

#include <QJsonObject>

namespace {
// Shared by the address in latestRelease and the route below, so the two can't drift apart.
const QString filesPath = QStringLiteral("/updates/files/");

// The latest release, with the address of its installer on this server unless it names another.
DevResponse latestRelease(DevAccountServer& server, DevRequest& request) {
    const std::optional<DevRelease> release = server.release();
    if (!release) {
        return DevResponse::failure(404, QStringLiteral("No release has been published."));
    }
    QString url = release->downloadUrl;
    if (url.isEmpty()) {
        url = QStringLiteral("http://") + QString::fromUtf8(request.header("Host")) +
              QStringLiteral("/api/v1") + filesPath + release->fileName;
    }
    const QJsonObject data{{QStringLiteral("version"), release->version},
                           {QStringLiteral("download_url"), url},
                           {QStringLiteral("force_update"), release->forceUpdate}};
    return DevResponse::json(200,
                             QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}});
}

// The installer, or its signature text under the installer's name and ".sig" (404 when the release
// has none).
DevResponse releaseFile(DevAccountServer& server, DevRequest& request) {
    const std::optional<DevRelease> release = server.release();
    const QString name = request.params.value(QStringLiteral("name"));
    // The name is only compared with the release's own and never used as a path. A release without
    // a file name has nothing to serve.
    if (release && !release->fileName.isEmpty()) {
        if (name == release->fileName) {
            return DevResponse::raw(200, release->installer, "application/octet-stream");
        }
        if (name == release->fileName + QStringLiteral(".sig") && !release->signature.isEmpty()) {
            return DevResponse::raw(200, release->signature, "text/plain");
        }
    }
    return DevResponse::failure(404, QStringLiteral("No such file."));
}
} // namespace

void registerUpdateRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/updates/latest"), DevRouter::Access::Public,
                    [&server](DevRequest& request) { return latestRelease(server, request); });
    server.addRoute(QStringLiteral("GET"), filesPath + QStringLiteral("{name}"), DevRouter::Access::Public,
                    [&server](DevRequest& request) { return releaseFile(server, request); });
}
