/*
 * Narrows permissions by taking bits away, never by adding any. Both public methods go through
 * ownerOnly: the folder variant narrows the folder before the files in it and returns the trouble
 * as text, the single-file variant logs it.
 */
#include "core/security/private_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr QFileDevice::Permissions ownerPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// What Qt reports besides the owner's, group's and others' bits: the current user's view of the file.
constexpr QFileDevice::Permissions userView =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
} // namespace

bool PrivateFiles::ownerOnly(const QString& path) {
    // A file at 0644 gives now = 0644 and wanted = 0600, so it is rewritten; one at 0400 gives
    // 0400 twice and is left untouched. With the user bits still in, the two would differ even for
    // a narrow file.
    const QFileDevice::Permissions now = QFile::permissions(path) & ~userView;
    const QFileDevice::Permissions wanted = now & ownerPermissions;
    return now == wanted || QFile::setPermissions(path, wanted);
}

std::optional<QString> PrivateFiles::keepFolderPrivate(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("the folder %1 cannot be made").arg(folder);
    }
    if (!ownerOnly(folder)) {
        return QStringLiteral("the folder %1 cannot be kept to this user").arg(folder);
    }
    QStringList refused;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        // A refusal does not end the loop: the files after it are still narrowed, and the answer
        // names all the refused ones together.
        if (!ownerOnly(file.filePath())) {
            refused.append(file.fileName());
        }
    }
    if (!refused.isEmpty()) {
        return QStringLiteral("the files %1 in %2 cannot be kept to this user")
            .arg(refused.join(QStringLiteral(", ")), folder);
    }
    return std::nullopt;
}

bool PrivateFiles::keepFilePrivate(const QString& path) {
    if (!QFileInfo::exists(path) || ownerOnly(path)) {
        return true;
    }
    qWarning().noquote() << "Cannot keep " + path + " to this user: its permissions stay as they are";
    return false;
}
