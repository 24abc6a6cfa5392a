#include "desktop_screens/dashboard_screen/employees/edit_employee_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_field.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/photo_box.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/employees/employee_form_parts.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/employee_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QStringList editGenderOptions{QStringLiteral("Male"), QStringLiteral("Female"),
                                    QStringLiteral("Other")};
const QStringList editBloodGroupOptions{QStringLiteral("A+"),  QStringLiteral("A-"), QStringLiteral("B+"),
                                        QStringLiteral("B-"),  QStringLiteral("O+"), QStringLiteral("O-"),
                                        QStringLiteral("AB+"), QStringLiteral("AB-")};

QString editText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// The label after translation without its asterisks; a required field gets a red one after it.
QString editLabel(const char* text, bool required) {
    QString label = editText(text);
    label.remove(QLatin1Char('*'));
    label = label.trimmed().toHtmlEscaped();
    if (required) {
        label += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(AppTheme::danger().name());
    }
    return label;
}

QString editDateText(const std::optional<QDateTime>& moment) {
    return moment ? QLocale::c().toString(moment->date(), QStringLiteral("dd/MM/yyyy")) : QString();
}

bool mayEditEmployees(const UserProvider* users) {
    return users != nullptr && users->hasPermission(QStringLiteral("employees"), QStringLiteral("edit"));
}

using EditOptionalText = std::optional<QString> Employee::*;

// The optional texts edited in free text fields, with the fields' object names.
const QList<std::pair<QString, EditOptionalText>>& editOptionalTexts() {
    static const QList<std::pair<QString, EditOptionalText>> fields{
        {QStringLiteral("nationality"), &Employee::nationality},
        {QStringLiteral("shift"), &Employee::shift},
        {QStringLiteral("department"), &Employee::department},
        {QStringLiteral("designation"), &Employee::designation},
        {QStringLiteral("address"), &Employee::address},
        {QStringLiteral("country"), &Employee::country},
        {QStringLiteral("state"), &Employee::state},
        {QStringLiteral("city"), &Employee::city},
        {QStringLiteral("zipcode"), &Employee::zipcode},
        {QStringLiteral("emergencyName1"), &Employee::emergencyName1},
        {QStringLiteral("emergencyContact1"), &Employee::emergencyContact1},
        {QStringLiteral("emergencyRelation1"), &Employee::emergencyRelation1},
        {QStringLiteral("emergencyName2"), &Employee::emergencyName2},
        {QStringLiteral("emergencyContact2"), &Employee::emergencyContact2},
        {QStringLiteral("emergencyRelation2"), &Employee::emergencyRelation2},
        {QStringLiteral("bankName"), &Employee::bankName},
        {QStringLiteral("accountNumber"), &Employee::accountNumber},
        {QStringLiteral("ifsc"), &Employee::ifsc},
        {QStringLiteral("branch"), &Employee::branch}};
    return fields;
}
} // namespace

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

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, scale.w(8), 0);
    form->setSpacing(scale.h(14));

    // Photo and status.
    auto* photoRow = new QHBoxLayout;
    _photo = new PhotoBox(QStringLiteral("add_photo"), editText("Photo"), PhotoBox::Unusable::placeholder);
    _photo->setObjectName(QStringLiteral("employeePhoto"));
    _photo->setFixedSize(scale.r(90), scale.r(90));
    _photo->setPath(employee.profileImagePath.value_or(QString()));
    auto* upload = new QPushButton(editText("Upload Photo"));
    upload->setObjectName(QStringLiteral("uploadPhoto"));
    upload->setIcon(AppIcons::icon(QStringLiteral("upload"), AppTheme::primary()));
    upload->setCursor(Qt::PointingHandCursor);
    auto* uploadCaption = new QLabel(editText("JPEG, PNG up to 2MB"));
    uploadCaption->setProperty("role", "caption");
    auto* uploadColumn = new QVBoxLayout;
    uploadColumn->addStretch();
    uploadColumn->addWidget(upload);
    uploadColumn->addWidget(uploadCaption);
    uploadColumn->addStretch();
    auto* statusLabel = new QLabel(editText("Status"));
    statusLabel->setProperty("role", "fieldLabel");
    _status = new ToggleSwitch;
    _status->setOnColour(AppTheme::success());
    _status->setObjectName(QStringLiteral("statusSwitch"));
    _status->setChecked(employee.status);
    photoRow->addWidget(_photo);
    photoRow->addSpacing(scale.w(12));
    photoRow->addLayout(uploadColumn);
    photoRow->addStretch();
    photoRow->addWidget(statusLabel);
    photoRow->addWidget(_status);
    form->addLayout(photoRow);

    const auto text = [this](const QString& objectName, const std::optional<QString>& value) {
        QLineEdit* edit = EmployeeFormParts::textField(objectName);
        edit->setText(value.value_or(QString()));
        _fields.insert(objectName, edit);
        return edit;
    };
    const auto cell = [this](const char* label, QLineEdit* edit, bool required = false) {
        QLabel* error = nullptr;
        QWidget* box =
            EmployeeFormParts::labelled(editLabel(label, required), edit, required ? &error : nullptr);
        if (error != nullptr) {
            error->setObjectName(edit->objectName() + QStringLiteral("Required"));
            _required.insert(edit->objectName(), error);
        }
        return box;
    };
    const auto plain = [](const char* label, QWidget* control) {
        return EmployeeFormParts::labelled(editLabel(label, false), control);
    };
    const auto choice = [](const QString& objectName, const QStringList& options,
                           const std::optional<QString>& stored) {
        QComboBox* box = EmployeeFormParts::choice(objectName, options);
        box->setCurrentIndex(stored ? static_cast<int>(options.indexOf(*stored)) : -1);
        return box;
    };

    form->addWidget(EmployeeFormParts::barTitle(editText("Personal Information")));
    _gender = choice(QStringLiteral("gender"), editGenderOptions, employee.gender);
    _bloodGroup = choice(QStringLiteral("bloodGroup"), editBloodGroupOptions, employee.bloodGroup);
    _dateOfBirth = new DateField(QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/MM/yyyy"),
                                 QDate(1950, 1, 1), [] { return QDate::currentDate(); });
    _dateOfBirth->setObjectName(QStringLiteral("dateOfBirth"));
    _dateOfBirth->setText(editDateText(employee.dateOfBirth));
    _joiningDate = new DateField(QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/MM/yyyy"),
                                 QDate(1950, 1, 1), [] { return QDate(2100, 1, 1); });
    _joiningDate->setObjectName(QStringLiteral("joiningDate"));
    _joiningDate->setText(editDateText(employee.joiningDate));
    form->addWidget(EmployeeFormParts::row(
        {cell("First Name *", text(QStringLiteral("firstName"), employee.firstName), true),
         cell("Last Name *", text(QStringLiteral("lastName"), employee.lastName), true),
         cell("Employee Code *", text(QStringLiteral("empCode"), employee.empCode), true)},
        3));
    form->addWidget(EmployeeFormParts::row(
        {cell("Email *", text(QStringLiteral("email"), employee.email), true),
         cell("Contact Number", text(QStringLiteral("contactNumber"), employee.contactNumber)),
         plain("Gender", _gender)},
        3));
    form->addWidget(EmployeeFormParts::row(
        {plain("Date of Birth", _dateOfBirth), plain("Blood Group", _bloodGroup),
         cell("Nationality", text(QStringLiteral("nationality"), employee.nationality))},
        3));

    form->addWidget(EmployeeFormParts::barTitle(editText("Work Information")));
    form->addWidget(EmployeeFormParts::row(
        {plain("Joining Date", _joiningDate), cell("Shift", text(QStringLiteral("shift"), employee.shift)),
         cell("Department", text(QStringLiteral("department"), employee.department)),
         cell("Designation", text(QStringLiteral("designation"), employee.designation))},
        4));

    form->addWidget(EmployeeFormParts::barTitle(editText("Address")));
    form->addWidget(cell("Address", text(QStringLiteral("address"), employee.address)));
    form->addWidget(
        EmployeeFormParts::row({cell("Country", text(QStringLiteral("country"), employee.country)),
                                cell("State", text(QStringLiteral("state"), employee.state)),
                                cell("City", text(QStringLiteral("city"), employee.city)),
                                cell("Zipcode", text(QStringLiteral("zipcode"), employee.zipcode))},
                               4));

    form->addWidget(EmployeeFormParts::barTitle(editText("Emergency Contacts")));
    form->addWidget(EmployeeFormParts::row(
        {cell("Contact 1 Name", text(QStringLiteral("emergencyName1"), employee.emergencyName1)),
         cell("Contact 1 Number", text(QStringLiteral("emergencyContact1"), employee.emergencyContact1)),
         cell("Contact 1 Relation", text(QStringLiteral("emergencyRelation1"), employee.emergencyRelation1))},
        3));
    form->addWidget(EmployeeFormParts::row(
        {cell("Contact 2 Name", text(QStringLiteral("emergencyName2"), employee.emergencyName2)),
         cell("Contact 2 Number", text(QStringLiteral("emergencyContact2"), employee.emergencyContact2)),
         cell("Contact 2 Relation", text(QStringLiteral("emergencyRelation2"), employee.emergencyRelation2))},
        3));

    form->addWidget(EmployeeFormParts::barTitle(editText("Bank Information")));
    form->addWidget(EmployeeFormParts::row(
        {cell("Bank Name", text(QStringLiteral("bankName"), employee.bankName)),
         cell("Account Number", text(QStringLiteral("accountNumber"), employee.accountNumber)),
         cell("IFSC", text(QStringLiteral("ifsc"), employee.ifsc)),
         cell("Branch", text(QStringLiteral("branch"), employee.branch))},
        4));

    form->addWidget(EmployeeFormParts::barTitle(editText("About")));
    _about = new QPlainTextEdit;
    _about->setObjectName(QStringLiteral("about"));
    _about->setPlaceholderText(editText("About employee..."));
    _about->setPlainText(employee.about.value_or(QString()));
    _about->setFixedHeight(scale.h(90));
    form->addWidget(_about);
    form->addStretch();
    scroll->setWidget(content);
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

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(upload, &QPushButton::clicked, this, &EditEmployeeDialog::pickPhoto);
    connect(_photo, &PhotoBox::clicked, this, &EditEmployeeDialog::pickPhoto);
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(updateEmployee(), QStringLiteral("Update employee")); });
}

std::optional<QDateTime> EditEmployeeDialog::parseDate(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 3) {
        return std::nullopt;
    }
    // A part that is not a whole number counts as 0 (which makes no day).
    const QDate day(parts.at(2).toInt(), parts.at(1).toInt(), parts.at(0).toInt());
    if (!day.isValid()) {
        return std::nullopt;
    }
    return QDateTime(day, QTime(0, 0));
}

void EditEmployeeDialog::pickPhoto() {
    QPointer<EditEmployeeDialog> self(this);
    ImageFilePicker::pickPicture(this, [self](const QString& path) {
        if (self) {
            self->_photo->setPath(path);
            AppNotifier::success(self, editText("Image updated"));
        }
    });
}

Employee EditEmployeeDialog::editedEmployee() const {
    Employee::Changes changes;
    if (!_photo->path().isEmpty()) {
        changes.profileImagePath = _photo->path();
    }
    changes.status = _status->isChecked();
    changes.firstName = field(QStringLiteral("firstName"))->text().trimmed();
    changes.lastName = field(QStringLiteral("lastName"))->text().trimmed();
    changes.empCode = field(QStringLiteral("empCode"))->text().trimmed();
    changes.email = field(QStringLiteral("email"))->text().trimmed();
    changes.contactNumber = field(QStringLiteral("contactNumber"))->text().trimmed();
    // A choice left at "Select" keeps what is stored.
    changes.gender = EmployeeFormParts::chosen(_gender);
    changes.bloodGroup = EmployeeFormParts::chosen(_bloodGroup);
    changes.dateOfBirth = parseDate(_dateOfBirth->text());
    changes.joiningDate = parseDate(_joiningDate->text());
    Employee edited = _employee.copyWith(changes);
    // An optional text the user emptied is stored empty, not kept.
    for (const auto& [name, member] : editOptionalTexts()) {
        edited.*member = EmployeeFormParts::trimmedOrNone(field(name)->text());
    }
    edited.about = EmployeeFormParts::trimmedOrNone(_about->toPlainText());
    return edited;
}

QCoro::Task<void> EditEmployeeDialog::updateEmployee() {
    if (_saving) {
        co_return;
    }
    if (!EmployeeFormParts::requiredTyped(field(QStringLiteral("firstName")), field(QStringLiteral("lastName")),
                                          field(QStringLiteral("empCode")))) {
        AppNotifier::error(this, editText("First name, last name and employee code are required"));
        co_return;
    }
    bool valid = true;
    for (auto it = _required.cbegin(); it != _required.cend(); ++it) {
        const bool blank = field(it.key())->text().trimmed().isEmpty();
        it.value()->setText(editText("Required"));
        it.value()->setVisible(blank);
        valid = valid && !blank;
    }
    if (!valid) {
        co_return;
    }
    if (!mayEditEmployees(_users)) {
        AppNotifier::error(this, editText("You don't have permission to edit employees."));
        co_return;
    }
    if (!_employees) {
        co_return;
    }
    QPointer<EditEmployeeDialog> self(this);
    QPointer<EmployeeProvider> employees(_employees);
    _saving = true;
    _save->setBusy(true);
    try {
        const QString clash = EmployeeFormParts::clashWithOthers(
            *employees, field(QStringLiteral("email"))->text().trimmed(),
            field(QStringLiteral("empCode"))->text().trimmed(), _employee.email, _employee.empCode);
        if (!clash.isEmpty()) {
            AppNotifier::error(this, clash);
        } else {
            const bool updated = co_await employees->updateEmployee(editedEmployee());
            if (!self) {
                co_return;
            }
            if (updated) {
                AppNotifier::success(this, editText("Employee updated successfully!"));
                if (isVisible()) {
                    _saving = false;
                    _save->setBusy(false);
                    if (_afterUpdate) {
                        _afterUpdate();
                    }
                    accept();
                    co_return;
                }
            } else {
                const std::optional<QString> message = employees ? employees->errorMessage() : std::nullopt;
                AppNotifier::error(this, message ? *message : editText("Update failed"));
            }
        }
    } catch (const std::exception& error) {
        if (self) {
            AppNotifier::error(this, QStringLiteral("Error: ") + AppError::messageOf(error));
        }
    }
    if (self) {
        _saving = false;
        _save->setBusy(false);
    }
}
