/*
 * Pairs a log text with a sentence for the owner for each reason a row is left out. The fixed
 * reasons need no more than a literal and a translation. For a database error, ofDatabase picks
 * the sentence by SQLite's extended code; where a column is at fault, it is cut out of the error
 * message, and for a repeated value it then serves to look up the value in the row and the wording
 * in a list.
 */
#include "services/backup_row_refusal.h"

#include "core/localization/app_language.h"
#include "services/row_names.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace {

// What a value that repeats another row's says, per table and column; its place takes the value.
struct RepeatedValue {
    const char* table;
    const char* column;
    const char* text;
};

// A pair missing here still gets an answer, the general sentence at the end of repeatedSaid.
const RepeatedValue repeatedValues[] = {
    {"customers", "email", "another customer has the e-mail %1"},
    {"suppliers", "email", "another supplier has the e-mail %1"},
    {"employees", "email", "another employee has the e-mail %1"},
    {"employees", "empCode", "another employee has the code %1"},
    {"categories", "name", "another category has the name %1"},
    {"products", "sku", "another product has the SKU %1"},
    {"purchases", "reference", "another purchase has the reference %1"},
    {"orders", "orderNumber", "another order has the number %1"},
    {"users", "username", "another user has the username %1"},
    {"users", "email", "another user has the e-mail %1"},
};

// A value as the owner reads it, cut to a line's part.
QString shownValue(const QVariant& value) {
    return RowNames::shortened(value.toString(), 60);
}

// Translates the text with its %1 still in place; callers fill in the value afterwards, so it
// never becomes part of the text looked up.
QString plainWords(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// The column a constraint's message names: "UNIQUE constraint failed: customers.email" gives "email"
// (the first, when it names several).
QString columnNamed(const QString& message) {
    const qsizetype at = message.indexOf(QLatin1String("failed: "));
    if (at < 0) {
        return QString();
    }
    // The 8 skips "failed: " itself. From "employees.email, employees.empCode" the first cut
    // leaves "employees.email" and the second "email".
    return message.mid(at + 8).section(QLatin1Char(','), 0, 0).section(QLatin1Char('.'), -1).trimmed();
}

QString repeatedSaid(const QString& table, const QString& column, const RowMap& row) {
    const QString value = shownValue(row.value(column));
    // Tested before the list because it holds for any table.
    if (column == QLatin1String("id")) {
        return plainWords("the backup has the id %1 twice").arg(value);
    }
    for (const RepeatedValue& repeated : repeatedValues) {
        // Both must match, since "email" alone occurs under several tables with different wording.
        if (table == QLatin1String(repeated.table) && column == QLatin1String(repeated.column)) {
            return plainWords(repeated.text).arg(value);
        }
    }
    // Both values go in with one call, so a "%1" or "%2" inside the column or value is not filled
    // in again.
    return plainWords("another row has the same %1: %2").arg(column, value);
}

} // namespace

BackupRowRefusal BackupRowRefusal::notAnObject() {
    return {QStringLiteral("not an object"), plainWords("the backup's entry is not a row")};
}

BackupRowRefusal BackupRowRefusal::tableMissing() {
    return {QStringLiteral("the table is not on this device"), plainWords("this device has no table for it")};
}

BackupRowRefusal BackupRowRefusal::noServerId() {
    return {QStringLiteral("no server id"), plainWords("it has no id from the server")};
}

BackupRowRefusal BackupRowRefusal::unfitValue(const QString& logged, const QString& column) {
    return {logged, plainWords("a value does not fit its column (%1)").arg(column)};
}

BackupRowRefusal BackupRowRefusal::unreadable(const QString& message) {
    return {message, plainWords("it could not be read: %1").arg(message)};
}

BackupRowRefusal BackupRowRefusal::ofDatabase(const SQLite::Exception& error, const QString& table,
                                              const RowMap& row) {
    const QString message = QString::fromUtf8(error.what());
    // The extended code is needed because the primary one is the same SQLITE_CONSTRAINT for each
    // kind of broken constraint.
    switch (error.getExtendedErrorCode()) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return {message, repeatedSaid(table, columnNamed(message), row)};
    case SQLITE_CONSTRAINT_NOTNULL:
        return {message, plainWords("a value it needs is missing (%1)").arg(columnNamed(message))};
    default:
        // Other failures, such as "FOREIGN KEY constraint failed", may name no column, so the
        // whole message is shown.
        return {message, plainWords("the database refused it: %1").arg(message)};
    }
}
