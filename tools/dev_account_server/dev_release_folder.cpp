/*
 * Builds a release from a folder holding latest.json, the installer it names and an optional
 * signature beside it. Reading stops at the first problem and returns nothing, with the reason
 * passed back to the caller.
 */
#include "dev_release_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Nothing means that the file could not be opened; an empty file gives an empty array.
std::optional<QByteArray> folderFile(const QDir& folder, const QString& name) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// Lets each check report and return in one statement; the caller may pass null to ignore the
// reason.
std::optional<DevRelease> refused(QString* problem, const QString& reason) {
    if (problem != nullptr) {
        *problem = reason;
    }
    return std::nullopt;
}
} // namespace

std::optional<DevRelease> DevReleaseFolder::read(QString* problem) const {
    const QDir folder(_folder);
    const std::optional<QByteArray> latest = folderFile(folder, QStringLiteral("latest.json"));
    if (!latest) {
        return refused(problem, QStringLiteral("no latest.json in ") + folder.absolutePath());
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*latest, &parseError);
    if (!document.isObject()) {
        return refused(problem,
                       QStringLiteral("latest.json is not a JSON object: ") + parseError.errorString());
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue file = object.value(QStringLiteral("file"));
    // Missing keys fail here too, since an absent value is not a string.
    if (!version.isString() || !file.isString()) {
        return refused(problem, QStringLiteral("latest.json needs the texts \"version\" and \"file\""));
    }
    const QString fileName = file.toString();
    // Only a file of the folder itself is served.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.startsWith(QLatin1Char('.'))) {
        return refused(problem, QStringLiteral("\"file\" must name a file of the folder: ") + fileName);
    }
    const std::optional<QByteArray> installer = folderFile(folder, fileName);
    if (!installer) {
        return refused(problem, QStringLiteral("the installer is missing: ") + folder.filePath(fileName));
    }
    DevRelease release;
    release.version = version.toString();
    release.fileName = fileName;
    release.installer = *installer;
    // A missing signature does not refuse the release but leaves the field empty. Trimming removes
    // a line break at the end of the file.
    release.signature =
        folderFile(folder, fileName + QStringLiteral(".sig")).value_or(QByteArray()).trimmed();
    release.forceUpdate = object.value(QStringLiteral("force_update"));
    // Only an absent key becomes 0; other JSON values are passed on with their type unchanged.
    if (release.forceUpdate.isUndefined()) {
        release.forceUpdate = 0;
    }
    // An absent or non-text value gives an empty string, which stands for the server's own file
    // route.
    release.downloadUrl = object.value(QStringLiteral("download_url")).toString();
    return release;
}
