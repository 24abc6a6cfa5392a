#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// Replaces the local tables with the account server's full backup, all or nothing: one transaction
// clears every table of the backup and the users, then inserts the backup's rows (each with the
// server's id as its local id and as its server id, marked sent). Anything that fails (a table that
// cannot be cleared, a table this file does not have, a row the database refuses) undoes it all and
// raises an error that names the table (and the row's id). Users keep the local sign-in password of
// the account with the same e-mail (any letter case); the backup's own passwords are never stored.
// Held carts and queued deletions stay as they are.
class BackupRebuild {
public:
    // The tables of the backup, in the order they are restored.
    static const QStringList& tables();

    // The rows present in each table afterwards (users under "users"; a table the backup does not
    // hold an array for has no entry).
    static QMap<QString, int> run(const QJsonObject& data, const QJsonArray& users);
};
