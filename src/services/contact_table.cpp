/*
 * Stores contacts in the table given by name() and reads them back. Local changes go through add
 * and update as unsent rows, and confirmSent later marks a row synced if it still matches what was
 * sent. Contacts pulled from the server arrive through insertPulledContacts, which replaces
 * conflicting rows and so first collects their picture paths with picturesOnFile. listColumns and
 * readListRow belong together, joined by column position.
 */
#include "services/contact_table.h"

#include "models/row_values.h"
#include "services/database/column_reader.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

qint64 ContactTable::add(const Contact& contact) const {
    RowMap row = contact.toMap();
    // A contact without an id passes no id column at all, while one that has an id keeps it.
    if (!contact.id) {
        row.remove(QStringLiteral("id"));
    }
    row.insert(QStringLiteral("email"), RowValues::textOrNull(contact.email));
    return insertUnsent(row);
}

// The contact's id must be set, as it picks the row. The server id of the stored contact wins over
// the one in the edited copy, so an edit begun before the server id was known does not wipe it.
int ContactTable::update(const Contact& contact, const std::optional<Contact>& stored) const {
    RowMap row = contact.toMap();
    if (stored && stored->serverId) {
        row.insert(QStringLiteral("serverId"), *stored->serverId);
    }
    row.insert(QStringLiteral("email"), RowValues::textOrNull(contact.email));
    return updateUnsent(*contact.id, row);
}

// An edit made while the contact was being sent makes the comparison fail, and isSynced then stays
// as it was. The server id is written either way, and a null one keeps the stored id. Answers
// false when no row has this id.
bool ContactTable::confirmSent(qint64 id, std::optional<qint64> serverId, const Contact& sent) const {
    // Compared as the server received them: a missing text is the empty text, the status 1 or 0.
    QString unchanged;
    for (const char* column :
         {"firstName", "lastName", "email", "phone", "address", "city", "state", "country", "postalCode"}) {
        // Each pass adds a term such as "COALESCE(city, '') IS ? AND "; the status term closes the
        // chain after the last AND.
        unchanged += QStringLiteral("COALESCE(%1, '') IS ? AND ").arg(QLatin1String(column));
    }
    unchanged += QStringLiteral("(status = 1) IS ?");
    const QString sql = QStringLiteral("UPDATE %1 SET serverId = COALESCE(?, serverId), "
                                       "isSynced = CASE WHEN %2 THEN 1 ELSE isSynced END WHERE id = ? "
                                       "RETURNING isSynced")
                            .arg(SqlRows::identifier(name()), unchanged);
    // The values are bound by position: server id, the nine texts in the loop's order, status,
    // then id. A column added to the loop needs its value at the same place here.
    const std::optional<RowMap> written = SqlRows::queryOne(
        DatabaseService::instance().database(), sql,
        {RowValues::orNull(serverId), sent.firstName, sent.lastName, sent.email.value_or(QString()), sent.phone,
         sent.address, sent.city, sent.state, sent.country, sent.postalCode, sent.status ? 1 : 0, id});
    return written && written->value(QStringLiteral("isSynced")).toInt() == 1;
}

bool ContactTable::isEmpty() const {
    return !SqlRows::queryOne(DatabaseService::instance().database(),
                              QStringLiteral("SELECT id FROM %1 LIMIT 1").arg(SqlRows::identifier(name())))
                .has_value();
}

// Files each path under the e-mail and under "#" plus the server id, for example "#42", so one map
// serves both lookups. Rows come in id order, so for a repeated key the path of the highest id
// stays.
QHash<QString, QString> ContactTable::picturesOnFile() const {
    QHash<QString, QString> paths;
    for (const RowMap& row : SqlRows::query(
             DatabaseService::instance().database(),
             QStringLiteral("SELECT email, serverId, imagePath FROM %1 WHERE imagePath IS NOT NULL "
                            "AND imagePath <> '' ORDER BY id")
                 .arg(SqlRows::identifier(name())))) {
        const QString path = row.value(QStringLiteral("imagePath")).toString();
        const QString email = row.value(QStringLiteral("email")).toString();
        if (!email.isEmpty()) {
            paths.insert(email, path);
        }
        if (row.value(QStringLiteral("serverId")).isValid()) {
            paths.insert(QStringLiteral("#") + row.value(QStringLiteral("serverId")).toString(), path);
        }
    }
    return paths;
}

void ContactTable::insertPulledContacts(const QList<const Contact*>& contacts) const {
    SQLite::Database& db = DatabaseService::instance().database();
    // Must be read before the insert: replacing a row deletes the old one, and its picture path
    // with it.
    const QHash<QString, QString> pictures = picturesOnFile();
    QList<RowMap> rows;
    rows.reserve(contacts.size());
    for (const Contact* contact : contacts) {
        // The contact's own picture comes first, then the one on file under its e-mail, then the
        // one under its server id.
        std::optional<QString> picture;
        if (contact->imagePath && !contact->imagePath->isEmpty()) {
            picture = contact->imagePath;
        } else if (contact->email && pictures.contains(*contact->email)) {
            picture = pictures.value(*contact->email);
        } else if (contact->serverId && pictures.contains(QStringLiteral("#%1").arg(*contact->serverId))) {
            picture = pictures.value(QStringLiteral("#%1").arg(*contact->serverId));
        }
        RowMap row = contact->toMap();
        // With Replace, an id carried over could push out an unrelated local row that has the same
        // number.
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("email"), RowValues::textOrNull(contact->email));
        row.insert(QStringLiteral("imagePath"), RowValues::orNull(picture));
        row.insert(QStringLiteral("isSynced"), 1);
        rows.append(row);
    }
    NestedTransaction transaction(db);
    SqlRows::insertAll(db, name(), rows, SqlRows::Conflict::Replace);
    transaction.commit();
}

const QString& ContactTable::listColumns() {
    static const QString columns = QStringLiteral(
        "id, serverId, firstName, lastName, email, phone, address, city, state, country, postalCode, "
        "status, imagePath, createdOn, isSynced");
    return columns;
}

// Positions follow listColumns, so a change in its order must be made here too. Positions 11
// (status) and 13 (createdOn) are not read, and those fields keep what the contact held before.
void ContactTable::readListRow(ColumnReader& row, Contact& contact) {
    contact.id = row.optionalInteger(0);
    contact.serverId = row.optionalInteger(1);
    contact.firstName = row.text(2);
    contact.lastName = row.text(3);
    // A NULL e-mail reads as the empty text.
    contact.email = row.text(4);
    contact.phone = row.text(5);
    contact.address = row.text(6);
    contact.city = row.text(7);
    contact.state = row.text(8);
    contact.country = row.text(9);
    contact.postalCode = row.text(10);
    contact.imagePath = row.optionalText(12);
    contact.isSynced = static_cast<int>(row.integer(14));
}
