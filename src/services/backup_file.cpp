/*
 * Names the files that received backups are written to and deletes them afterwards. prepare() and
 * removeLeftovers() share folder() and the backup-*.json name form, so a change to either name
 * must be made in both or leftovers stay behind.
 */
#include "services/backup_file.h"

#include "core/security/private_files.h"
#include "core/shell/app_error.h"
#include "services/database/database_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

QString BackupFile::folder() {
    return QFileInfo(DatabaseService::instance().databasePath()).dir().filePath(QStringLiteral("received-backup"));
}

QString BackupFile::prepare() {
    const QString kept = folder();
    if (const std::optional<QString> failure = PrivateFiles::keepFolderPrivate(kept)) {
        throw AppError(QStringLiteral("The backup cannot be received: %1.").arg(*failure));
    }
    // Only a path is made here, not the file. The fresh UUID keeps two downloads apart.
    return QDir(kept).filePath(QStringLiteral("backup-%1.json").arg(QUuid::createUuid().toString(QUuid::Id128)));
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
    const QDir kept(folder());
    if (!kept.exists()) {
        return;
    }
    for (const QString& name : kept.entryList({QStringLiteral("backup-*.json")}, QDir::Files)) {
        // The result is ignored: remove() has logged a failure, and the other files still get
        // their turn.
        remove(kept.filePath(name));
    }
}
