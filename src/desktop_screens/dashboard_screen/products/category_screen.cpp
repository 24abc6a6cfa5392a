/*
 * Shows the provider's filtered categories in a table and turns clicks into provider calls. When
 * the provider or the user's rights signal a change, refresh() fills the rows, their actions and
 * the visible area anew from both. Saving, deleting and syncing are coroutines started as detached
 * tasks, so each holds a QPointer to the screen and tests it after a wait before touching the
 * screen. The add or edit dialog only supplies values; saveDialog() reads them and closes it on
 * success.
 */
#include "desktop_screens/dashboard_screen/products/category_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/products/category_dialog.h"
#include "desktop_screens/dashboard_screen/products/category_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"
#include "providers/category_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>
#include <QTimer>

namespace {
// The module under which the user's rights are looked up; may() adds the action, such as "edit".
const QString categoryModule = QStringLiteral("category");
} // namespace

CategoryScreen::CategoryScreen(const FrameHolders& frame, CategoryProvider& categories, QWidget* parent)
    : QWidget(parent)
    , _page(new ListPage(frame, QStringLiteral("Category"), Lang::translate(QStringLiteral("Category")),
                         Lang::translate(QStringLiteral("Manage your categories")), this,
                         ListPage::compactLook()))
    , _model(new CategoryTableModel(this))
    , _table(new ListTableView)
    , _add(_page->addAddButton(QStringLiteral("Add Category"), QStringLiteral("addCategory"),
                               QStringLiteral("plus")))
    , _sync(_page->addSyncButton(QStringLiteral("syncCategories"))) {
    _categories = &categories;
    _users = &frame.user;
    ListStack* stack =
        _page->addList(QString(), QStringLiteral("listLoading"), QStringLiteral("categoryCard"));
    _search = _page->addSearch(QStringLiteral("Search"), QStringLiteral("categorySearch"));
    _statusBox = _page->addFilter(QStringLiteral("categoryStatusFilter"));
    // The translated text is for display; the untranslated word in the item data is what goes to
    // the provider and what refresh() searches for.
    _statusBox->addItem(Lang::translate(QStringLiteral("Status")), QStringLiteral("All"));
    _statusBox->addItem(Lang::translate(QStringLiteral("Active")), QStringLiteral("Active"));
    _statusBox->addItem(Lang::translate(QStringLiteral("Inactive")), QStringLiteral("Inactive"));

    _table->setObjectName(QStringLiteral("categoryTable"));
    _table->setModel(_model);
    // One entry for each of the model's six columns, in the order of its Column enum.
    _table->setColumns({{0, 52}, {3}, {2}, {1.5}, {1.5}, {0, 110}});
    stack->setEmptyView(ListStack::emptyState(QStringLiteral("listEmpty"), QStringLiteral("tag"),
                                              Lang::translate(QStringLiteral("No categories found"))));
    stack->setListView(_table);
    // The categories show no count; the page strip stays.
    _page->addFooter(QString(), QStringLiteral("categoryFooter"))->setCountShown(false);

    connect(_add, &QPushButton::clicked, this, [this] { showAddCategoryDialog(); });
    connect(_sync, &QPushButton::clicked, this,
            [this] { DetachedTask::start(syncNow(), QStringLiteral("Categories sync")); });
    connect(_table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                if (action == QLatin1String("edit")) {
                    editRow(row);
                } else if (action == QLatin1String("delete")) {
                    deleteRow(row);
                }
            });
    if (_categories != nullptr) {
        // The field starts empty on every opening, and so does the list's search.
        _categories->setSearchQuery(QString());
        connect(_search, &SearchField::searchRequested, _categories, &CategoryProvider::setSearchQuery);
        // activated fires only on a choice by the user, so the setCurrentIndex() in refresh() does
        // not send the filter back to the provider.
        connect(_statusBox, &QComboBox::activated, this,
                [this](int index) { _categories->setStatusFilter(_statusBox->itemData(index).toString()); });
        connect(_categories, &CategoryProvider::changed, this, &CategoryScreen::refresh);
    }
    if (_users != nullptr) {
        connect(_users, &UserProvider::changed, this, &CategoryScreen::refresh);
    }
    // The signals connected above report later changes only, so the first state is filled in here.
    refresh();
    // After the first frame: push what waits, then read the list again.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(start(), QStringLiteral("Categories load")); });
}

// Without a user provider every right is refused.
bool CategoryScreen::may(const QString& action) const {
    return _users != nullptr && _users->hasPermission(categoryModule, action);
}

CategoryDialog* CategoryScreen::dialog() const {
    return _dialog.data();
}

QWidget* CategoryScreen::shownArea() const {
    return _page->stack()->currentWidget();
}

void CategoryScreen::refresh() {
    _add->setVisible(may(QStringLiteral("add")));
    if (_categories == nullptr) {
        _page->stack()->showState(false, true);
        return;
    }
    // The box follows the provider's filter: "Inactive" is found at index 2. A value that is none
    // of the three gives -1, which leaves the box without a selection.
    const int status = _statusBox->findData(_categories->statusFilter());
    _statusBox->setCurrentIndex(status);
    // A user who may edit but not delete gets rows that offer just "edit".
    QStringList actions;
    if (may(QStringLiteral("edit"))) {
        actions << QStringLiteral("edit");
    }
    if (may(QStringLiteral("delete"))) {
        actions << QStringLiteral("delete");
    }
    _model->setCategories(_categories->filteredCategories(), actions);
    // Emptiness is judged after search and status filter, so a search without a hit counts as
    // empty too.
    _page->stack()->showState(_categories->isLoading(), _categories->filteredCategories().isEmpty());
}

// Opens the store, pushes the unsent categories and then loads, in this order, so that the list is
// read after the push. If the screen goes away during the push, the load is skipped. Without a
// provider opened() is emitted at once, so a listener does not wait in vain.
QCoro::Task<void> CategoryScreen::start() {
    if (_categories == nullptr) {
        emit opened();
        co_return;
    }
    QPointer<CategoryScreen> self(this);
    QPointer<CategoryProvider> categories(_categories);
    try {
        categories->init();
    } catch (const std::exception& error) {
        // The load below meets the same store and reports what is wrong with it.
        qWarning().noquote() << "Categories store not opened: " + AppError::messageOf(error);
    }
    co_await categories->syncUnsyncedCategories();
    if (!self || !categories) {
        co_return;
    }
    co_await categories->loadCategories();
    if (self) {
        emit opened();
    }
}

// categoryAt() does not check its range, so a row outside the current rows is dropped here.
void CategoryScreen::editRow(int row) {
    if (row >= 0 && row < _model->rowCount()) {
        showAddCategoryDialog(_model->categoryAt(row));
    }
}

// A category without an id gives deleteCategory() nothing to work with, so the request ends here.
void CategoryScreen::deleteRow(int row) {
    if (row >= 0 && row < _model->rowCount() && _model->categoryAt(row).id) {
        confirmDelete(*_model->categoryAt(row).id);
    }
}

// No category means add, a given one means edit, and the right to test follows from that. The test
// is needed here although refresh() hides the buttons, because the method is public and can be
// called without them.
void CategoryScreen::showAddCategoryDialog(const std::optional<Category>& category) {
    const QString action = category ? QStringLiteral("edit") : QStringLiteral("add");
    if (!may(action)) {
        AppNotifier::error(this, QStringLiteral("You don't have permission to ") + action +
                                     QStringLiteral(" categories."));
        return;
    }
    // One dialog at a time: an open one is rejected before the pointer moves to its successor.
    if (_dialog) {
        _dialog->reject();
    }
    _dialog = new CategoryDialog(category, this);
    // Closing deletes the dialog, which turns the QPointers to it null; saveDialog() relies on
    // that to notice that it is gone.
    _dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(_dialog, &CategoryDialog::confirmed, this,
            [this] { DetachedTask::start(saveDialog(), QStringLiteral("Save category")); });
    _dialog->open();
}

QCoro::Task<void> CategoryScreen::saveDialog() {
    // A hold of its own, because _dialog may point to a newer dialog by the time the provider
    // answers, and accept() has to close the one that was saved.
    QPointer<CategoryDialog> dialog = _dialog;
    // While a save runs, _saving stops a second press from storing the same category twice.
    if (!dialog || _categories == nullptr || _saving) {
        co_return;
    }
    // A name made of blanks alone counts as missing.
    if (dialog->nameText().trimmed().isEmpty()) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Category name is required")));
        co_return;
    }
    QPointer<CategoryScreen> self(this);
    QPointer<CategoryProvider> categories(_categories);
    const std::optional<Category> editing = dialog->editing();
    Category category;
    category.name = dialog->nameText(); // as typed: blanks around it are kept
    category.status = dialog->isActive();
    // An edited category is marked unsynced again even if it had been sent before, since its new
    // values have not been.
    category.isSynced = 0;
    if (editing) {
        // An edit carries over id and creation time, so the same record is updated; a new category
        // is stamped with the current time.
        category.id = editing->id;
        category.createdOn = editing->createdOn;
    } else {
        category.createdOn = QDateTime::currentDateTime();
    }
    _saving = true;
    bool saved = false;
    if (editing) {
        saved = co_await categories->updateCategory(category);
    } else {
        saved = co_await categories->addCategory(category);
    }
    // The screen may have been closed during the save; then there is no flag to reset and nowhere
    // to show a notice.
    if (!self || !categories) {
        co_return;
    }
    _saving = false;
    if (saved) {
        AppNotifier::success(this, Lang::translate(editing ? QStringLiteral("Category updated successfully")
                                                           : QStringLiteral("Category added successfully")));
        // The dialog may have been cancelled while the save ran; the success notice is shown even
        // so.
        if (dialog) {
            dialog->accept();
        }
        co_return;
    }
    // A failed save leaves the dialog open with what was typed, so the user can correct it and
    // press again. The provider's own message is preferred to the general one.
    const QString fallback = editing ? QStringLiteral("Update failed") : QStringLiteral("Add failed");
    AppNotifier::error(this, categories->error().value_or(Lang::translate(fallback)));
}

void CategoryScreen::confirmDelete(qint64 id) {
    if (!may(QStringLiteral("delete"))) {
        AppNotifier::error(
            this, Lang::translate(QStringLiteral("You don't have permission to delete categories.")));
        return;
    }
    MessageDialog* confirm = ListScreenActions::deleteQuestion(
        this, Lang::translate(QStringLiteral("Delete Category")),
        Lang::translate(QStringLiteral("Are you sure you want to delete this category?")),
        QStringLiteral("deleteCategoryDialog"));
    // The id is captured, not the row: refresh() can change the rows while the question is open,
    // and the same row number might then mean another category.
    connect(confirm, &QDialog::accepted, this,
            [this, id] { DetachedTask::start(deleteCategory(id), QStringLiteral("Delete category")); });
    confirm->open();
}

QCoro::Task<void> CategoryScreen::deleteCategory(qint64 id) {
    if (_categories == nullptr) {
        co_return;
    }
    QPointer<CategoryScreen> self(this);
    QPointer<CategoryProvider> categories(_categories);
    const bool deleted = co_await categories->deleteCategory(id);
    if (!self || !categories) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Category deleted successfully")));
    } else {
        AppNotifier::error(this,
                           categories->error().value_or(Lang::translate(QStringLiteral("Delete failed"))));
    }
}

QCoro::Task<void> CategoryScreen::syncNow() {
    if (_categories == nullptr || SyncOutcome::refusedWhileRestoring(this)) {
        co_return;
    }
    QPointer<CategoryScreen> self(this);
    const CategoryProvider::SyncReport report = co_await _categories->syncNow();
    if (!self) {
        co_return;
    }
    // Being offline is reported first, whatever the count says. Otherwise a positive count is put
    // in front of the text, so 3 gives "3 change(s) still pending", and a negative one gives the
    // text without a number.
    if (report.offline) {
        SyncOutcome::nothingSent(this);
    } else if (report.pending != 0) {
        const QString count =
            report.pending > 0 ? QString::number(report.pending) + QLatin1Char(' ') : QString();
        AppNotifier::error(this, count + Lang::translate(QStringLiteral("change(s) still pending")));
    } else {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Sync completed")));
    }
}
