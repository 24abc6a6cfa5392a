/*
 * Shows the users as a searchable, filterable table and starts the viewing, editing, deleting and
 * syncing of them. The search and the role filter live in the UserAdministrationProvider: the
 * controls write to it, and its changed signal calls refresh, which brings the filter box and the
 * list's state in line. The first show event starts the load. Work that waits runs as coroutines
 * under DetachedTask, during which the screen or the provider may be deleted, so guarded pointers
 * hold whichever of them is used afterwards.
 */
#include "desktop_screens/dashboard_screen/users/user_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/users/edit_user_dialog.h"
#include "desktop_screens/dashboard_screen/users/user_permissions_dialog.h"
#include "desktop_screens/dashboard_screen/users/user_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {
const QString usersRightsModule = QStringLiteral("users");
// The role filter's values; "All" shows as "Status" and the roles in upper case.
const QStringList roleFilterValues{QStringLiteral("All"), QStringLiteral("owner"), QStringLiteral("staff"),
                                   QStringLiteral("admin")};

QString usersText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

} // namespace

UserScreen::UserScreen(const FrameHolders& frame, UserAdministrationProvider& administration, QWidget* parent)
    : QWidget(parent)
    , _signedIn(&frame.user) {
    setObjectName(QStringLiteral("UserScreen"));
    _users = &administration;
    ListLook look;
    look.searchWidth = 250;
    _page = new ListPage(frame, QStringLiteral("Users"), usersText("Users"),
                         usersText("Manage your system users"), this, look);

    // The rights behind the buttons and the icons are read when the page is built.
    QPushButton* addButton = _page->addAddButton(QStringLiteral("Add User"), QStringLiteral("addUserButton"));
    QPushButton* syncButton = _page->addSyncButton(QStringLiteral("syncUsersButton"));
    addButton->setVisible(may(QStringLiteral("add")));
    ListStack* stack = _page->addList(QStringLiteral("userArea"), QStringLiteral("usersLoading"),
                                      QStringLiteral("userCard"));
    _search = _page->addSearch(QStringLiteral("Search"), QStringLiteral("userSearch"));
    // The entries stand in the order of roleFilterValues, because the chosen index is the only
    // link between them: "ADMIN" at 3 means "admin".
    _filter = _page->addFilter(QStringLiteral("userRoleFilter"),
                               QStringList{usersText("Status"), QStringLiteral("OWNER"),
                                           QStringLiteral("STAFF"), QStringLiteral("ADMIN")});
    // One page: the page strip shows "1" and its arrows lead nowhere.
    ListFooter* footer = _page->addFooter(QString(), QStringLiteral("userFooter"));
    footer->setCountShown(false);
    footer->setArrowsEnabled(false);

    _model = new UserTableModel(_users, may(QStringLiteral("edit")), may(QStringLiteral("delete")), this);
    auto* table = new ListTableView;
    _table = table;
    _table->setObjectName(QStringLiteral("userTable"));
    _table->setModel(_model);
    _table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    connect(table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                // The row number comes from the delegate, so it is checked against the model
                // before userAt uses it.
                if (row < 0 || row >= _model->rowCount()) {
                    return;
                }
                const User user = _model->userAt(row);
                if (action == QLatin1String("eye")) {
                    showPermissions(user);
                } else if (action == QLatin1String("edit")) {
                    editUser(user);
                } else if (action == QLatin1String("delete")) {
                    deleteUser(user);
                }
            });
    // Relative widths of the columns; the actions keep the width of their three icons.
    table->setColumns(
        {{2.5, 0}, {2.5, 0}, {1.5, 0}, {1.5, 0}, {1.2, 0}, {0, ListCellDelegate::actionsWidth(3) + 8}});
    stack->setEmptyView(ListStack::emptyState(QStringLiteral("noUsers"), QStringLiteral("users"),
                                              usersText("No users found")));
    stack->setListView(_table);

    if (_users) {
        // The field shows the search the holder kept, so the list and the field agree.
        const QSignalBlocker quiet(_search);
        // The field's signals are blocked here, so filling it does not count as a new search.
        _search->setText(_users->searchQuery());
        connect(_users, &UserAdministrationProvider::changed, this, &UserScreen::refresh);
    }
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (_users) {
            _users->setSearchQuery(text);
        }
    });
    // activated fires on the user's choice but not on setCurrentIndex, so refresh can set the box
    // without starting the filter again.
    connect(_filter, &QComboBox::activated, this, [this](int index) {
        if (_users) {
            _users->setStatusFilter(roleFilterValues.value(index, QStringLiteral("All")));
        }
    });
    connect(addButton, &QPushButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushNamed(AppRoutes::addUser);
        }
    });
    connect(syncButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(syncNow(), QStringLiteral("Users sync")); });
    refresh();
}

bool UserScreen::may(const QString& action) const {
    // Without a signed-in user every right is refused.
    return _signedIn && _signedIn->hasPermission(usersRightsModule, action);
}

void UserScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again each time the screen reappears; only the first may start the load.
    if (_opened) {
        return;
    }
    // Marked now, not when the timer fires, so a second show event in between starts nothing. The
    // timer is tied to the screen and is dropped with it.
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(openList(), QStringLiteral("Users load")); });
}

QCoro::Task<void> UserScreen::openList() {
    // The screen may be deleted while the sync is awaited, so self is tested before the signal;
    // opened is also sent when there is no provider.
    QPointer<UserScreen> self(this);
    UserAdministrationProvider* users = _users;
    if (users) {
        co_await users->syncUsers();
    }
    if (self) {
        emit opened();
    }
}

QCoro::Task<void> UserScreen::syncNow() {
    // Not a coroutine itself: it passes on the task of syncAndReload, whose two steps capture the
    // provider and not the screen.
    UserAdministrationProvider* users = _users;
    return ListScreenActions::syncAndReload(
        this, users, [users] { return users->syncUsers(); }, [users] { return users->loadUsers(); });
}

void UserScreen::refresh() {
    if (!_users) {
        // Not loading and empty: without a provider the screen settles on its empty view.
        _page->stack()->showState(false, true);
        return;
    }
    // The provider's value decides what the box shows: "staff" selects entry 2, and a value not in
    // the list gives -1, which clears the selection.
    _filter->setCurrentIndex(static_cast<int>(roleFilterValues.indexOf(_users->statusFilter())));
    _page->stack()->showState(_users->isLoading(), _users->filteredUsers().isEmpty());
}

void UserScreen::showPermissions(const User& user) {
    if (user.isOwner()) {
        auto* dialog = new MessageDialog(window(), usersText("Owner Access"),
                                         usersText("Owner has full access to all modules and actions."), 440);
        dialog->setObjectName(QStringLiteral("ownerAccessDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->addButton(usersText("Close"), QStringLiteral("closeOwnerAccess"),
                          MessageDialog::Answer::accept, true);
        dialog->open();
        return;
    }
    if (!_users || !user.id) {
        return;
    }
    QList<UserPermission> rights;
    try {
        rights = _users->getUserPermissions(*user.id);
    } catch (const std::exception& error) {
        // No dialog for rights that cannot be read.
        qWarning().noquote() << "Users: " + AppError::messageOf(error);
        return;
    }
    auto* dialog = new UserPermissionsDialog(rights, window());
    // open returns at once, so nothing here is left to delete the dialog; it does so itself on
    // closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void UserScreen::editUser(const User& user) {
    // Asked again although the icon depends on the same right: the model got its answer when the
    // page was built.
    if (!may(QStringLiteral("edit"))) {
        AppNotifier::error(this, usersText("You don't have permission to edit users."));
        return;
    }
    if (user.isOwner()) {
        AppNotifier::warning(this, usersText("Owner account cannot be edited."));
        return;
    }
    QPointer<UserAdministrationProvider> users = _users;
    auto* dialog = new EditUserDialog(
        *_signedIn, *users, user,
        [users] {
            // Runs after a successful save, perhaps when the screen is gone, so it holds the
            // provider alone and tests it first.
            if (users) {
                DetachedTask::start(users->loadUsers(), QStringLiteral("Users"));
            }
        },
        window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void UserScreen::deleteUser(const User& user) {
    if (!may(QStringLiteral("delete"))) {
        AppNotifier::error(this, usersText("You don't have permission to delete users."));
        return;
    }
    if (!user.id) {
        return;
    }
    // Copied out because the answer comes later, when the reference to user may no longer be
    // valid.
    const qint64 id = *user.id;
    ListScreenActions::askToDelete(
        this, usersText("Delete User"), usersText("Are you sure you want to delete this user?"),
        QStringLiteral("deleteUser"),
        [this, id] { DetachedTask::start(deleteConfirmed(id), QStringLiteral("Delete user")); });
}

// The id comes by value, as a reference could dangle once the coroutine is suspended.
QCoro::Task<void> UserScreen::deleteConfirmed(qint64 id) {
    QPointer<UserScreen> self(this);
    QPointer<UserAdministrationProvider> users = _users;
    if (!users) {
        co_return;
    }
    const bool deleted = co_await users->deleteUser(id);
    // Either may have gone during the wait; the deletion then stands as it ended, but no message
    // appears and no reload starts.
    if (!self || !users) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, usersText("User deleted"));
        DetachedTask::start(users->loadUsers(), QStringLiteral("Users"));
    } else {
        // The provider's own message is preferred, and "Delete failed" is used only when it has
        // none.
        AppNotifier::error(this,
                           Lang::translate(users->errorMessage().value_or(QStringLiteral("Delete failed"))));
    }
}
