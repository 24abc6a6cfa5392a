/*
 * Keeps the suppliers table on this computer: reads, edits, counts and the bookkeeping of what has
 * reached the server. Methods go through one shared ContactTable or through queries over its
 * column list, which supplierOfRow turns into Supplier objects. Failures are rethrown with a text
 * naming the operation, except in init and insertFullSuppliers, which add none. A supplier's sync
 * runs from getUnsyncedSuppliers, through a send made elsewhere, to markSyncedIfUnchanged, which
 * compares the row with what was sent. Wherever server ids are stored, bills waiting for a
 * supplier are linked in the same transaction.
 */
#include "services/local_supplier_service.h"

#include "services/bill_suppliers.h"
#include "services/contact_table.h"
#include "services/database/column_reader.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/sql_rows.h"
#include "services/store_errors.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>

namespace {

const ContactTable suppliers(QStringLiteral("suppliers"));

// Queries here select exactly this list and nothing before it, because supplierOfRow picks fields
// by position with ContactTable's column numbers. Reordering or prefixing the selection would put
// values in the wrong fields.
const QString& supplierColumns = ContactTable::listColumns();
constexpr int supplierCreatedOnColumn = ContactTable::createdOnColumn;

// The supplier of the current row of a query over supplierColumns.
Supplier supplierOfRow(ColumnReader& row) {
    // Its creation time comes from the row: no clock reading per supplier.
    Supplier supplier{Contact(Contact::FromStored{})};
    ContactTable::readListRow(row, supplier);
    // Only a stored 1 gives true; a 0 or a 2 both read as false.
    supplier.status = row.integer(ContactTable::statusColumn) == 1;
    supplier.createdOn = row.moment(supplierCreatedOnColumn);
    return supplier;
}

// The suppliers of a query over the table's columns, read column by column.
QList<Supplier> readSuppliers(const QString& where, const QVariantList& arguments, const QString& order) {
    // The where and order texts are pasted into the statement, so they must be fixed SQL from this
    // code. Values belong in the arguments, which are bound to the question marks.
    ColumnReader row(
        DatabaseService::db(),
        QStringLiteral("SELECT %1 FROM suppliers %2 ORDER BY %3").arg(supplierColumns, where, order),
        arguments);
    QList<Supplier> list;
    while (row.next()) {
        list.append(supplierOfRow(row));
    }
    return list;
}

// Every supplier, newest createdOn first as "ORDER BY createdOn DESC" gives them. A read of the
// database reader that runs in one read transaction holds up no write, so the query itself runs and
// sorts; elsewhere (the file on its rollback journal, or the interface thread's connection) the table
// is read in slices and put in the query's order here.
QList<Supplier> orderedSuppliers(SQLite::Database& db) {
    if (DatabaseReader::readsOneSnapshot()) {
        ColumnReader row(db, QStringLiteral("SELECT %1 FROM suppliers ORDER BY createdOn DESC").arg(supplierColumns));
        QList<Supplier> list;
        // Room for every row at once (the count is of the same snapshot): a list grown step by step
        // moves every supplier read so far at each step.
        list.reserve(SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM suppliers")));
        while (row.next()) {
            list.append(supplierOfRow(row));
        }
        return list;
    }
    return OrderedSlices::sorted(OrderedSlices::readByPosition<Supplier>(db, QStringLiteral("suppliers"),
                                                                         supplierColumns, supplierCreatedOnColumn,
                                                                         &supplierOfRow),
                                 true);
}

// What a send carries of a supplier: every column but its id, server id and sync mark.
QVariantMap sentSupplierContent(const Supplier& supplier) {
    QVariantMap content = supplier.toMap();
    content.remove(QStringLiteral("id"));
    content.remove(QStringLiteral("serverId"));
    content.remove(QStringLiteral("isSynced"));
    // An absent email is compared as an empty string, so a copy with no email and a copy with an
    // empty one count as the same content and the row can still be marked synced.
    content.insert(QStringLiteral("email"), supplier.email.value_or(QString()));
    return content;
}
} // namespace

LocalSupplierService& LocalSupplierService::instance() {
    static LocalSupplierService service;
    return service;
}

// Asks for the connection and drops it, so that a failure to get the database shows here and not
// at the first query.
void LocalSupplierService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Supplier> LocalSupplierService::getAllSuppliers() {
    return readAllSuppliers(DatabaseService::db());
}

// Takes the connection from the caller, so the list can be read over one other than
// DatabaseService's own; getAllSuppliers passes that one.
QList<Supplier> LocalSupplierService::readAllSuppliers(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get suppliers failed: "), [&db] { return orderedSuppliers(db); });
}

std::optional<Supplier> LocalSupplierService::getSupplierById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get supplier failed: "),
                             [id] { return suppliers.readById<Supplier>(id); });
}

qint64 LocalSupplierService::addSupplier(const Supplier& supplier) {
    return StoreErrors::wrap(QStringLiteral("Add supplier failed: "),
                             [&supplier] { return suppliers.add(supplier); });
}

int LocalSupplierService::updateSupplier(const Supplier& supplier) {
    return StoreErrors::wrap(QStringLiteral("Update supplier failed: "), [this, &supplier] {
        // The id is an optional that is dereferenced below, so an unsaved supplier has to be
        // turned away first.
        if (!supplier.id) {
            throw AppError(QStringLiteral("the supplier has no id"));
        }
        // The stored row is read before the write and handed over beside the new values; it is
        // nothing when no row has this id.
        return suppliers.update(supplier, getSupplierById(*supplier.id));
    });
}

int LocalSupplierService::deleteSupplier(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete supplier failed: "),
                             [id] { return suppliers.remove(id); });
}

bool LocalSupplierService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "),
                             [&email] { return suppliers.contains(QStringLiteral("email"), email); });
}

QList<Supplier> LocalSupplierService::getUnsyncedSuppliers() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced suppliers failed: "), [] {
        return readSuppliers(QStringLiteral("WHERE isSynced = ?"), {0}, QStringLiteral("id"));
    });
}

int LocalSupplierService::countSuppliers() {
    return StoreErrors::wrap(QStringLiteral("Get supplier count failed: "), [] {
        return static_cast<int>(
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM suppliers")));
    });
}

int LocalSupplierService::countUnsyncedSuppliers() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced suppliers failed: "), [] {
        return static_cast<int>(
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE isSynced = 0")));
    });
}

// Settles a supplier after its send. If it was sent with the name "A" and renamed "B" before the
// answer came, the contents differ: the result is changed and the row is not marked synced here,
// so the rename is not taken as sent. Equal contents give synced, and a row deleted meanwhile
// gives gone.
LocalSupplierService::SyncMark LocalSupplierService::markSyncedIfUnchanged(const Supplier& sent,
                                                                        std::optional<qint64> serverId) {
    return StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [&sent, serverId] {
        if (!sent.id) {
            throw AppError(QStringLiteral("the supplier has no id"));
        }
        SQLite::Database& db = DatabaseService::db();
        // The comparison and the writes share one transaction, so the row judged is the row
        // marked.
        NestedTransaction transaction(db);
        const QList<Supplier> found = readSuppliers(QStringLiteral("WHERE id = ?"), {*sent.id}, QStringLiteral("id"));
        if (found.isEmpty()) {
            // Leaves without a commit, which loses nothing: only a read has happened so far.
            return SyncMark::gone;
        }
        SyncMark mark = SyncMark::synced;
        if (sentSupplierContent(found.first()) != sentSupplierContent(sent)) {
            // The server knows the supplier even though its content has moved on, so the id is
            // kept while the mark is withheld.
            if (serverId) {
                suppliers.setServerId(*sent.id, *serverId);
            }
            mark = SyncMark::changed;
        } else {
            suppliers.markSynced(*sent.id, serverId);
        }
        // Runs after either branch has stored the id, for a changed supplier too. Without a new
        // server id there is nothing new to link bills by.
        if (serverId) {
            BillSuppliers::linkWaitingBills(db);
        }
        transaction.commit();
        return mark;
    });
}

// Marks by id alone, without comparing content as markSyncedIfUnchanged does and without a server
// id.
void LocalSupplierService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] { suppliers.markSynced(id); });
}

void LocalSupplierService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "), [id, serverId] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        suppliers.setServerId(id, serverId);
        // Must follow setServerId, so that the linking sees the new id; the commit then stores
        // both or neither.
        BillSuppliers::linkWaitingBills(db);
        transaction.commit();
    });
}

void LocalSupplierService::insertFullSuppliers(const QList<Supplier>& list) {
    try {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        suppliers.insertPulledKeepingPictures(list);
        // Linking comes once, after the whole list is in, so a bill can find its supplier wherever
        // that stands in the list.
        const int linked = BillSuppliers::linkWaitingBills(db);
        transaction.commit();
        // Reported only after the commit, so the log never counts links that were not kept.
        if (linked > 0) {
            qInfo().noquote() << QStringLiteral("%1 pulled bill(s) put under their supplier").arg(linked);
        }
    } catch (const std::exception& error) {
        // The operation's name goes to the log only; the caller gets the bare message as an
        // AppError.
        qWarning().noquote() << "Supplier insert failed: " + AppError::messageOf(error);
        throw AppError(AppError::messageOf(error));
    }
    qInfo().noquote() << "Suppliers inserted successfully";
}
