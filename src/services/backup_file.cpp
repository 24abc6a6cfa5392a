#include "services/backup_file.h"

#include "core/security/private_files.h"
#include "core/shell/app_error.h"
#include "services/database/database_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {
QString backupFolder() {
    return QFileInfo(DatabaseService::instance().databasePath()).dir().filePath(QStringLiteral("received-backup"));
}
} // namespace

QString BackupFile::prepare() {
    const QString folder = backupFolder();
    if (const std::optional<QString> failure = PrivateFiles::keepFolderPrivate(folder)) {
        throw AppError(QStringLiteral("The backup cannot be received: %1.").arg(*failure));
    }
    return QDir(folder).filePath(QStringLiteral("backup-%1.json").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

bool BackupFile::remove(const QString& path) {
    if (path.isEmpty()) {
        return true;
    }
    QFile file(path);
    if (!file.exists() || file.remove()) {
        return true;
    }
    qWarning().noquote() << QStringLiteral("The received backup %1 could not be removed: %2")
                                .arg(file.fileName(), file.errorString());
    return false;
}

void BackupFile::removeLeftovers() {
    const QDir folder(backupFolder());
    if (!folder.exists()) {
        return;
    }
    for (const QString& name : folder.entryList({QStringLiteral("backup-*.json")}, QDir::Files)) {
        remove(folder.filePath(name));
    }
}
