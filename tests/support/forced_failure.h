#pragma once

#include <QString>
#include <SQLiteCpp/Database.h>

// Makes the database refuse some inserts into a table, so a test can break a multi-row write halfway
// and look at what is left. The trigger lives on the open connection only.
inline void failInsertsInto(SQLite::Database& db, const QString& table, const QString& condition) {
    db.exec(QStringLiteral("CREATE TEMP TRIGGER forced_failure_%1 BEFORE INSERT ON %1 WHEN %2 "
                           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                .arg(table, condition)
                .toStdString());
}
