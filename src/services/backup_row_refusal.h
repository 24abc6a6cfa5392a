#pragma once

#include "services/database/sql_rows.h"

#include <QString>

namespace SQLite {
class Exception;
}

// Why a restore left a row of the backup out, told twice: for the log, as the check or the database
// said it, without what the row holds; and for the owner, in plain words in the window's language,
// with the value that stood in the way ("another customer has the e-mail ali@shop.test").
struct BackupRowRefusal {
    QString logged;
    QString said;

    static BackupRowRefusal notAnObject();
    static BackupRowRefusal tableMissing();
    static BackupRowRefusal noServerId();
    // A value of the backup that does not fit its local column; `logged` says how.
    static BackupRowRefusal unfitValue(const QString& logged, const QString& column);
    // The family's reader refused the row, saying why.
    static BackupRowRefusal unreadable(const QString& message);
    // The database refused the row of `table` whose values were `row`.
    static BackupRowRefusal ofDatabase(const SQLite::Exception& error, const QString& table, const RowMap& row);
};
