/*
 * Keeps the product categories in a local table and in step with the server, and offers the screen
 * a copy narrowed by search text and status. CategoryRows gives the synchronised list its storage,
 * its rules for names and its server calls; CategoryProvider passes adds, edits and deletions to
 * that list. Whenever rows are replaced or patched, or a filter changes, the narrowed copy is
 * rebuilt from the whole list. A full synchronisation pushes first, then reloads, then counts what
 * is still waiting.
 */
#include "providers/category_provider.h"

#include "core/shell/app_error.h"
#include "core/network/network_helper.h"
#include "services/idempotency_key.h"
#include "services/local_category_service.h"
#include "services/server_side_services/remote_category_service.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>

namespace {

LocalCategoryService& categoryStore() {
    return LocalCategoryService::instance();
}

QString statusText(bool active) {
    return active ? QStringLiteral("1") : QStringLiteral("0");
}

// The categories table as a synchronised list: newest first; a blank name is never sent.
class CategoryRows final : public SyncedList<Category> {
public:
    explicit CategoryRows(QObject* parent)
        : SyncedList({QStringLiteral("category"), QStringLiteral("Category"), QStringLiteral("category"),
                      QStringLiteral("categories"), QStringLiteral("categories")},
                     parent) {}

protected:
    bool tableEmpty() override { return categoryStore().getAllCategories().isEmpty(); }
    TableRead tableRead() const override {
        // The reader captures nothing and uses the connection it is handed, so it does not depend
        // on this object staying alive.
        return [](SQLite::Database& db) {
            return categoryStore().readAllCategories(db);
        };
    }
    std::optional<Category> readOne(qint64 id) override { return categoryStore().getCategoryById(id); }
    QList<Category> readUnsent() override { return categoryStore().getUnsyncedCategories(); }

    // The ids are cleared and the row marked unsent whatever the caller filled in, so a category
    // copied from an existing one is still stored as a new row.
    qint64 storeNew(Category& category) override {
        if (categoryStore().categoryNameExists(category.name)) {
            throw RowRefused(QStringLiteral("Category already exists"));
        }
        category.id.reset();
        category.serverId.reset();
        category.isSynced = 0;
        return categoryStore().addCategory(category);
    }

    // Only the name and status are taken from the caller. The server id and creation time come
    // from the stored row, so an edit made on an old copy cannot wipe a server id received since.
    // The caller's category is then replaced by the row as stored.
    void storeEdit(Category& category) override {
        const std::optional<Category> stored = categoryStore().getCategoryById(*category.id);
        if (!stored) {
            throw RowRefused(QStringLiteral("Category not found"));
        }
        // The name is looked up only when it changes: an edit of the status of "Drinks" alone
        // would otherwise be refused because of its own row.
        if (stored->name != category.name && categoryStore().categoryNameExists(category.name)) {
            throw RowRefused(QStringLiteral("Category already exists"));
        }
        Category row;
        row.id = category.id;
        row.serverId = stored->serverId;
        row.name = category.name;
        row.status = category.status;
        row.createdOn = stored->createdOn;
        row.isSynced = 0;
        categoryStore().updateCategory(row);
        category = row;
    }

    void deleteHere(qint64 id) override { categoryStore().deleteCategory(id); }

    bool markSent(const Category& sent, std::optional<qint64> serverId) override {
        // The server id is kept even when the row turns out to have changed. If "Tea" is renamed
        // "Green tea" during its send, the id is stored, the answer is false and the row stays
        // unsent.
        if (serverId) {
            categoryStore().updateServerId(*sent.id, *serverId);
        }
        // A category edited while its send was on the way keeps its newer values unsent.
        const std::optional<Category> now = categoryStore().getCategoryById(*sent.id);
        if (!now || now->name != sent.name || now->status != sent.status) {
            return false;
        }
        categoryStore().updateSyncStatus(*sent.id);
        return true;
    }

    QCoro::Task<QList<Category>> fetchFromServer(QString token) override {
        return RemoteCategoryService::getCategories(token);
    }
    void storePulled(const QList<Category>& rows) override { categoryStore().insertFullCategories(rows); }
    QCoro::Task<QJsonObject> createOnServer(Category row, QString token) override {
        // The key is built from the row's id and creation time, not from its name or status, so
        // editing those does not alter what it is made from.
        const QString key = IdempotencyKey::forRow(QStringLiteral("categories"), row.id, row.createdOn);
        return RemoteCategoryService::createCategory(row.name, statusText(row.status), token, key);
    }
    QCoro::Task<bool> updateOnServer(Category row, QString token) override {
        // The row must already have a server id here; it is read without a check.
        return RemoteCategoryService::updateCategory(*row.serverId, row.name, statusText(row.status), token);
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        co_await RemoteCategoryService::deleteCategory(serverId, token);
    }

    bool waits(const Category& category) override {
        if (!category.name.trimmed().isEmpty()) {
            return false;
        }
        qInfo().noquote() << "Skipping category " + QString::number(category.id.value_or(0)) +
                                 " with empty name";
        return true;
    }

    // Newest first, as the store lists them.
    qsizetype placeOf(const Category& category) const override {
        const QList<Category>& listed = rows();
        qsizetype place = 0;
        // Relies on the rows being in descending order of creation. Equal times go after those
        // already listed: 10:20 placed among 10:30, 10:20 and 10:10 gets place 2. An empty list
        // gives 0.
        while (place < listed.size() && listed.at(place).createdOn >= category.createdOn) {
            ++place;
        }
        return place;
    }
    bool showsBeforeSend() const override { return true; }
    QString nameInLog(const Category& category) const override { return category.name; }
};

} // namespace

CategoryProvider::CategoryProvider(QObject* parent)
    : QObject(parent)
    , _rows(new CategoryRows(this)) {
    // Both signals go through applyFilters, which emits changed itself once the narrowed list is
    // ready.
    connect(_rows, &SyncedListBase::rowsReplaced, this, &CategoryProvider::applyFilters);
    connect(_rows, &SyncedListBase::rowPatched, this, &CategoryProvider::applyFilters);
    connect(_rows, &SyncedListBase::changed, this, &CategoryProvider::changed);
}

void CategoryProvider::init() {
    categoryStore().init();
}

QCoro::Task<bool> CategoryProvider::canSync() {
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    co_return token.has_value();
}

QCoro::Task<void> CategoryProvider::loadCategories() {
    bool loaded = false;
    loaded = co_await _rows->load();
    if (loaded) {
        qInfo().noquote() << "Loaded " + QString::number(_rows->rows().size()) + " categories";
    }
}

void CategoryProvider::setSearchQuery(const QString& query) {
    _searchQuery = query;
    applyFilters();
}

void CategoryProvider::setStatusFilter(const QString& filter) {
    _statusFilter = filter;
    applyFilters();
}

// Both conditions must hold: with the query "te" and "Active", an active "Tea" stays, while an
// active "Milk" and an inactive "Latte" go. A status word other than the three matches nothing and
// leaves the list empty.
void CategoryProvider::applyFilters() {
    const QString query = _searchQuery.toLower();
    const bool all = _statusFilter == QLatin1String("All");
    const bool active = _statusFilter == QLatin1String("Active");
    const bool inactive = _statusFilter == QLatin1String("Inactive");
    QList<Category> kept;
    kept.reserve(categories().size());
    for (const Category& category : categories()) {
        if (!query.isEmpty() && !category.name.toLower().contains(query)) {
            continue;
        }
        if (all || (active && category.status) || (inactive && !category.status)) {
            kept.append(category);
        }
    }
    _filteredCategories = kept;
    emit changed();
}

// False also covers a lookup that failed, so it does not prove that the name is free; storeNew
// makes its own check when the category is added.
bool CategoryProvider::hasNameIgnoringCase(const QString& name) const {
    try {
        return categoryStore().categoryNameExistsIgnoringCase(name);
    } catch (const std::exception& error) {
        qWarning().noquote() << AppError::messageOf(error);
        return false;
    }
}

QCoro::Task<bool> CategoryProvider::addCategory(Category category) {
    std::optional<qint64> id;
    id = co_await _rows->add(category);
    co_return id.has_value();
}

QCoro::Task<bool> CategoryProvider::updateCategory(Category category) {
    return _rows->update(category);
}

QCoro::Task<bool> CategoryProvider::deleteCategory(qint64 id) {
    return _rows->remove(id);
}

// A failed push ends here as a warning, which lets syncNow go on to its reload.
QCoro::Task<void> CategoryProvider::syncUnsyncedCategories() {
    try {
        co_await _rows->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Category sync failed: " + AppError::messageOf(error);
    }
}

// Queued deletions are added to the unsent rows: 3 unsent rows and 2 queued deletions give 5.
int CategoryProvider::pendingChanges() {
    return _rows->unsentCount() +
           static_cast<int>(
               LocalPendingDeleteService::instance().serverIdsQueuedFor(QStringLiteral("category")).size());
}

QCoro::Task<CategoryProvider::SyncReport> CategoryProvider::syncNow() {
    // The provider may be destroyed while a step is awaited, so self is tested before its members
    // are used again; the report lives in the coroutine and can still be returned.
    QPointer<CategoryProvider> self(this);
    SyncReport report;
    const bool online = co_await canSync();
    report.offline = !online;
    if (online && self) {
        co_await syncUnsyncedCategories();
    }
    if (!self) {
        co_return report;
    }
    // The reload runs offline too, and comes after the push.
    co_await loadCategories();
    if (!self) {
        co_return report;
    }
    try {
        report.pending = pendingChanges();
    } catch (const std::exception& error) {
        qWarning().noquote() << AppError::messageOf(error);
        // -1 tells a count that failed from 0, which means nothing is waiting.
        report.pending = -1;
    }
    co_return report;
}
