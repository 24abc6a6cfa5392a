/*
 * Lays out the page for a new employee and runs its save. A press on the save button starts a
 * detached coroutine that tests the user's right and the required fields, looks for a clash with
 * other employees and then waits for the provider to store the form's record. The _saving flag and
 * the busy button cover that whole stretch, and each way out on which the page stays must clear
 * both. Success leads to the employees list if the page is still visible.
 */
#include "desktop_screens/dashboard_screen/employees/add_employee_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/employees/employee_form.h"
#include "desktop_screens/dashboard_screen/employees/employee_form_parts.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "models/employee.h"
#include "providers/employee_provider.h"
#include "providers/user_provider.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString addFormText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// A user provider that is gone counts as no right.
bool mayAddEmployees(const UserProvider* users) {
    return users != nullptr && users->hasPermission(QStringLiteral("employees"), QStringLiteral("add"));
}
} // namespace

AddEmployeeScreen::AddEmployeeScreen(const FrameHolders& frame, EmployeeProvider& employees, QWidget* parent)
    : QWidget(parent)
    , _users(&frame.user)
    , _employees(&employees) {
    setObjectName(QStringLiteral("AddEmployeeScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ManagementPage(frame, QStringLiteral("Employees"), addFormText("Add Employee"),
                                    addFormText("Create new Employee"), this);
    layout->addWidget(page);
    auto* back = new QPushButton(addFormText("Back to List"));
    back->setObjectName(QStringLiteral("backToList"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppTheme::text()));
    back->setCursor(Qt::PointingHandCursor);
    page->addHeadingAction(back);

    _form = new EmployeeForm(EmployeeForm::Mode::add, Employee());
    page->body()->addWidget(_form);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(addFormText("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelAddEmployee"));
    cancel->setCursor(Qt::PointingHandCursor);
    _save = new BusyButton(addFormText("Add Employee"));
    _save->setObjectName(QStringLiteral("saveEmployee"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    page->body()->addLayout(buttons);
    page->body()->addStretch();

    // The page and cancel pointers are captured by value, because the constructor's local
    // variables end before a later call of this function.
    DesignScale::bind(this, [=, this](const DesignScale& scale) {
        page->body()->setSpacing(scale.h(20));
        _save->setMinimumWidth(scale.w(160));
        _save->setFixedHeight(scale.h(44));
        cancel->setFixedHeight(scale.h(44));
    });

    connect(back, &QPushButton::clicked, this, &AddEmployeeScreen::backToList);
    connect(cancel, &QPushButton::clicked, this, &AddEmployeeScreen::backToList);
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(addEmployee(), QStringLiteral("Add employee")); });
}

// Uses the form's add mode; the edit dialog reads its dates in another format, so the two are not
// interchangeable.
std::optional<QDateTime> AddEmployeeScreen::parseDate(const QString& text) {
    return EmployeeForm::parseDate(EmployeeForm::Mode::add, text);
}

void AddEmployeeScreen::backToList() {
    // Without a navigator above this widget the press does nothing.
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushReplacementNamed(AppRoutes::employees);
    }
}

// The tests before _saving is set can simply return, as there is nothing to undo yet. A new test
// that returns early belongs among them.
QCoro::Task<void> AddEmployeeScreen::addEmployee() {
    // A second press during a running save would otherwise add the same employee twice.
    if (_saving) {
        co_return;
    }
    if (!mayAddEmployees(_users)) {
        AppNotifier::warning(this, addFormText("You don't have permission to add employees."));
        co_return;
    }
    if (!_form->requiredTyped()) {
        AppNotifier::error(this, addFormText("First name, last name and employee code are required"));
        co_return;
    }
    if (!_employees) {
        co_return;
    }
    // The page can be destroyed during the wait. The coroutine's own guarded pointers tell, where
    // reading a member would already be invalid.
    QPointer<AddEmployeeScreen> self(this);
    QPointer<EmployeeProvider> employees(_employees);
    _saving = true;
    _save->setBusy(true);
    try {
        const QString clash =
            EmployeeFormParts::clashWithOthers(*employees, _form->emailToTest(), _form->codeToTest());
        // The clash is the message itself; an empty text means that e-mail and code are free.
        if (!clash.isEmpty()) {
            AppNotifier::error(this, clash);
        } else {
            const bool added = co_await employees->addEmployee(_form->record(QDateTime::currentDateTime()));
            // Comes before everything else after the wait, since the notices and isVisible() all
            // use this.
            if (!self) {
                co_return;
            }
            if (added) {
                AppNotifier::success(this, addFormText("Employee added successfully!"));
                // If the user went elsewhere during the save, the page does not pull them back to
                // the list; it falls through to the reset at the end.
                if (isVisible()) {
                    if (AppNavigator* navigator = AppNavigator::of(this)) {
                        // Cleared before the navigation, and the return follows directly, so no
                        // member is touched once the page has been replaced.
                        _saving = false;
                        navigator->pushReplacementNamed(AppRoutes::employees);
                        co_return;
                    }
                }
            } else if (employees) {
                AppNotifier::error(this, employees->errorMessage().value_or(QString()));
            }
        }
    } catch (const std::exception& error) {
        // The exception may arrive from the wait, after the page is gone; then there is nowhere to
        // show it.
        if (self) {
            AppNotifier::error(this,
                               Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error)));
        }
    }
    // Reached after a clash, a refusal, an exception or a success without navigation. Left out,
    // _saving would block every later attempt.
    if (self) {
        _saving = false;
        _save->setBusy(false);
    }
}
