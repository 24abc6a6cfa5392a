#include "providers/category_provider.h"

#include "core/app_error.h"
#include "services/local_category_service.h"

#include <QDebug>

CategoryProvider::CategoryProvider(QObject* parent)
    : QObject(parent) {}

void CategoryProvider::init() {
    LocalCategoryService::instance().init();
}

QCoro::Task<void> CategoryProvider::loadCategories() {
    try {
        LocalCategoryService::instance().init();
        _categories = LocalCategoryService::instance().getAllCategories();
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Failed to load categories: " + AppError::messageOf(error);
    }
    emit changed();
    co_return;
}

QCoro::Task<bool> CategoryProvider::addCategory(Category category) {
    try {
        LocalCategoryService& store = LocalCategoryService::instance();
        if (store.categoryNameExists(category.name)) {
            co_return false;
        }
        category.id.reset();
        category.serverId.reset();
        category.isSynced = 0;
        store.addCategory(category);
        _categories = store.getAllCategories();
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Failed to add category: " + AppError::messageOf(error);
        co_return false;
    }
    emit changed();
    co_return true;
}
