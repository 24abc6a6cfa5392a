#pragma once

#include "models/category.h"

#include <QList>
#include <optional>

// Product categories in the local database. One process-wide instance; every operation takes the
// shared connection afresh.
namespace SQLite {
class Database;
}

class LocalCategoryService {
public:
    static LocalCategoryService& instance();

    // Opens the database if it is not open yet.
    void init();

    // Newest first.
    QList<Category> getAllCategories();
    // The same on the connection given (the database reader's), read whole (OrderedSlices::read).
    QList<Category> readAllCategories(SQLite::Database& db);
    std::optional<Category> getCategoryById(qint64 id);
    // Stores the category as not yet synced; the name is not tested here (the table refuses a
    // duplicate). Answers the local id.
    qint64 addCategory(const Category& category);
    // Exact, case-sensitive.
    bool categoryNameExists(const QString& name);
    // Whether a category of this name is stored, whatever the case of its letters.
    bool categoryNameExistsIgnoringCase(const QString& name);
    // Writes every column from the record, the server id included, and marks the row as changed.
    int updateCategory(const Category& category);
    int deleteCategory(qint64 id);
    QList<Category> getUnsyncedCategories();
    void updateSyncStatus(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);
    // Stores the server's categories as synced, each with a new local id, in one transaction: a
    // name that already exists (or twice in the list) stores none of them.
    void insertFullCategories(const QList<Category>& categories);

private:
    LocalCategoryService() = default;
};
