/*
 * Builds the modal dialog for one employee and runs its update. The form is filled from the record
 * passed in, and a copy of that record stays behind as the measure for the clash test. The update
 * button starts a detached coroutine: local tests first, then the clash test, then a wait for the
 * provider, during which the user can still close the dialog. After the wait the code therefore
 * asks both whether the dialog still exists and whether it is visible before it reports to its
 * opener.
 */
#include "desktop_screens/dashboard_screen/employees/edit_employee_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/employees/employee_form.h"
#include "desktop_screens/dashboard_screen/employees/employee_form_parts.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/employee_provider.h"
#include "providers/user_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QString editText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// As a QPointer feeds this, a user provider that is gone arrives as null and counts as no right.
bool mayEditEmployees(const UserProvider* users) {
    return users != nullptr && users->hasPermission(QStringLiteral("employees"), QStringLiteral("edit"));
}
} // namespace

// Opening tests no right; that happens at the press of the update button. Sizes are read from the
// scale once, here.
EditEmployeeDialog::EditEmployeeDialog(UserProvider& users, EmployeeProvider& employees,
                                       const Employee& employee, std::function<void()> afterUpdate,
                                       QWidget* parent)
    : QDialog(parent)
    , _users(&users)
    , _employees(&employees)
    , _employee(employee)
    , _afterUpdate(std::move(afterUpdate)) {
    setObjectName(QStringLiteral("editEmployeeDialog"));
    setWindowTitle(editText("Edit Employee"));
    setModal(true);
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(28), scale.h(22), scale.w(28), scale.h(20));
    column->setSpacing(scale.h(12));

    // Head row.
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(editText("Edit Employee"), this);
    title->setProperty("role", "heading");
    auto* subtitle = new QLabel(editText("Update employee information"), this);
    subtitle->setProperty("role", "muted");
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeEditEmployee"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    close->setFixedSize(scale.r(34), scale.r(34));
    // The radius is half the side (17 of 34), which makes the button a circle. The side is
    // repeated as minimum and maximum so that a general button style cannot stretch it.
    close->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; padding: 0;"
                       " min-height: %3px; max-height: %3px; min-width: %3px; max-width: %3px; }")
            .arg(AppTheme::danger().name())
            .arg(scale.r(17))
            .arg(scale.r(34)));
    close->setCursor(Qt::PointingHandCursor);
    head->addLayout(titles, 1);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(FormSection::rule(this));

    // Only the form scrolls. The head and the buttons lie outside the area and stay in view, and
    // the stretch of 1 gives the form all spare height.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _form = new EmployeeForm(EmployeeForm::Mode::edit, employee);
    scroll->setWidget(_form);
    column->addWidget(scroll, 1);

    column->addWidget(FormSection::rule(this));
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(editText("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelEditEmployee"));
    _save = new BusyButton(editText("Update Employee"));
    _save->setObjectName(QStringLiteral("updateEmployee"));
    _save->setMinimumWidth(scale.w(170));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);
    resize(scale.w(1000), scale.h(860));

    // Close and Cancel stay usable during a save: they hide the dialog but do not stop the update
    // already handed over.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(updateEmployee(), QStringLiteral("Update employee")); });
}

std::optional<QDateTime> EditEmployeeDialog::parseDate(const QString& text) {
    return EmployeeForm::parseDate(EmployeeForm::Mode::edit, text);
}

// The tests run from the cheapest to the provider's, and those before _saving is set may return
// without any clean-up.
QCoro::Task<void> EditEmployeeDialog::updateEmployee() {
    if (_saving) {
        co_return;
    }
    if (!_form->requiredTyped()) {
        AppNotifier::error(this, editText("First name, last name and employee code are required"));
        co_return;
    }
    // A second test of the required fields, made by the form itself; when it fails, this method
    // adds no notice of its own.
    if (!_form->markBlankRequired()) {
        co_return;
    }
    // Asked at the press and not at the opening, so a right withdrawn in between is respected.
    if (!mayEditEmployees(_users)) {
        AppNotifier::error(this, editText("You don't have permission to edit employees."));
        co_return;
    }
    if (!_employees) {
        co_return;
    }
    // Kept in the coroutine's frame, because the dialog or the provider may be destroyed before
    // the wait ends.
    QPointer<EditEmployeeDialog> self(this);
    QPointer<EmployeeProvider> employees(_employees);
    _saving = true;
    _save->setBusy(true);
    try {
        // The stored e-mail and code go along, so values the user left alone can be told from new
        // ones and do not clash with the employee's own record.
        const QString clash = EmployeeFormParts::clashWithOthers(
            *employees, _form->emailToTest(), _form->codeToTest(), _employee.email, _employee.empCode);
        if (!clash.isEmpty()) {
            AppNotifier::error(this, clash);
        } else {
            const bool updated =
                co_await employees->updateEmployee(_form->record(QDateTime::currentDateTime()));
            // Must stay the first step after the wait: all that follows uses this.
            if (!self) {
                co_return;
            }
            if (updated) {
                AppNotifier::success(this, editText("Employee updated successfully!"));
                // If the user closed the dialog during the save, the success is still announced,
                // but the opener's action and accept() are skipped.
                if (isVisible()) {
                    // Both are reset here because the return below skips the common end of the
                    // method.
                    _saving = false;
                    _save->setBusy(false);
                    // An empty std::function throws when called, so an opener without an action is
                    // tested for. The action runs before accept(), while the dialog is still open.
                    if (_afterUpdate) {
                        _afterUpdate();
                    }
                    accept();
                    co_return;
                }
            } else {
                // The provider may be gone although the dialog is not; then, as when it has no
                // message, the general text is shown.
                const std::optional<QString> message = employees ? employees->errorMessage() : std::nullopt;
                AppNotifier::error(this, message ? *message : editText("Update failed"));
            }
        }
    } catch (const std::exception& error) {
        if (self) {
            AppNotifier::error(this,
                               Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error)));
        }
    }
    // A clash, a failed update or an exception leaves the dialog open with the typed values, and
    // this makes the button usable for another try.
    if (self) {
        _saving = false;
        _save->setBusy(false);
    }
}
