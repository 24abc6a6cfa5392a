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
#include "core/widgets/date_field.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/photo_box.h"
#include "desktop_screens/dashboard_screen/employees/employee_form_parts.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "models/employee.h"
#include "providers/employee_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QStringList genderOptions{QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")};
const QStringList nationalityOptions{QStringLiteral("Pakistani"), QStringLiteral("Indian"),
                                     QStringLiteral("American"), QStringLiteral("British"),
                                     QStringLiteral("Australian")};
const QStringList shiftOptions{QStringLiteral("Morning"), QStringLiteral("Afternoon"),
                               QStringLiteral("Evening"), QStringLiteral("Night")};
const QStringList designationOptions{QStringLiteral("Admin"), QStringLiteral("Manager"),
                                     QStringLiteral("Cashier"), QStringLiteral("Other")};
const QStringList bloodGroupOptions{QStringLiteral("A+"),  QStringLiteral("A-"), QStringLiteral("B+"),
                                    QStringLiteral("B-"),  QStringLiteral("O+"), QStringLiteral("O-"),
                                    QStringLiteral("AB+"), QStringLiteral("AB-")};
const QStringList countryOptions{QStringLiteral("USA"),   QStringLiteral("Canada"),
                                 QStringLiteral("UK"),    QStringLiteral("Pakistan"),
                                 QStringLiteral("India"), QStringLiteral("Australia")};
const QStringList stateOptions{QStringLiteral("KPK"),         QStringLiteral("Punjab"),
                               QStringLiteral("Islamabad"),   QStringLiteral("AJK"),
                               QStringLiteral("Balochistan"), QStringLiteral("Sindh")};

QString addFormText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// An optional text of the form: nothing for an empty field, otherwise the trimmed text.
std::optional<QString> addFormOptional(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text.trimmed();
}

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

    const auto addText = [this](const QString& objectName, const char* hint) {
        QLineEdit* field =
            EmployeeFormParts::textField(objectName, hint == nullptr ? QString() : addFormText(hint));
        _texts.insert(objectName, field);
        return field;
    };
    const auto addChoice = [this](const QString& objectName, const QStringList& options) {
        QComboBox* box = EmployeeFormParts::choice(objectName, options);
        _choices.insert(objectName, box);
        return box;
    };
    const auto cell = [](const char* label, QWidget* control) {
        return EmployeeFormParts::labelled(addFormText(label), control);
    };
    const auto today = [] {
        return QDate::currentDate();
    };

    // Employee Information.
    QVBoxLayout* info = nullptr;
    page->body()->addWidget(EmployeeFormParts::sectionCard(addFormText("Employee Information"), &info));
    auto* photoRow = new QHBoxLayout;
    _photo = new PhotoBox(QStringLiteral("add_circle"), addFormText("Profile Photo"),
                          PhotoBox::Unusable::brokenIcon);
    _photo->setObjectName(QStringLiteral("profilePhoto"));
    auto* change = new QPushButton(addFormText("Change Image"));
    change->setObjectName(QStringLiteral("changeImage"));
    change->setCursor(Qt::PointingHandCursor);
    _removePhoto = new QPushButton(addFormText("Remove"));
    _removePhoto->setObjectName(QStringLiteral("removeImage"));
    _removePhoto->setProperty("variant", "danger");
    _removePhoto->setCursor(Qt::PointingHandCursor);
    _removePhoto->hide();
    auto* photoButtons = new QVBoxLayout;
    photoButtons->addStretch();
    photoButtons->addWidget(change);
    photoButtons->addWidget(_removePhoto);
    photoButtons->addStretch();
    photoRow->addWidget(_photo);
    photoRow->addLayout(photoButtons);
    photoRow->addStretch();
    info->addLayout(photoRow);

    _dateOfBirth =
        new DateField(QStringLiteral("DD-MM-YYYY"), QStringLiteral("dd-MM-yyyy"), QDate(1950, 1, 1), today);
    _dateOfBirth->setObjectName(QStringLiteral("dateOfBirth"));
    _joiningDate =
        new DateField(QStringLiteral("DD-MM-YYYY"), QStringLiteral("dd-MM-yyyy"), QDate(1950, 1, 1), today);
    _joiningDate->setObjectName(QStringLiteral("joiningDate"));
    info->addWidget(EmployeeFormParts::row(
        {cell("First Name *", addText(QStringLiteral("firstName"), "Enter first name")),
         cell("Last Name *", addText(QStringLiteral("lastName"), "Enter last name")),
         cell("Email", addText(QStringLiteral("email"), "Enter email"))},
        3));
    info->addWidget(EmployeeFormParts::row(
        {cell("Contact Number", addText(QStringLiteral("contactNumber"), "Enter phone")),
         cell("Emp Code *", addText(QStringLiteral("empCode"), "Enter employee code")),
         cell("Date of Birth", _dateOfBirth)},
        3));
    info->addWidget(EmployeeFormParts::row(
        {cell("Gender", addChoice(QStringLiteral("gender"), genderOptions)),
         cell("Nationality", addChoice(QStringLiteral("nationality"), nationalityOptions)),
         cell("Joining Date", _joiningDate)},
        3));
    info->addWidget(EmployeeFormParts::row(
        {cell("Shift", addChoice(QStringLiteral("shift"), shiftOptions)),
         cell("Designation", addChoice(QStringLiteral("designation"), designationOptions)), nullptr},
        3));
    info->addWidget(EmployeeFormParts::row(
        {cell("Blood Group", addChoice(QStringLiteral("bloodGroup"), bloodGroupOptions)), nullptr, nullptr},
        3));
    _about = new QPlainTextEdit;
    _about->setObjectName(QStringLiteral("about"));
    auto* aboutCaption = new QLabel(addFormText("Maximum 60 Characters"));
    aboutCaption->setProperty("role", "caption");
    info->addWidget(cell("About", _about));
    info->addWidget(aboutCaption);

    // Address Information.
    QVBoxLayout* address = nullptr;
    page->body()->addWidget(EmployeeFormParts::sectionCard(addFormText("Address Information"), &address));
    address->addWidget(
        EmployeeFormParts::row({cell("Address", addText(QStringLiteral("address"), "Enter address")),
                                cell("Country", addChoice(QStringLiteral("country"), countryOptions)),
                                cell("State", addChoice(QStringLiteral("state"), stateOptions))},
                               3));
    address->addWidget(EmployeeFormParts::row(
        {cell("City", addText(QStringLiteral("city"), "Enter city")),
         cell("Zipcode", addText(QStringLiteral("zipcode"), "Enter zipcode")), nullptr},
        3));

    // Emergency Information.
    QVBoxLayout* emergency = nullptr;
    page->body()->addWidget(EmployeeFormParts::sectionCard(addFormText("Emergency Information"), &emergency));
    for (const QString& n : {QStringLiteral("1"), QStringLiteral("2")}) {
        emergency->addWidget(EmployeeFormParts::row(
            {EmployeeFormParts::labelled(Lang::translate(QStringLiteral("Emergency Contact ") + n),
                                         addText(QStringLiteral("emergencyContact") + n, "Phone number")),
             cell("Relation", addText(QStringLiteral("emergencyRelation") + n, "Relation")),
             cell("Name", addText(QStringLiteral("emergencyName") + n, "Full name"))},
            3));
    }

    // Bank Information.
    QVBoxLayout* bank = nullptr;
    page->body()->addWidget(EmployeeFormParts::sectionCard(addFormText("Bank Information"), &bank));
    bank->addWidget(EmployeeFormParts::row(
        {cell("Bank Name", addText(QStringLiteral("bankName"), "Enter bank name")),
         cell("Account Number", addText(QStringLiteral("accountNumber"), "Enter account number")),
         cell("IFSC", addText(QStringLiteral("ifsc"), "Enter IFSC code")),
         cell("Branch", addText(QStringLiteral("branch"), "Enter branch name"))},
        4));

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

    DesignScale::bind(this, [=, this](const DesignScale& scale) {
        page->body()->setSpacing(scale.h(20));
        _photo->setFixedSize(scale.r(100), scale.r(100));
        photoRow->setSpacing(scale.w(16));
        _about->setFixedHeight(scale.h(90));
        _save->setMinimumWidth(scale.w(160));
        _save->setFixedHeight(scale.h(44));
        cancel->setFixedHeight(scale.h(44));
    });

    connect(back, &QPushButton::clicked, this, &AddEmployeeScreen::backToList);
    connect(cancel, &QPushButton::clicked, this, &AddEmployeeScreen::backToList);
    connect(change, &QPushButton::clicked, this, &AddEmployeeScreen::pickPhoto);
    connect(_removePhoto, &QPushButton::clicked, this, [this] { setPhoto(QString()); });
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(addEmployee(), QStringLiteral("Add employee")); });
}

std::optional<QDateTime> AddEmployeeScreen::parseDate(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 3) {
        return std::nullopt;
    }
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    const QDate day(parts.at(2).toInt(&yearOk), parts.at(1).toInt(&monthOk), parts.at(0).toInt(&dayOk));
    if (!dayOk || !monthOk || !yearOk || !day.isValid()) {
        return std::nullopt;
    }
    return QDateTime(day, QTime(0, 0));
}

void AddEmployeeScreen::backToList() {
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushReplacementNamed(AppRoutes::employees);
    }
}

void AddEmployeeScreen::pickPhoto() {
    QPointer<AddEmployeeScreen> self(this);
    ImageFilePicker::pickPicture(this, [self](const QString& path) {
        if (self) {
            self->setPhoto(path);
            AppNotifier::success(self, addFormText("Profile image added"));
        }
    });
}

void AddEmployeeScreen::setPhoto(const QString& path) {
    _photo->setPath(path);
    _removePhoto->setVisible(!path.isEmpty());
}

Employee AddEmployeeScreen::buildEmployee(const QDateTime& now) const {
    const auto typed = [this](const char* name) {
        return text(QString::fromLatin1(name))->text();
    };
    const auto optional = [&typed](const char* name) {
        return addFormOptional(typed(name));
    };
    const auto picked = [this](const char* name) {
        return EmployeeFormParts::chosen(choice(QString::fromLatin1(name)));
    };
    Employee employee;
    employee.firstName = typed("firstName").trimmed();
    employee.lastName = typed("lastName").trimmed();
    employee.email = typed("email").trimmed();
    employee.contactNumber = typed("contactNumber").trimmed();
    employee.empCode = typed("empCode").trimmed();
    // A date of birth left empty stays unknown; a joining date left empty is the day of saving.
    employee.dateOfBirth = parseDate(_dateOfBirth->text());
    employee.joiningDate = parseDate(_joiningDate->text()).value_or(now);
    employee.gender = picked("gender").value_or(QString());
    employee.nationality = picked("nationality").value_or(QString());
    employee.shift = picked("shift").value_or(QString());
    employee.designation = picked("designation").value_or(QString());
    employee.bloodGroup = picked("bloodGroup").value_or(QString());
    employee.about = addFormOptional(_about->toPlainText());
    employee.address = optional("address");
    employee.country = picked("country");
    employee.state = picked("state");
    employee.city = optional("city");
    employee.zipcode = optional("zipcode");
    employee.emergencyContact1 = optional("emergencyContact1");
    employee.emergencyRelation1 = optional("emergencyRelation1");
    employee.emergencyName1 = optional("emergencyName1");
    employee.emergencyContact2 = optional("emergencyContact2");
    employee.emergencyRelation2 = optional("emergencyRelation2");
    employee.emergencyName2 = optional("emergencyName2");
    employee.bankName = optional("bankName");
    employee.accountNumber = optional("accountNumber");
    employee.ifsc = optional("ifsc");
    employee.branch = optional("branch");
    if (!_photo->path().isEmpty()) {
        employee.profileImagePath = _photo->path();
    }
    employee.department = QString();
    employee.status = true;
    employee.createdOn = now;
    employee.isSynced = 0;
    return employee;
}

QCoro::Task<void> AddEmployeeScreen::addEmployee() {
    if (_saving) {
        co_return;
    }
    if (!mayAddEmployees(_users)) {
        AppNotifier::warning(this, addFormText("You don't have permission to add employees."));
        co_return;
    }
    if (!EmployeeFormParts::requiredTyped(text(QStringLiteral("firstName")), text(QStringLiteral("lastName")),
                                          text(QStringLiteral("empCode")))) {
        AppNotifier::error(this, addFormText("First name, last name and employee code are required"));
        co_return;
    }
    if (!_employees) {
        co_return;
    }
    QPointer<AddEmployeeScreen> self(this);
    QPointer<EmployeeProvider> employees(_employees);
    _saving = true;
    _save->setBusy(true);
    try {
        const QString clash = EmployeeFormParts::clashWithOthers(*employees, text(QStringLiteral("email"))->text(),
                                                                 text(QStringLiteral("empCode"))->text());
        if (!clash.isEmpty()) {
            AppNotifier::error(this, clash);
        } else {
            const bool added = co_await employees->addEmployee(buildEmployee(QDateTime::currentDateTime()));
            if (!self) {
                co_return;
            }
            if (added) {
                AppNotifier::success(this, addFormText("Employee added successfully!"));
                if (isVisible()) {
                    if (AppNavigator* navigator = AppNavigator::of(this)) {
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
        if (self) {
            AppNotifier::error(this, QStringLiteral("Error: ") + AppError::messageOf(error));
        }
    }
    if (self) {
        _saving = false;
        _save->setBusy(false);
    }
}
