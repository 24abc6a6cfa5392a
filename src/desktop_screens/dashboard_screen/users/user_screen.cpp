#include "desktop_screens/dashboard_screen/users/user_screen.h"

#include "core/app_error.h"
#include "core/app_routes.h"
#include "core/detached_task.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/users/edit_user_dialog.h"
#include "desktop_screens/dashboard_screen/users/user_permissions_dialog.h"
#include "desktop_screens/dashboard_screen/users/user_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString usersRightsModule = QStringLiteral("users");
// The role filter's values; "All" shows as "Status" and the roles in upper case.
const QStringList roleFilterValues{QStringLiteral("All"), QStringLiteral("owner"), QStringLiteral("staff"),
                                   QStringLiteral("admin")};

QString usersText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

QWidget* noUsersState() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noUsers"));
    auto* column = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        AppIcons::pixmap(QStringLiteral("users"), AppTheme::textMuted(), DesignScale::instance().r(56)));
    auto* text = new QLabel(usersText("No users found"), empty);
    text->setAlignment(Qt::AlignCenter);
    text->setProperty("role", "muted");
    column->addStretch();
    column->addWidget(icon);
    column->addWidget(text);
    column->addStretch();
    return empty;
}
} // namespace

UserScreen::UserScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("UserScreen"));
    if (AppProviders* providers = AppProviders::current()) {
        _users = &providers->user();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new ManagementPage(QStringLiteral("Users"), usersText("Users"),
                               usersText("Manage your system users"), this);
    layout->addWidget(_page);

    // The rights behind the buttons and the icons are read when the page is built.
    const bool mayAdd = may(QStringLiteral("add"));
    ListPageParts::Names names;
    names.importButton = QStringLiteral("importUsersButton");
    names.addButton = QStringLiteral("addUserButton");
    names.addText = QStringLiteral("Add User");
    names.syncButton = QStringLiteral("syncUsersButton");
    names.card = QStringLiteral("userCard");
    names.search = QStringLiteral("userSearch");
    names.searchPlaceholder = QStringLiteral("Search");
    names.filter = QStringLiteral("userRoleFilter");
    names.filterEntries = QStringList{usersText("Status"), QStringLiteral("OWNER"), QStringLiteral("STAFF"),
                                      QStringLiteral("ADMIN")};
    names.area = QStringLiteral("userArea");
    names.loading = QStringLiteral("usersLoading");
    names.footer = QStringLiteral("userFooter");
    _parts = ListPageParts::build(_page, names, mayAdd);
    // Users are not imported.
    _parts.importButton->hide();

    _model = new UserTableModel(_users, may(QStringLiteral("edit")), may(QStringLiteral("delete")), this);
    auto* table = new ListTableView;
    _table = table;
    _table->setObjectName(QStringLiteral("userTable"));
    _table->setModel(_model);
    _table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    connect(table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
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
    ListPageParts::finish(this, _page, _parts, names, noUsersState(), _table);
    // One page: the page strip shows "1" and its arrows lead nowhere.
    _parts.footer->setCountShown(false);
    _parts.footer->setArrowsEnabled(false);
    DesignScale::bind(this, [this](const DesignScale& scale) { _parts.search->setFixedWidth(scale.w(250)); });

    if (_users) {
        // The field shows the search the holder kept, so the list and the field agree.
        const QSignalBlocker quiet(_parts.search);
        _parts.search->setText(_users->searchQuery());
        connect(_users, &UserProvider::changed, this, &UserScreen::refresh);
    }
    connect(_parts.search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (_users) {
            _users->setSearchQuery(text);
        }
    });
    connect(_parts.filter, &QComboBox::activated, this, [this](int index) {
        if (_users) {
            _users->setStatusFilter(roleFilterValues.value(index, QStringLiteral("All")));
        }
    });
    connect(_parts.addButton, &QPushButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushNamed(AppRoutes::addUser);
        }
    });
    connect(_parts.syncButton, &QPushButton::clicked, this, [this] { syncNow(); });
    refresh();
}

bool UserScreen::may(const QString& action) {
    AppProviders* providers = AppProviders::current();
    return providers != nullptr && providers->user().hasPermission(usersRightsModule, action);
}

void UserScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { openList(); });
}

QCoro::Task<void> UserScreen::openList() {
    QPointer<UserScreen> self(this);
    UserProvider* users = _users;
    if (users) {
        co_await users->syncUsers();
    }
    if (self) {
        emit opened();
    }
}

QCoro::Task<void> UserScreen::syncNow() {
    UserProvider* users = _users;
    return ListScreenActions::syncAndReload(
        this, users, [users] { return users->syncUsers(); }, [users] { return users->loadUsers(); });
}

void UserScreen::refresh() {
    if (!_users) {
        _parts.area->setCurrentIndex(1);
        return;
    }
    _parts.filter->setCurrentIndex(static_cast<int>(roleFilterValues.indexOf(_users->statusFilter())));
    ListPageParts::showState(_parts, _users->isLoading(), _users->filteredUsers().isEmpty());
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
        qWarning().noquote() << "⚠️ Users: " + AppError::messageOf(error);
        return;
    }
    auto* dialog = new UserPermissionsDialog(rights, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void UserScreen::editUser(const User& user) {
    if (!may(QStringLiteral("edit"))) {
        AppNotifier::error(this, usersText("You don't have permission to edit users."));
        return;
    }
    if (user.isOwner()) {
        AppNotifier::warning(this, usersText("Owner account cannot be edited."));
        return;
    }
    QPointer<UserProvider> users = _users;
    auto* dialog = new EditUserDialog(
        user,
        [users] {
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
    const qint64 id = *user.id;
    ListScreenActions::askToDelete(this, usersText("Delete User"),
                                   usersText("Are you sure you want to delete this user?"),
                                   QStringLiteral("deleteUser"), [this, id] { deleteConfirmed(id); });
}

QCoro::Task<void> UserScreen::deleteConfirmed(qint64 id) {
    QPointer<UserScreen> self(this);
    QPointer<UserProvider> users = _users;
    if (!users) {
        co_return;
    }
    const bool deleted = co_await users->deleteUser(id);
    if (!self || !users) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, usersText("User deleted"));
        DetachedTask::start(users->loadUsers(), QStringLiteral("Users"));
    } else {
        AppNotifier::error(this,
                           Lang::translate(users->errorMessage().value_or(QStringLiteral("Delete failed"))));
    }
}
