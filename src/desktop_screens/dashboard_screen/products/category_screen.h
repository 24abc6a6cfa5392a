#pragma once

#include "models/category.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

struct FrameHolders;
class CategoryDialog;
class CategoryProvider;
class CategoryTableModel;
class ListPage;
class ListTableView;
class QComboBox;
class QPushButton;
class SearchField;
class UserProvider;

// The product categories: search, status filter, the table with each row's edit and delete, the add
// and edit dialog, and the Sync button. Opening it pushes the unsent categories, then reloads them.
// The screen only shows the categories' state holder and hands it the user's actions; each action
// tests the user's right for "category" when it is pressed.
class CategoryScreen : public QWidget {
    Q_OBJECT
public:
    CategoryScreen(const FrameHolders& frame, CategoryProvider& categories, QWidget* parent = nullptr);

    ListTableView* table() const { return _table; }
    CategoryTableModel* model() const { return _model; }
    SearchField* searchField() const { return _search; }
    QComboBox* statusBox() const { return _statusBox; }
    QPushButton* addButton() const { return _add; }
    QPushButton* syncButton() const { return _sync; }
    // Loading, "No categories found" or the table.
    QWidget* shownArea() const;
    // The add or edit dialog while it is open.
    CategoryDialog* dialog() const;

    // The row's actions, as a click on its icons does.
    void editRow(int row);
    void deleteRow(int row);
    void showAddCategoryDialog(const std::optional<Category>& category = std::nullopt);

signals:
    // The push and the load of the opening are done.
    void opened();

private:
    void refresh();
    QCoro::Task<void> start();
    QCoro::Task<void> saveDialog();
    void confirmDelete(qint64 id);
    QCoro::Task<void> deleteCategory(qint64 id);
    QCoro::Task<void> syncNow();
    bool may(const QString& action) const;

    CategoryProvider* _categories = nullptr;
    UserProvider* _users = nullptr;
    ListPage* _page;
    CategoryTableModel* _model;
    ListTableView* _table;
    SearchField* _search;
    QComboBox* _statusBox;
    QPushButton* _add;
    QPushButton* _sync;
    QPointer<CategoryDialog> _dialog;
    bool _saving = false;
};
