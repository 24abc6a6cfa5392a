#pragma once

#include "models/category.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

// The categories' state holder, as far as the shell and the product forms need it: it starts with an
// empty search text and the status filter "All", loads the stored categories when asked, and adds a
// category to the local store. The catalogue builds the rest of it (the server side included).
class CategoryProvider : public QObject {
    Q_OBJECT
public:
    explicit CategoryProvider(QObject* parent = nullptr);

    QString searchText() const { return _searchText; }
    QString statusFilter() const { return _statusFilter; }
    const QList<Category>& categories() const { return _categories; }

    // Readies the local store.
    void init();
    // Reads the stored categories, newest first; a failure keeps the list.
    QCoro::Task<void> loadCategories();
    // Stores the category unsynced unless its exact name is stored; true when stored.
    QCoro::Task<bool> addCategory(Category category);

signals:
    void changed();

private:
    QString _searchText = QString();
    QString _statusFilter = QStringLiteral("All");
    QList<Category> _categories;
};
