#include "providers/category_provider.h"

#include "core/app_error.h"
#include "core/network_helper.h"
#include "services/idempotency_key.h"
#include "services/local_category_service.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"
#include "services/server_side_services/remote_category_service.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace {
const QString categoryEntity = QStringLiteral("category");

LocalCategoryService& categoryStore() {
    return LocalCategoryService::instance();
}

QString statusText(bool active) {
    return active ? QStringLiteral("1") : QStringLiteral("0");
}

// The server id of a create's answer: a whole number under "id", nothing otherwise.
std::optional<qint64> createdCategoryId(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (!id.isDouble()) {
        return std::nullopt;
    }
    const double value = id.toDouble();
    if (value != static_cast<double>(static_cast<qint64>(value)) || value <= 0) {
        return std::nullopt;
    }
    return static_cast<qint64>(value);
}

QCoro::Task<void> deleteCategoryOnServer(qint64 serverId, QString token) {
    co_await RemoteCategoryService::deleteCategory(serverId, token);
}

// The server ids of the categories whose deletion still waits to reach the server.
QSet<qint64> queuedCategoryDeletions() {
    QSet<qint64> ids;
    for (const PendingDelete& queued : LocalPendingDeleteService::instance().getAll()) {
        if (queued.entity == categoryEntity) {
            ids.insert(queued.serverId);
        }
    }
    return ids;
}
} // namespace

CategoryProvider::CategoryProvider(QObject* parent)
    : QObject(parent) {}

void CategoryProvider::init() {
    categoryStore().init();
}

QCoro::Task<bool> CategoryProvider::canSync() {
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    co_return token.has_value();
}

QCoro::Task<void> CategoryProvider::loadCategories() {
    _isLoading = true;
    _error.reset();
    emit changed();
    QPointer<CategoryProvider> self(this);
    QString failure;
    try {
        QList<Category> stored = categoryStore().getAllCategories();
        if (stored.isEmpty()) {
            const std::optional<QString> token = co_await NetworkHelper::syncToken();
            if (!self) {
                co_return;
            }
            if (token) {
                QList<Category> pulled = co_await RemoteCategoryService::getCategories(*token);
                if (!self) {
                    co_return;
                }
                const QSet<qint64> deleted = queuedCategoryDeletions();
                pulled.removeIf([&deleted](const Category& category) {
                    return category.serverId && deleted.contains(*category.serverId);
                });
                // Another load may have filled the table while this one waited for the server.
                if (!pulled.isEmpty() && categoryStore().getAllCategories().isEmpty()) {
                    categoryStore().insertFullCategories(pulled);
                }
                stored = categoryStore().getAllCategories();
            }
        }
        _categories = stored;
        qInfo().noquote() << "✅ Loaded " + QString::number(_categories.size()) + " categories";
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (!self) {
        co_return;
    }
    if (!failure.isEmpty()) {
        _error = QStringLiteral("Failed to load categories: ") + failure;
        qWarning().noquote() << "❌ " + *_error;
    }
    _isLoading = false;
    applyFilters();
}

void CategoryProvider::setSearchQuery(const QString& query) {
    _searchQuery = query;
    applyFilters();
}

void CategoryProvider::setStatusFilter(const QString& filter) {
    _statusFilter = filter;
    applyFilters();
}

void CategoryProvider::applyFilters() {
    const QString query = _searchQuery.toLower();
    const bool all = _statusFilter == QLatin1String("All");
    const bool active = _statusFilter == QLatin1String("Active");
    const bool inactive = _statusFilter == QLatin1String("Inactive");
    QList<Category> kept;
    kept.reserve(_categories.size());
    for (const Category& category : std::as_const(_categories)) {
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

void CategoryProvider::fail(const QString& message) {
    _error = message;
    qWarning().noquote() << "❌ " + message;
    emit changed();
}

void CategoryProvider::patch(qint64 id) {
    const std::optional<Category> stored = categoryStore().getCategoryById(id);
    qsizetype place = -1;
    for (qsizetype i = 0; i < _categories.size(); ++i) {
        if (_categories.at(i).id == id) {
            place = i;
            break;
        }
    }
    if (place >= 0) {
        _categories.removeAt(place);
    }
    if (stored) {
        if (place < 0) {
            // Newest first, as the store lists them.
            place = 0;
            while (place < _categories.size() && _categories.at(place).createdOn >= stored->createdOn) {
                ++place;
            }
        }
        _categories.insert(place, *stored);
    }
    applyFilters();
}

QCoro::Task<void> CategoryProvider::acquireSend() {
    QPointer<CategoryProvider> self(this);
    while (self && _sending) {
        co_await qCoro(this, &CategoryProvider::sendReleased);
    }
    if (self) {
        _sending = true;
    }
}

void CategoryProvider::releaseSend() {
    _sending = false;
    emit sendReleased();
}

QCoro::Task<void> CategoryProvider::send(qint64 id, QString token, QString failureLead) {
    QPointer<CategoryProvider> self(this);
    co_await acquireSend();
    if (!self) {
        co_return;
    }
    try {
        // Read under the lock: an earlier send may have created the category meanwhile.
        const std::optional<Category> sent = categoryStore().getCategoryById(id);
        if (sent && sent->isSynced == 0) {
            std::optional<qint64> serverId = sent->serverId;
            if (!serverId) {
                const QString key = IdempotencyKey::forRow(QStringLiteral("categories"), sent->id, sent->createdOn);
                const QJsonObject answer = co_await RemoteCategoryService::createCategory(
                    sent->name, statusText(sent->status), token, key);
                serverId = createdCategoryId(answer);
                if (serverId) {
                    categoryStore().updateServerId(id, *serverId);
                } else {
                    qWarning().noquote()
                        << "⚠️ Category " + sent->name + " was answered without an id; it stays unsynced";
                }
            } else {
                co_await RemoteCategoryService::updateCategory(*serverId, sent->name,
                                                               statusText(sent->status), token);
            }
            // A category edited while its send was on the way keeps its newer values unsent.
            const std::optional<Category> now = categoryStore().getCategoryById(id);
            if (serverId && now && now->name == sent->name && now->status == sent->status) {
                categoryStore().updateSyncStatus(id);
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << failureLead + AppError::messageOf(error);
    }
    if (self) {
        releaseSend();
    }
}

QCoro::Task<bool> CategoryProvider::addCategory(Category category) {
    _error.reset();
    emit changed();
    QPointer<CategoryProvider> self(this);
    qint64 id = 0;
    try {
        if (categoryStore().categoryNameExists(category.name)) {
            fail(QStringLiteral("Category already exists"));
            co_return false;
        }
        category.id.reset();
        category.serverId.reset();
        category.isSynced = 0;
        id = categoryStore().addCategory(category);
        patch(id);
    } catch (const std::exception& error) {
        fail(QStringLiteral("Failed to add category: ") + AppError::messageOf(error));
        co_return false;
    }
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (self && token) {
        co_await send(id, *token, QStringLiteral("⚠️ Category sync failed: "));
    }
    if (self) {
        try {
            patch(id);
        } catch (const std::exception& error) {
            qWarning().noquote() << "⚠️ " + AppError::messageOf(error);
        }
    }
    co_return true;
}

QCoro::Task<bool> CategoryProvider::updateCategory(Category category) {
    _error.reset();
    emit changed();
    QPointer<CategoryProvider> self(this);
    std::optional<qint64> serverId;
    try {
        if (!category.id) {
            throw AppError(QStringLiteral("the category has no id"));
        }
        const std::optional<Category> stored = categoryStore().getCategoryById(*category.id);
        if (!stored) {
            fail(QStringLiteral("Category not found"));
            co_return false;
        }
        if (stored->name != category.name && categoryStore().categoryNameExists(category.name)) {
            fail(QStringLiteral("Category already exists"));
            co_return false;
        }
        Category row;
        row.id = category.id;
        row.serverId = stored->serverId;
        row.name = category.name;
        row.status = category.status;
        row.createdOn = stored->createdOn;
        row.isSynced = 0;
        categoryStore().updateCategory(row);
        serverId = stored->serverId;
        patch(*category.id);
    } catch (const std::exception& error) {
        fail(QStringLiteral("Failed to update category: ") + AppError::messageOf(error));
        co_return false;
    }
    // A category the server does not know yet goes out with the next push.
    if (serverId) {
        const std::optional<QString> token = co_await NetworkHelper::syncToken();
        if (self && token) {
            co_await send(*category.id, *token, QStringLiteral("⚠️ Category update sync failed: "));
        }
        if (self) {
            try {
                patch(*category.id);
            } catch (const std::exception& error) {
                qWarning().noquote() << "⚠️ " + AppError::messageOf(error);
            }
        }
    }
    co_return true;
}

QCoro::Task<bool> CategoryProvider::deleteCategory(qint64 id) {
    _error.reset();
    emit changed();
    QPointer<CategoryProvider> self(this);
    QString failure;
    try {
        const std::optional<Category> stored = categoryStore().getCategoryById(id);
        const std::optional<qint64> serverId = stored ? stored->serverId : std::nullopt;
        std::optional<QString> token;
        if (serverId) {
            token = co_await NetworkHelper::syncToken();
        }
        const qint64 sid = serverId.value_or(0);
        co_await PendingDeleteRule::deleteRow(
            categoryEntity, serverId, token,
            [sid](QString bearer) { return deleteCategoryOnServer(sid, bearer); },
            [id] { categoryStore().deleteCategory(id); });
        if (self) {
            patch(id);
        }
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (!failure.isEmpty()) {
        if (self) {
            fail(QStringLiteral("Failed to delete category: ") + failure);
        }
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> CategoryProvider::syncUnsyncedCategories() {
    QPointer<CategoryProvider> self(this);
    if (_pushing) {
        co_await qCoro(this, &CategoryProvider::pushFinished);
        co_return;
    }
    _pushing = true;
    co_await push();
    if (self) {
        _pushing = false;
        emit pushFinished();
    }
}

QCoro::Task<void> CategoryProvider::push() {
    QPointer<CategoryProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!token || !self) {
        co_return;
    }
    QList<Category> unsynced;
    try {
        unsynced = categoryStore().getUnsyncedCategories();
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Category sync failed: " + AppError::messageOf(error);
        co_return;
    }
    for (const Category& category : unsynced) {
        if (!category.id) {
            continue;
        }
        if (category.name.trimmed().isEmpty()) {
            qInfo().noquote() << "⏭️ Skipping category " + QString::number(*category.id) +
                                     " with empty name";
            continue;
        }
        co_await send(*category.id, *token,
                      QStringLiteral("❌ Sync failed for ") + category.name + QStringLiteral(": "));
        if (!self) {
            co_return;
        }
    }
}

int CategoryProvider::pendingChanges() {
    return static_cast<int>(categoryStore().getUnsyncedCategories().size() +
                            queuedCategoryDeletions().size());
}

QCoro::Task<CategoryProvider::SyncReport> CategoryProvider::syncNow() {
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
    co_await loadCategories();
    if (!self) {
        co_return report;
    }
    try {
        report.pending = pendingChanges();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ " + AppError::messageOf(error);
        report.pending = -1;
    }
    co_return report;
}
