#pragma once

#include "models/category.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The product categories: the list as stored here, its filtered view for the categories screen, and
// every change made local first: written to the local store unsynced, then sent to the account
// server when the computer is online and signed in. What cannot be sent waits for
// syncUnsyncedCategories. The rows, their pull, writes and push are a SyncedList; this holder adds
// the search and the status filter. Operations never raise: a failure ends in error() and a false
// result, or in the log.
class CategoryProvider : public QObject {
    Q_OBJECT
public:
    explicit CategoryProvider(QObject* parent = nullptr);

    // What a push from the screen left behind.
    struct SyncReport {
        bool offline = false; // offline or signed out: nothing could be sent
        int pending = 0;      // unsent category changes (rows and queued deletions); -1 when unknown
    };

    const QList<Category>& categories() const { return _rows->rows(); }
    const QList<Category>& filteredCategories() const { return _filteredCategories; }
    const QString& searchQuery() const { return _searchQuery; }
    const QString& statusFilter() const { return _statusFilter; }
    bool isLoading() const { return _rows->isLoading(); }
    const std::optional<QString>& error() const { return _rows->error(); }
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

    // Readies the local store.
    void init();
    // Reads the stored categories, newest first. When none is stored and the computer is online and
    // signed in, the server's list is stored as synced (leaving out categories whose deletion still
    // waits to reach the server) and read back, so that every shown category has its local id.
    QCoro::Task<void> loadCategories();
    // Filters in memory: the search ignores case, the status filter is "All", "Active" or "Inactive".
    void setSearchQuery(const QString& query);
    void setStatusFilter(const QString& filter);

    // Whether a category of this name is stored, whatever the case of its letters: asks the store, so
    // it holds before the list is read. Answers false when the store cannot tell.
    bool hasNameIgnoringCase(const QString& name) const;
    // Names are compared exactly (case and blanks count). Each write patches the list in memory.
    QCoro::Task<bool> addCategory(Category category);
    QCoro::Task<bool> updateCategory(Category category);
    QCoro::Task<bool> deleteCategory(qint64 id);

    // Sends every unsynced category (creates without a server id, updates with one; a blank name is
    // never sent). A row is marked synced only when the server confirmed it, its server id is stored
    // and it was not changed here while its send was on the way. A failure is logged.
    QCoro::Task<void> syncUnsyncedCategories();
    // The screen's Sync button: the push, a reload, and what is still waiting.
    QCoro::Task<SyncReport> syncNow();
    // Unsent category rows plus queued category deletions; 0 when they cannot be counted.
    int pendingChanges();

    // Online and signed in.
    static QCoro::Task<bool> canSync();

signals:
    void changed();

private:
    void applyFilters();

    SyncedList<Category>* _rows;
    QList<Category> _filteredCategories;
    QString _searchQuery;
    QString _statusFilter = QStringLiteral("All");
};
