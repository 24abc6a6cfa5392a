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

// Makes the database end the whole transaction of an insert into the table whose new row meets the
// condition, as a full disk or an I/O error ends it, until keepTransactions. The trigger lives on the
// open connection only.
inline void loseTransactionAt(SQLite::Database& db, const QString& table, const QString& condition) {
    db.exec(QStringLiteral("CREATE TEMP TRIGGER forced_rollback_%1 BEFORE INSERT ON %1 WHEN %2 "
                           "BEGIN SELECT RAISE(ROLLBACK, 'forced failure'); END")
                .arg(table, condition)
                .toStdString());
}

inline void keepTransactions(SQLite::Database& db, const QString& table) {
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS forced_rollback_%1").arg(table).toStdString());
}

// Where a forced failure's trigger lives: on the open connection only, or in the file, where a
// connection of its own (the database writer's) meets it too; the test drops the latter.
enum class TriggerScope { thisConnection, everyConnection };

// Makes the database refuse to delete the rows of a table (row by row: the table must hold one).
inline void failDeletesFrom(SQLite::Database& db, const QString& table,
                            TriggerScope scope = TriggerScope::thisConnection) {
    db.exec(QStringLiteral("CREATE %2 TRIGGER forced_delete_failure_%1 BEFORE DELETE ON %1 "
                           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                .arg(table, scope == TriggerScope::thisConnection ? QStringLiteral("TEMP") : QString())
                .toStdString());
}

// Makes the database refuse every update that sets the column of the table.
inline void failUpdatesOf(SQLite::Database& db, const QString& table, const QString& column) {
    db.exec(QStringLiteral("CREATE TEMP TRIGGER forced_update_failure_%1 BEFORE UPDATE OF %2 ON %1 "
                           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                .arg(table, column)
                .toStdString());
}
