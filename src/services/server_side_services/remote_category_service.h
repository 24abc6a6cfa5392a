#pragma once

#include "models/category.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

// The account server's "/categories" resource. Every request sends the JSON content type. The
// status travels as text: "1" active, "0" inactive.
class RemoteCategoryService {
public:
    // The server's categories, read as synced records. Raises "Failed to fetch categories".
    static QCoro::Task<QList<Category>> getCategories(QString token);
    // The created object; its "id" is the server id. Sent with the row's key: a repeat gets the first
    // answer, and a name changed since is sent as an update. Raises "Failed to create category" (or
    // "Failed to update category").
    static QCoro::Task<QJsonObject> createCategory(QString name, QString status, QString token,
                                                   QString idempotencyKey = {});
    // Raises "Failed to update category".
    static QCoro::Task<bool> updateCategory(qint64 id, QString name, QString status, QString token);
    // Raises "Failed to delete category".
    static QCoro::Task<bool> deleteCategory(qint64 id, QString token);
};
