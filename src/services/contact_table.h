#pragma once

#include "models/contact.h"
#include "services/database/synced_table.h"

#include <QHash>

class ColumnReader;

// "customers" or "suppliers", whose rows have the same columns. An empty e-mail is stored as NULL,
// so that any number of rows may have none under the unique e-mail column.
class ContactTable : public SyncedTable {
public:
    using SyncedTable::SyncedTable;

    // Stores the contact as not yet sent; its id is kept when it has one. Answers the row's id.
    qint64 add(const Contact& contact) const;
    // Writes the contact (which must have an id) over the row with its id, unsent. The server id of
    // the stored contact, when it has one, is kept whatever the contact holds.
    int update(const Contact& contact, const std::optional<Contact>& stored) const;

    // The server confirmed the contact as it was sent: in one write, the server id it answered (when
    // given) is stored, and the row is marked synced only when it still holds what was sent. Answers
    // whether it is marked: false for a row edited meanwhile (it stays unsent, and its edit is sent as
    // an update) and when no row has the id any more (deleted meanwhile).
    bool confirmSent(qint64 id, std::optional<qint64> serverId, const Contact& sent) const;
    bool isEmpty() const;

    // The columns a list of contacts is read from by position, and where the creation time sits.
    static const QString& listColumns();
    static constexpr int createdOnColumn = 13;
    static constexpr int statusColumn = 11;
    // The fields of the current row of a query over listColumns() that every contact reads alike: all
    // but the status and the creation time, whose rules are the table's own.
    static void readListRow(ColumnReader& row, Contact& contact);

    // Stores contacts pulled from the server as synced rows under new local ids, in one transaction,
    // each replacing a row with the same e-mail. One without a picture of its own takes the one on
    // file under its e-mail or its server id. A row the database refuses fails the whole pull: nothing
    // of it is kept and the error is raised.
    template <typename Record> void insertPulledKeepingPictures(const QList<Record>& contacts) const {
        QList<const Contact*> all;
        all.reserve(contacts.size());
        for (const Record& contact : contacts) {
            all.append(&contact);
        }
        insertPulledContacts(all);
    }

private:
    // Pictures already on this computer, by e-mail and by "#" and the server id; a later row wins.
    QHash<QString, QString> picturesOnFile() const;
    void insertPulledContacts(const QList<const Contact*>& contacts) const;
};
