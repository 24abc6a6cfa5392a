/*
 * Shows the employee register as count cards, a search, a designation filter and a grid of cards,
 * and starts the loading, syncing, editing and deleting asked for there. EmployeeProvider holds
 * the search text, the chosen designation and the list; the controls write to it, and its changed
 * signal leads back to refresh(), which rewrites the view. The first show starts openRegister(),
 * which loads, syncs and loads again. The coroutines run as detached tasks that may outlast the
 * screen, so they guard it and the provider with QPointer and test the guards after waiting.
 */
#include "desktop_screens/dashboard_screen/employees/employees_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/employees/edit_employee_dialog.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_delegate.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_grid.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_model.h"
#include "desktop_screens/dashboard_screen/employees/employee_details_dialog.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"
#include "providers/employee_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString employeesModule = QStringLiteral("employees");

// A null user state counts as having no right, so what depends on this stays hidden or refused.
bool mayOnEmployees(const UserProvider* users, const QString& action) {
    return users != nullptr && users->hasPermission(employeesModule, action);
}

// One of the four count cards: its label over the count, an icon at the right. Answers the count.
QLabel* addEmployeeStatCard(QHBoxLayout* row, const QString& objectName, const QString& label,
                            const QString& icon) {
    auto* card = new QFrame;
    card->setProperty("role", "card");
    auto* line = new QHBoxLayout(card);
    auto* texts = new QVBoxLayout;
    auto* caption = new QLabel(label, card);
    caption->setProperty("role", "muted");
    // Overrides the label's own minimum, which is the width of its text, so that a long caption
    // cannot keep the card from narrowing.
    caption->setMinimumWidth(1);
    auto* count = new QLabel(QStringLiteral("0"), card);
    count->setObjectName(objectName);
    texts->addWidget(caption);
    texts->addWidget(count);
    auto* badge = new QLabel(card);
    line->addLayout(texts, 1);
    line->addWidget(badge, 0, Qt::AlignVCenter);
    DesignScale::bind(card, [=](const DesignScale& scale) {
        line->setContentsMargins(scale.w(20), scale.h(16), scale.w(20), scale.h(16));
        // Shortens from the full label each time, not from the text on show, so a caption cut at a
        // small scale comes back whole at a larger one.
        caption->setText(QFontMetrics(caption->font()).elidedText(label, Qt::ElideRight, scale.w(200)));
        count->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(28)));
        badge->setPixmap(AppIcons::pixmap(icon, AppTheme::primary(), scale.r(34)));
    });
    row->addWidget(card, 1);
    return count;
}
} // namespace

// Builds the controls first, connects them next and calls refresh() last, because refresh() writes
// to the buttons, counts, filter and grid and needs them all to exist. The user state is kept by
// address, so it has to outlive the screen.
EmployeesScreen::EmployeesScreen(const FrameHolders& frame, EmployeeProvider& employees, QWidget* parent)
    : QWidget(parent)
    , _users(&frame.user) {
    setObjectName(QStringLiteral("EmployeesScreen"));
    _employees = &employees;
    ListLook look;
    look.spacing = 20;
    look.searchWidth = 250;
    look.filterWidth = 200;
    look.listHeight = 420;
    _page = new ListPage(frame, QStringLiteral("Employees"), Lang::translate(QStringLiteral("Employees")),
                         Lang::translate(QStringLiteral("Manage your employees")), this, look);
    _add = _page->addAddButton(QStringLiteral("Add Employee"), QStringLiteral("addEmployeeButton"));
    _sync = _page->addSyncButton(QStringLiteral("syncEmployeesButton"));

    auto* stats = new QHBoxLayout;
    _total = addEmployeeStatCard(stats, QStringLiteral("totalEmployees"),
                                 Lang::translate(QStringLiteral("Total Employee")), QStringLiteral("users"));
    _active = addEmployeeStatCard(stats, QStringLiteral("activeEmployees"),
                                  Lang::translate(QStringLiteral("Active")), QStringLiteral("person"));
    _inactive =
        addEmployeeStatCard(stats, QStringLiteral("inactiveEmployees"),
                            Lang::translate(QStringLiteral("Inactive")), QStringLiteral("person_off"));
    _newJoiners =
        addEmployeeStatCard(stats, QStringLiteral("newJoiners"),
                            Lang::translate(QStringLiteral("New Joiners")), QStringLiteral("person_add"));
    // The row has no parent until now; adding it to the body hands its cards to the page.
    _page->body()->addLayout(stats);

    ListStack* stack = _page->addList(QStringLiteral("employeeArea"), QStringLiteral("employeesLoading"));
    _search = _page->addSearch(QStringLiteral("Search employees..."), QStringLiteral("employeeSearch"));
    _designation = _page->addFilter(QStringLiteral("designationFilter"));
    stack->setEmptyView(ListStack::emptyState(QStringLiteral("noEmployees"), QStringLiteral("people"),
                                              Lang::translate(QStringLiteral("No employees found"))));
    _grid = new EmployeeCardGrid;
    stack->setListView(_grid);

    DesignScale::bind(this, [stats, this](const DesignScale& scale) {
        stats->setSpacing(scale.w(24));
        _designation->setMinimumHeight(scale.h(46));
    });

    if (_employees != nullptr) {
        // The field shows the search the register kept, so the list and the field agree.
        _search->setText(_employees->searchQuery());
        connect(_employees, &EmployeeProvider::changed, this, &EmployeesScreen::refresh);
    }
    // Only passes the text on. The grid is filled in refresh() alone, so a search shows once the
    // provider reports a change.
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (_employees != nullptr) {
            _employees->setSearchQuery(text);
        }
    });
    // activated comes only from a pick by the user, so the index set in refreshDesignations() does
    // not come back here as a choice. The value is read from the item's data because the text of
    // "All" is translated.
    connect(_designation, &QComboBox::activated, this, [this](int index) {
        const QString value = _designation->itemData(index).toString();
        if (_employees != nullptr && !value.isEmpty()) {
            _employees->setSelectedDesignation(value);
        }
    });
    connect(_add, &QPushButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushNamed(AppRoutes::addEmployee);
        }
    });
    connect(_sync, &QPushButton::clicked, this,
            [this] { DetachedTask::start(syncNow(), QStringLiteral("Employees sync")); });
    connect(_grid->cardDelegate(), &EmployeeCardDelegate::menuRequested, this,
            [this](int row, const QPoint& position) { openCardMenu(row, position); });
    connect(&frame.user, &UserProvider::changed, this, &EmployeesScreen::refresh);
    refresh();
}

// Qt sends a show event each time the screen reappears; the flag limits the opening load to the
// first.
void EmployeesScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    // Set before the timer is started, so a second show before the load begins does not queue
    // another one.
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this,
                       [this] { DetachedTask::start(openRegister(), QStringLiteral("Employees load")); });
}

// The first load fills the list before the sync is waited for, and the second picks up what the
// sync changed. An error in the first load or the sync is only logged, and the second load still
// runs. The opened signal comes at the end, or at once when there is no provider.
QCoro::Task<void> EmployeesScreen::openRegister() {
    if (_employees == nullptr) {
        emit opened();
        co_return;
    }
    QPointer<EmployeesScreen> self(this);
    QPointer<EmployeeProvider> employees(_employees);
    try {
        employees->init();
        co_await employees->loadEmployees();
        // Either object may have been destroyed during the wait; from here on members may be used
        // only after this test.
        if (!self || !employees) {
            co_return;
        }
        co_await employees->syncUnsyncedEmployees();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Employees: " + AppError::messageOf(error);
    }
    if (self && employees) {
        co_await employees->loadEmployees();
    }
    if (self) {
        emit self->opened();
    }
}

// The refusal is asked before the first wait, while the screen still exists. After that only the
// provider is needed, so the reload goes ahead even when the screen has been closed, and also
// after a failed sync.
QCoro::Task<void> EmployeesScreen::syncNow() {
    if (_employees == nullptr || SyncOutcome::refusedWhileRestoring(this)) {
        co_return;
    }
    QPointer<EmployeeProvider> employees(_employees);
    try {
        co_await employees->syncUnsyncedEmployees();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Employees: " + AppError::messageOf(error);
    }
    if (employees) {
        co_await employees->loadEmployees();
    }
}

// Runs at the end of the constructor and on each change of the employees or the user, so a right
// granted or withdrawn shows on the Add button without reopening the screen.
void EmployeesScreen::refresh() {
    _add->setVisible(mayOnEmployees(_users, QStringLiteral("add")));
    if (_employees == nullptr) {
        // The arguments are loading and empty: without a provider nothing is loading and there is
        // nothing to list.
        _page->stack()->showState(false, true);
        return;
    }
    _total->setText(QString::number(_employees->totalEmployees()));
    _active->setText(QString::number(_employees->activeEmployees()));
    _inactive->setText(QString::number(_employees->inactiveEmployees()));
    _newJoiners->setText(QString::number(_employees->newJoiners()));
    refreshDesignations();
    _grid->cardModel()->setEmployees(_employees->filteredEmployees());
    _page->stack()->showState(_employees->isLoading(), _employees->filteredEmployees().isEmpty());
}

// Brings the filter in line with the provider in two steps: the options are rebuilt if they
// differ, then the chosen one is selected. The provider must not be null here; refresh() tests
// that first.
void EmployeesScreen::refreshDesignations() {
    const QStringList& designations = _employees->designations();
    QStringList values{QStringLiteral("All")};
    for (const QString& designation : designations) {
        // "All" is already at the front, so one in the provider's list is skipped: "Driver",
        // "All", "Clerk" becomes "All", "Driver", "Clerk".
        if (designation != QLatin1String("All")) {
            values.append(designation);
        }
    }
    QStringList shown;
    for (int i = 0; i < _designation->count(); ++i) {
        shown.append(_designation->itemData(i).toString());
    }
    // refresh() runs often, and clearing the box drops its selection and disturbs an open popup,
    // so equal lists are left alone. The comparison uses the stored values, not the translated
    // texts.
    if (shown != values) {
        // clear() and addItem() move the current index; the blocker keeps these passing states
        // from being signalled.
        const QSignalBlocker quiet(_designation);
        _designation->clear();
        for (const QString& value : values) {
            _designation->addItem(value == QLatin1String("All") ? Lang::translate(value) : value, value);
        }
    }
    const QString selected = _employees->selectedDesignation();
    const int position = values.indexOf(selected);
    {
        const QSignalBlocker quiet(_designation);
        // With "All", "Driver", "Clerk", a selected "Clerk" gives 2; "Guard" is not found, gives
        // -1 and falls back to index 0, "All".
        _designation->setCurrentIndex(position < 0 ? 0 : position);
    }
    if (position < 0) {
        // The chosen designation is gone (its last employee was deleted or changed): back to "All".
        QPointer<EmployeeProvider> employees(_employees);
        // Waits for the event loop because this may be running inside the provider's changed
        // signal, where setting the value at once could lead back into refresh(). Several
        // refreshes may each queue a reset; the test inside makes the later ones do nothing once
        // "All" is set.
        QTimer::singleShot(0, this, [employees] {
            if (employees && employees->selectedDesignation() != QLatin1String("All")) {
                employees->setSelectedDesignation(QStringLiteral("All"));
            }
        });
    }
}

// Answers null for a row outside the model. Otherwise the menu is shown without blocking and
// deletes itself on closing, so a caller must not keep the pointer beyond that.
QMenu* EmployeesScreen::openCardMenu(int row, const QPoint& globalPosition) {
    if (row < 0 || row >= _grid->cardModel()->rowCount()) {
        return nullptr;
    }
    // A copy, because the model may be refilled while the menu is open and the same row could then
    // hold another employee.
    const Employee employee = _grid->cardModel()->employeeAt(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("employeeCardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EmployeesScreen> self(this);
    // Each action runs once the menu has closed.
    const auto later = [self](std::function<void(EmployeesScreen*)> action) {
        return [self, action = std::move(action)] {
            QTimer::singleShot(0, self.data(), [self, action] {
                if (self) {
                    action(self.data());
                }
            });
        };
    };
    menu->addAction(Lang::translate(QStringLiteral("View")),
                    later([employee](EmployeesScreen* screen) { screen->showDetails(employee); }));
    if (mayOnEmployees(_users, QStringLiteral("edit"))) {
        menu->addAction(Lang::translate(QStringLiteral("Edit")),
                        later([employee](EmployeesScreen* screen) { screen->editEmployee(employee); }));
    }
    // Deleting goes by id, so an employee without one gets no such entry. Only the id is carried
    // along, not the whole employee.
    if (mayOnEmployees(_users, QStringLiteral("delete")) && employee.id) {
        const qint64 id = *employee.id;
        menu->addAction(Lang::translate(QStringLiteral("Delete")),
                        later([id](EmployeesScreen* screen) { screen->confirmDelete(id); }));
    }
    menu->popup(globalPosition);
    return menu;
}

// The dialog belongs to the window and open() returns at once, so it has to delete itself on
// closing.
void EmployeesScreen::showDetails(const Employee& employee) {
    auto* dialog = new EmployeeDetailsDialog(employee, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void EmployeesScreen::editEmployee(const Employee& employee) {
    // Tested again although the menu hides the entry, since the right may have changed while the
    // menu was open.
    if (!mayOnEmployees(_users, QStringLiteral("edit"))) {
        AppNotifier::error(this,
                           Lang::translate(QStringLiteral("You don't have permission to edit employees.")));
        return;
    }
    // The holder puts the updated employee in its place itself.
    auto* dialog = new EditEmployeeDialog(*_users, *_employees, employee, {}, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Only asks. The deletion starts in deleteConfirmed() once the dialog is accepted; Cancel or
// closing the dialog leaves the employee untouched.
void EmployeesScreen::confirmDelete(qint64 id) {
    if (!mayOnEmployees(_users, QStringLiteral("delete"))) {
        AppNotifier::warning(
            this, Lang::translate(QStringLiteral("You don't have permission to delete employees.")));
        return;
    }
    auto* message = new MessageDialog(
        window(), Lang::translate(QStringLiteral("Delete Employee")),
        Lang::translate(QStringLiteral("Are you sure you want to delete this employee?")), 440);
    message->setObjectName(QStringLiteral("deleteEmployeeDialog"));
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("deleteEmployeeCancel"),
                       MessageDialog::Answer::reject, false);
    message->addButton(Lang::translate(QStringLiteral("Delete")), QStringLiteral("deleteEmployeeConfirm"),
                       MessageDialog::Answer::accept, true);
    // The question belongs to the window, not to the screen, so it can still be open when the
    // screen is gone.
    QPointer<EmployeesScreen> self(this);
    connect(message, &QDialog::accepted, this, [self, id] {
        if (self) {
            DetachedTask::start(self->deleteConfirmed(id), QStringLiteral("Delete employee"));
        }
    });
    message->open();
}

// Ends in one of three ways: an exception shows its message, false shows the provider's own error
// text, and true reports success. The list is not touched here; the grid follows through refresh()
// when the provider reports the change.
QCoro::Task<void> EmployeesScreen::deleteConfirmed(qint64 id) {
    if (_employees == nullptr) {
        co_return;
    }
    QPointer<EmployeesScreen> self(this);
    QPointer<EmployeeProvider> employees(_employees);
    bool deleted = false;
    try {
        deleted = co_await employees->deleteEmployee(id);
    } catch (const std::exception& error) {
        // The exception may arrive after the wait, when the screen no longer exists to show a
        // notice on.
        if (self) {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Failed to delete employee: %1"))
                                         .arg(AppError::messageOf(error)));
        }
        co_return;
    }
    if (!self || !employees) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Employee deleted successfully")));
    } else {
        AppNotifier::error(this, employees->errorMessage().value_or(QString()));
    }
}
