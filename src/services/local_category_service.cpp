/*
 * Stores product categories and tracks which of them the server has yet to receive. Rows from
 * addCategory and rows changed by updateCategory are both unsynced and come out of
 * getUnsyncedCategories; updateServerId and updateSyncStatus then record the server's answer.
 * insertFullCategories is the opposite direction, writing the server's categories as synced. The
 * two name checks only answer a question, so a caller that wants to avoid the table's duplicate
 * error has to ask before it adds.
 */
#include "services/local_category_service.h"

#include "core/values/iso_date_time.h"
#include "services/database/column_reader.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

// Reads on the shared connection; a read meant for a connection passed in, as in
// readAllCategories, cannot use it.
QList<Category> readCategories(const QString& sql, const QVariantList& arguments = {}) {
    return RowCursor::readAll<Category>(DatabaseService::db(), sql, arguments, &Category::fromSource);
}

// Serves the single-row writes and the exact name check; other statements in the file name the
// table directly.
const SyncedTable categoriesTable(QStringLiteral("categories"));
} // namespace

LocalCategoryService& LocalCategoryService::instance() {
    static LocalCategoryService service;
    return service;
}

void LocalCategoryService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Category> LocalCategoryService::getAllCategories() {
    return readAllCategories(DatabaseService::db());
}

QList<Category> LocalCategoryService::readAllCategories(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get categories failed: "), [&db] {
        // Sorted by createdOn, with true for descending, so the newest category leads.
        return OrderedSlices::read<Category>(db, QStringLiteral("categories"), QStringLiteral("createdOn"),
                                             true, &Category::fromSource);
    });
}

std::optional<Category> LocalCategoryService::getCategoryById(qint64 categoryId) {
    return StoreErrors::wrap(QStringLiteral("Get category failed: "), [categoryId] {
        return RowCursor::readOne<Category>(DatabaseService::db(), QStringLiteral("SELECT * FROM categories WHERE id = ?"),
                                            {SqlRows::id(categoryId)}, &Category::fromSource);
    });
}

qint64 LocalCategoryService::addCategory(const Category& category) {
    return StoreErrors::wrap(QStringLiteral("Add category failed: "),
                             [&category] { return categoriesTable.insertUnsent(category.toMap()); });
}

bool LocalCategoryService::categoryNameExists(const QString& name) {
    return StoreErrors::wrap(QStringLiteral("Category check failed: "),
                             [&name] { return categoriesTable.contains(QStringLiteral("name"), name); });
}

bool LocalCategoryService::categoryNameExistsIgnoringCase(const QString& name) {
    return StoreErrors::wrap(QStringLiteral("Category check failed: "), [&name] {
        // SQLite folds the case of ASCII letters only: the names are compared here.
        ColumnReader row(DatabaseService::db(), QStringLiteral("SELECT name FROM categories"));
        // Stops at the first match, while a name not stored costs a read of every row. "ÉPICES"
        // finds a stored "Épices" here, which SQLite's NOCASE would keep apart. Blanks are not
        // trimmed, so "Tea " and "Tea" count as different.
        while (row.next()) {
            if (row.text(0).compare(name, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    });
}

int LocalCategoryService::updateCategory(const Category& category) {
    return StoreErrors::wrap(QStringLiteral("Update category failed: "), [&category] {
        // The map starts with the record's columns and is then adjusted: the id comes out because
        // it selects the row and must not be rewritten, and isSynced becomes 0 whatever the record
        // says, so that the change is listed by getUnsyncedCategories.
        QVariantMap row = category.toMap();
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("isSynced"), 0);
        // A category without an id binds NULL, and "id = NULL" is not true for any row in SQL, so
        // nothing is changed and no error is raised.
        return SqlRows::update(DatabaseService::db(), QStringLiteral("categories"), row, QStringLiteral("id = ?"),
                               {category.id ? SqlRows::id(*category.id) : QVariant()});
    });
}

int LocalCategoryService::deleteCategory(qint64 categoryId) {
    return StoreErrors::wrap(QStringLiteral("Delete category failed: "),
                             [categoryId] { return categoriesTable.remove(categoryId); });
}

// Holds new and edited categories alike, in no promised order, since the query has no ORDER BY.
QList<Category> LocalCategoryService::getUnsyncedCategories() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced categories failed: "), [] {
        return readCategories(QStringLiteral("SELECT * FROM categories WHERE isSynced = 0"));
    });
}

// Sets the flag only; the server id is stored by a separate call, so a caller that needs both or
// neither has to group the two itself.
void LocalCategoryService::updateSyncStatus(qint64 categoryId) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "),
                      [categoryId] { categoriesTable.markSynced(categoryId); });
}

void LocalCategoryService::updateServerId(qint64 categoryId, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "),
                      [categoryId, serverId] { categoriesTable.setServerId(categoryId, serverId); });
}

void LocalCategoryService::insertFullCategories(const QList<Category>& categories) {
    StoreErrors::wrap({}, [&categories] {
        SQLite::Database& database = DatabaseService::db();
        // Holds all inserts together: if the second of three names is already taken, its insert
        // throws, the first is undone and the third is not tried.
        NestedTransaction transaction(database);
        for (const Category& category : categories) {
            // A plain INSERT, so a duplicate name raises an error. A replacing insert would delete
            // the stored category and put the name under a new local id, leaving anything that
            // refers to the old id without its row. Missing server ids become NULL, and an invalid
            // creation time becomes the present moment.
            SqlRows::execute(
                database,
                QStringLiteral("INSERT INTO categories (name, serverId, status, createdOn, isSynced) "
                               "VALUES (?, ?, ?, ?, 1)"),
                {category.name, category.serverId ? SqlRows::id(*category.serverId) : QVariant(),
                 category.status ? 1 : 0,
                 category.createdOn.isValid() ? IsoDateTime::format(category.createdOn)
                                              : IsoDateTime::now()});
        }
        // Without this call the rows would be dropped when the transaction object goes out of
        // scope.
        transaction.commit();
    });
}
