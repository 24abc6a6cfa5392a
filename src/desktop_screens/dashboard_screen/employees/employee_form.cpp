/*
 * Builds the employee form for adding or for editing and turns what was typed back into a record.
 * Tables of cells describe the rows; each cell becomes a control that is filed under its object
 * name, and filling, checking and reading find the controls again by that name, so the names in
 * the tables and in the lookups must agree. The date fields must exist before the rows are built,
 * as the rows only place them. Photo, status and the "about" text are held in members of their
 * own. The mode also decides which fields are lists, how dates are written and what an empty field
 * means.
 */
#include "desktop_screens/dashboard_screen/employees/employee_form.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/photo_box.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/employees/employee_form_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// One column of a row: the English label, the control's object name (none for an empty column),
// the hint shown when adding, and whether editing marks it required.
struct EmployeeForm::Cell {
    // The defaults allow short cells: {} is an empty column, and {"Gender", "gender"} is a field
    // without a hint that is not required.
    const char* label = nullptr;
    const char* name = nullptr;
    const char* hint = nullptr;
    bool required = false;
};

namespace {
// For gender and blood group, fill uses a stored text's position in its list as the index in the
// combo box, so the box must keep the list's order.
const QStringList employeeGenders{QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")};
const QStringList employeeNationalities{QStringLiteral("Pakistani"), QStringLiteral("Indian"),
                                        QStringLiteral("American"), QStringLiteral("British"),
                                        QStringLiteral("Australian")};
const QStringList employeeShifts{QStringLiteral("Morning"), QStringLiteral("Afternoon"),
                                 QStringLiteral("Evening"), QStringLiteral("Night")};
const QStringList employeeDesignations{QStringLiteral("Admin"), QStringLiteral("Manager"),
                                       QStringLiteral("Cashier"), QStringLiteral("Other")};
const QStringList employeeBloodGroups{QStringLiteral("A+"),  QStringLiteral("A-"), QStringLiteral("B+"),
                                      QStringLiteral("B-"),  QStringLiteral("O+"), QStringLiteral("O-"),
                                      QStringLiteral("AB+"), QStringLiteral("AB-")};
const QStringList employeeCountries{QStringLiteral("USA"),   QStringLiteral("Canada"),
                                    QStringLiteral("UK"),    QStringLiteral("Pakistan"),
                                    QStringLiteral("India"), QStringLiteral("Australia")};
const QStringList employeeStates{QStringLiteral("KPK"),         QStringLiteral("Punjab"),
                                 QStringLiteral("Islamabad"),   QStringLiteral("AJK"),
                                 QStringLiteral("Balochistan"), QStringLiteral("Sindh")};

QString employeeFormText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// The fixed list of a field: adding offers one for gender, nationality, shift, designation, blood
// group, country and state; editing only for gender and blood group (the others are free text).
const QStringList* employeeOptionsOf(EmployeeForm::Mode mode, const QString& name) {
    // The pointers refer to the lists above, which live as long as the program. A name without an
    // entry gives null, and control then makes a text field.
    static const QHash<QString, const QStringList*> lists{
        {QStringLiteral("gender"), &employeeGenders},
        {QStringLiteral("bloodGroup"), &employeeBloodGroups},
        {QStringLiteral("nationality"), &employeeNationalities},
        {QStringLiteral("shift"), &employeeShifts},
        {QStringLiteral("designation"), &employeeDesignations},
        {QStringLiteral("country"), &employeeCountries},
        {QStringLiteral("state"), &employeeStates}};
    // The five lists refused here become text fields when editing. This has to agree with
    // employeeEditedTexts, whose names are looked up among the text fields only.
    if (mode == EmployeeForm::Mode::edit && name != QLatin1String("gender") &&
        name != QLatin1String("bloodGroup")) {
        return nullptr;
    }
    return lists.value(name, nullptr);
}

// The edit label: translated, without its asterisks; a required field gets a red one after it.
QString employeeEditLabel(const char* text, bool required) {
    // The asterisk is part of the translation key, so it is taken off only after translating.
    // "First Name *" becomes "First Name", and the red mark then depends on the required flag
    // alone.
    QString label = employeeFormText(text);
    label.remove(QLatin1Char('*'));
    // Escaping comes before the mark is added; done afterwards, it would turn the span itself into
    // visible text.
    label = label.trimmed().toHtmlEscaped();
    if (required) {
        label += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(AppTheme::danger().name());
    }
    return label;
}

// An optional text of the added employee: nothing for an empty field, otherwise the trimmed text.
std::optional<QString> employeeTypedOrNone(const QString& text) {
    // Emptiness is tested before trimming, so an untouched field gives no value, while one holding
    // only spaces gives an empty text.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text.trimmed();
}

using EmployeeOptionalText = std::optional<QString> Employee::*;

// The optional texts edited in free text fields, with the fields' object names.
const QList<std::pair<QString, EmployeeOptionalText>>& employeeEditedTexts() {
    static const QList<std::pair<QString, EmployeeOptionalText>> fields{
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

EmployeeForm::EmployeeForm(Mode mode, const Employee& employee, QWidget* parent)
    : QWidget(parent)
    , _mode(mode)
    , _employee(employee) {
    // Adding starts with blank controls and does not show the employee passed in. Editing fills
    // the controls, which is possible only after buildEdit has made and filed them.
    if (mode == Mode::add) {
        buildAdd();
    } else {
        buildEdit();
        fill(employee);
    }
}

// Makes the control of a cell and files it, trying the dates first, then the fixed lists, then a
// plain text field. A name may appear only once in a form, since a second insert would replace the
// first control in the map. cellWidget has already sorted out cells without a name.
QWidget* EmployeeForm::control(const Cell& cell) {
    const QString name = QString::fromLatin1(cell.name);
    // The date fields are not made here, because their patterns and limits differ between the
    // modes; they are handed out as the build method left them.
    if (name == QLatin1String("dateOfBirth")) {
        return _dateOfBirth;
    }
    if (name == QLatin1String("joiningDate")) {
        return _joiningDate;
    }
    if (const QStringList* options = employeeOptionsOf(_mode, name)) {
        QComboBox* box = EmployeeFormParts::choice(name, *options);
        _choices.insert(name, box);
        return box;
    }
    QLineEdit* field =
        EmployeeFormParts::textField(name, cell.hint == nullptr ? QString() : employeeFormText(cell.hint));
    _texts.insert(name, field);
    return field;
}

QWidget* EmployeeForm::cellWidget(const Cell& cell) {
    // A null entry stands for an empty column; rowOf keeps it in the list so that it still counts.
    if (cell.name == nullptr) {
        return nullptr;
    }
    QWidget* widget = control(cell);
    // When adding, the label keeps the asterisk written in its text and no error label is made, so
    // _required stays empty in this mode.
    if (_mode == Mode::add) {
        return EmployeeFormParts::labelled(employeeFormText(cell.label), widget);
    }
    // Stays null for a field that is not required, because labelled is given an address to fill
    // only for a required one.
    QLabel* error = nullptr;
    QWidget* box = EmployeeFormParts::labelled(employeeEditLabel(cell.label, cell.required), widget,
                                               cell.required ? &error : nullptr);
    if (error != nullptr) {
        // The error label of "firstName" is called "firstNameRequired". The map key is the field's
        // own name, which markBlankRequired looks up among the text fields, so only a text field
        // can be marked required.
        error->setObjectName(widget->objectName() + QStringLiteral("Required"));
        _required.insert(widget->objectName(), error);
    }
    return box;
}

// A row of one cell stands alone; more share the width in equal columns.
QWidget* EmployeeForm::rowOf(const QList<Cell>& cells) {
    if (cells.size() == 1) {
        return cellWidget(cells.first());
    }
    QList<QWidget*> widgets;
    for (const Cell& cell : cells) {
        widgets.append(cellWidget(cell));
    }
    // The column count includes the empty cells: a blood group followed by two empty cells takes a
    // third of the width, in line with the full rows above it.
    return EmployeeFormParts::row(widgets, static_cast<int>(cells.size()));
}

QHBoxLayout* EmployeeForm::addPhotoRow() {
    // The widgets of this row are made without a parent; they get one when the row is put into a
    // layout that belongs to a widget.
    auto* photoRow = new QHBoxLayout;
    _photo = new PhotoBox(QStringLiteral("add_circle"), employeeFormText("Profile Photo"),
                          PhotoBox::Unusable::brokenIcon);
    _photo->setObjectName(QStringLiteral("profilePhoto"));
    auto* change = new QPushButton(employeeFormText("Change Image"));
    change->setObjectName(QStringLiteral("changeImage"));
    change->setCursor(Qt::PointingHandCursor);
    _removePhoto = new QPushButton(employeeFormText("Remove"));
    _removePhoto->setObjectName(QStringLiteral("removeImage"));
    _removePhoto->setProperty("variant", "danger");
    _removePhoto->setCursor(Qt::PointingHandCursor);
    // There is no photo to remove at first; setPhoto shows the button once a path is set.
    _removePhoto->hide();
    auto* photoButtons = new QVBoxLayout;
    photoButtons->addStretch();
    photoButtons->addWidget(change);
    photoButtons->addWidget(_removePhoto);
    photoButtons->addStretch();
    photoRow->addWidget(_photo);
    photoRow->addLayout(photoButtons);
    photoRow->addStretch();
    connect(change, &QPushButton::clicked, this, &EmployeeForm::pickPhoto);
    // Removing goes through setPhoto with an empty path, which clears the box and hides this
    // button in one step.
    connect(_removePhoto, &QPushButton::clicked, this, [this] { setPhoto(QString()); });
    return photoRow;
}

// The editing row has no button to remove a photo, so a photo can be replaced but not cleared
// here. editedRecord relies on this when it takes an empty path to mean no change.
QHBoxLayout* EmployeeForm::editPhotoRow() {
    const DesignScale& scale = DesignScale::instance();
    auto* photoRow = new QHBoxLayout;
    _photo =
        new PhotoBox(QStringLiteral("add_photo"), employeeFormText("Photo"), PhotoBox::Unusable::placeholder);
    _photo->setObjectName(QStringLiteral("employeePhoto"));
    _photo->setFixedSize(scale.r(90), scale.r(90));
    auto* upload = new QPushButton(employeeFormText("Upload Photo"));
    upload->setObjectName(QStringLiteral("uploadPhoto"));
    upload->setIcon(AppIcons::icon(QStringLiteral("upload"), AppTheme::primary()));
    upload->setCursor(Qt::PointingHandCursor);
    auto* uploadCaption = new QLabel(employeeFormText("JPEG, PNG up to 2MB"));
    uploadCaption->setProperty("role", "caption");
    auto* uploadColumn = new QVBoxLayout;
    uploadColumn->addStretch();
    uploadColumn->addWidget(upload);
    uploadColumn->addWidget(uploadCaption);
    uploadColumn->addStretch();
    auto* statusLabel = new QLabel(employeeFormText("Status"));
    statusLabel->setProperty("role", "fieldLabel");
    _status = new ToggleSwitch;
    _status->setOnColour(AppTheme::success());
    _status->setObjectName(QStringLiteral("statusSwitch"));
    photoRow->addWidget(_photo);
    photoRow->addSpacing(scale.w(12));
    photoRow->addLayout(uploadColumn);
    photoRow->addStretch();
    photoRow->addWidget(statusLabel);
    photoRow->addWidget(_status);
    connect(upload, &QPushButton::clicked, this, &EmployeeForm::pickPhoto);
    // When editing, a click on the picture itself opens the same picker as the button.
    connect(_photo, &PhotoBox::clicked, this, &EmployeeForm::pickPhoto);
    return photoRow;
}

void EmployeeForm::buildAdd() {
    // Handed over as a function, so the current day is not fixed at the moment the form is built.
    const auto today = [] {
        return QDate::currentDate();
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* info = nullptr;
    column->addWidget(EmployeeFormParts::sectionCard(employeeFormText("Employee Information"), &info));
    QHBoxLayout* photoRow = addPhotoRow();
    info->addLayout(photoRow);
    // Both dates are made before the rows, since control returns these members. The dash in the
    // pattern must match the one at which parseDate splits in add mode.
    _dateOfBirth =
        new DateField(QStringLiteral("DD-MM-YYYY"), QStringLiteral("dd-MM-yyyy"), QDate(1950, 1, 1), today);
    _dateOfBirth->setObjectName(QStringLiteral("dateOfBirth"));
    _joiningDate =
        new DateField(QStringLiteral("DD-MM-YYYY"), QStringLiteral("dd-MM-yyyy"), QDate(1950, 1, 1), today);
    _joiningDate->setObjectName(QStringLiteral("joiningDate"));
    // Rows are filled up to three cells with {} so that the fields stay aligned in columns.
    // addedRecord reads its fields by the names used here and in the cards below.
    const QList<QList<Cell>> infoRows{
        {{"First Name *", "firstName", "Enter first name"},
         {"Last Name *", "lastName", "Enter last name"},
         {"Email", "email", "Enter email"}},
        {{"Contact Number", "contactNumber", "Enter phone"},
         {"Emp Code *", "empCode", "Enter employee code"},
         {"Date of Birth", "dateOfBirth"}},
        {{"Gender", "gender"}, {"Nationality", "nationality"}, {"Joining Date", "joiningDate"}},
        {{"Shift", "shift"}, {"Designation", "designation"}, {}},
        {{"Blood Group", "bloodGroup"}, {}, {}}};
    for (const QList<Cell>& row : infoRows) {
        info->addWidget(rowOf(row));
    }
    // The multi-line text is placed by hand, because control makes only one-line fields, lists and
    // dates.
    _about = new QPlainTextEdit;
    _about->setObjectName(QStringLiteral("about"));
    auto* aboutCaption = new QLabel(employeeFormText("Maximum 60 Characters"));
    aboutCaption->setProperty("role", "caption");
    info->addWidget(EmployeeFormParts::labelled(employeeFormText("About"), _about));
    info->addWidget(aboutCaption);

    const QList<std::pair<const char*, QList<QList<Cell>>>> cards{
        {"Address Information",
         {{{"Address", "address", "Enter address"}, {"Country", "country"}, {"State", "state"}},
          {{"City", "city", "Enter city"}, {"Zipcode", "zipcode", "Enter zipcode"}, {}}}},
        {"Emergency Information",
         {{{"Emergency Contact 1", "emergencyContact1", "Phone number"},
           {"Relation", "emergencyRelation1", "Relation"},
           {"Name", "emergencyName1", "Full name"}},
          {{"Emergency Contact 2", "emergencyContact2", "Phone number"},
           {"Relation", "emergencyRelation2", "Relation"},
           {"Name", "emergencyName2", "Full name"}}}},
        {"Bank Information",
         {{{"Bank Name", "bankName", "Enter bank name"},
           {"Account Number", "accountNumber", "Enter account number"},
           {"IFSC", "ifsc", "Enter IFSC code"},
           {"Branch", "branch", "Enter branch name"}}}}};
    // sectionCard hands back through content the layout into which the rows of this card go.
    for (const auto& [title, rows] : cards) {
        QVBoxLayout* content = nullptr;
        column->addWidget(EmployeeFormParts::sectionCard(employeeFormText(title), &content));
        for (const QList<Cell>& row : rows) {
            content->addWidget(rowOf(row));
        }
    }

    // The locals are captured by value because the callback can run after this method has
    // returned; references to column and photoRow would then dangle. The photo and "about" sizes
    // are set only here.
    DesignScale::bind(this, [=, this](const DesignScale& scale) {
        column->setSpacing(scale.h(20));
        _photo->setFixedSize(scale.r(100), scale.r(100));
        photoRow->setSpacing(scale.w(16));
        _about->setFixedHeight(scale.h(90));
    });
}

// Sizes are read from the scale once while building, whereas buildAdd leaves them to a callback
// bound to the scale.
void EmployeeForm::buildEdit() {
    const DesignScale& scale = DesignScale::instance();
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, scale.w(8), 0);
    form->setSpacing(scale.h(14));
    form->addLayout(editPhotoRow());
    // Editing writes dates with slashes. The same pattern is used in fill, and parseDate splits at
    // the slash in this mode, so the three have to change together.
    _dateOfBirth = new DateField(QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/MM/yyyy"),
                                 QDate(1950, 1, 1), [] { return QDate::currentDate(); });
    _dateOfBirth->setObjectName(QStringLiteral("dateOfBirth"));
    _joiningDate = new DateField(QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/MM/yyyy"),
                                 QDate(1950, 1, 1), [] { return QDate(2100, 1, 1); });
    _joiningDate->setObjectName(QStringLiteral("joiningDate"));

    // The fourth value of a cell marks it required, which gives it the red asterisk and an error
    // label. E-mail is required here but not when adding. Department has a field only in this
    // form, and the lists of the other mode, such as shift and country, are text fields here.
    const QList<std::pair<const char*, QList<QList<Cell>>>> sections{
        {"Personal Information",
         {{{"First Name *", "firstName", nullptr, true},
           {"Last Name *", "lastName", nullptr, true},
           {"Employee Code *", "empCode", nullptr, true}},
          {{"Email *", "email", nullptr, true}, {"Contact Number", "contactNumber"}, {"Gender", "gender"}},
          {{"Date of Birth", "dateOfBirth"}, {"Blood Group", "bloodGroup"}, {"Nationality", "nationality"}}}},
        {"Work Information",
         {{{"Joining Date", "joiningDate"},
           {"Shift", "shift"},
           {"Department", "department"},
           {"Designation", "designation"}}}},
        {"Address",
         {{{"Address", "address"}},
          {{"Country", "country"}, {"State", "state"}, {"City", "city"}, {"Zipcode", "zipcode"}}}},
        {"Emergency Contacts",
         {{{"Contact 1 Name", "emergencyName1"},
           {"Contact 1 Number", "emergencyContact1"},
           {"Contact 1 Relation", "emergencyRelation1"}},
          {{"Contact 2 Name", "emergencyName2"},
           {"Contact 2 Number", "emergencyContact2"},
           {"Contact 2 Relation", "emergencyRelation2"}}}},
        {"Bank Information",
         {{{"Bank Name", "bankName"},
           {"Account Number", "accountNumber"},
           {"IFSC", "ifsc"},
           {"Branch", "branch"}}}}};
    for (const auto& [title, rows] : sections) {
        form->addWidget(EmployeeFormParts::barTitle(employeeFormText(title)));
        for (const QList<Cell>& row : rows) {
            form->addWidget(rowOf(row));
        }
    }

    form->addWidget(EmployeeFormParts::barTitle(employeeFormText("About")));
    _about = new QPlainTextEdit;
    _about->setObjectName(QStringLiteral("about"));
    _about->setPlaceholderText(employeeFormText("About employee..."));
    _about->setFixedHeight(scale.h(90));
    form->addWidget(_about);
    form->addStretch();
}

void EmployeeForm::fill(const Employee& employee) {
    text(QStringLiteral("firstName"))->setText(employee.firstName);
    text(QStringLiteral("lastName"))->setText(employee.lastName);
    text(QStringLiteral("empCode"))->setText(employee.empCode);
    text(QStringLiteral("email"))->setText(employee.email);
    text(QStringLiteral("contactNumber"))->setText(employee.contactNumber);
    // A missing text is shown as an empty field, the same as a stored empty one.
    for (const auto& [name, member] : employeeEditedTexts()) {
        text(name)->setText((employee.*member).value_or(QString()));
    }
    // "Female" is at position 1 of its list and so selects index 1. A missing value and a text
    // that is not in the list both give -1, which leaves the box without a selection; editedRecord
    // then keeps what is stored.
    const auto pick = [this](const char* name, const std::optional<QString>& stored) {
        QComboBox* box = choice(QString::fromLatin1(name));
        box->setCurrentIndex(
            stored ? static_cast<int>(employeeOptionsOf(_mode, box->objectName())->indexOf(*stored)) : -1);
    };
    pick("gender", employee.gender);
    pick("bloodGroup", employee.bloodGroup);
    // Only the day goes into the field. 5 March 2024 is written "05/03/2024", which parseDate
    // reads back as the same day at midnight, so the time of a stored moment does not survive an
    // edit.
    const auto dateText = [](const std::optional<QDateTime>& moment) {
        return moment ? QLocale::c().toString(moment->date(), QStringLiteral("dd/MM/yyyy")) : QString();
    };
    _dateOfBirth->setText(dateText(employee.dateOfBirth));
    _joiningDate->setText(dateText(employee.joiningDate));
    _about->setPlainText(employee.about.value_or(QString()));
    _photo->setPath(employee.profileImagePath.value_or(QString()));
    _status->setChecked(employee.status);
}

// Reads day, month and year in that order: "05-03-2024" when adding gives 5 March 2024. Fewer than
// three parts give no date, and parts after the third are ignored.
std::optional<QDateTime> EmployeeForm::parseDate(Mode mode, const QString& text) {
    const QStringList parts = text.split(mode == Mode::add ? QLatin1Char('-') : QLatin1Char('/'));
    if (text.isEmpty() || parts.size() < 3) {
        return std::nullopt;
    }
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    // toInt gives 0 for a part that is not a number and clears its flag. The flags are read only
    // after this statement, when all three have been set.
    const QDate day(parts.at(2).toInt(&yearOk), parts.at(1).toInt(&monthOk), parts.at(0).toInt(&dayOk));
    // Editing, a part that is not a whole number counts as 0 (which makes no day).
    const bool numbers = mode == Mode::edit || (dayOk && monthOk && yearOk);
    // QDate accepts any three numbers and reports the impossible ones as invalid, so 31 February
    // is turned away here and not moved into March.
    if (!numbers || !day.isValid()) {
        return std::nullopt;
    }
    return QDateTime(day, QTime(0, 0));
}

// Covers the first name, last name and code in both modes. The e-mail is not among them, though
// markBlankRequired checks it when editing.
bool EmployeeForm::requiredTyped() const {
    return EmployeeFormParts::requiredTyped(
        text(QStringLiteral("firstName")), text(QStringLiteral("lastName")), text(QStringLiteral("empCode")));
}

// Shows or hides the error label of each required field and tells whether all of them are filled.
// When adding, no field is filed as required, so the answer is always true.
bool EmployeeForm::markBlankRequired() {
    bool valid = true;
    // The loop does not stop at the first blank field, so one call marks all of them and also
    // hides the labels of fields filled since the last check.
    for (auto it = _required.cbegin(); it != _required.cend(); ++it) {
        const bool blank = text(it.key())->text().trimmed().isEmpty();
        it.value()->setText(employeeFormText("Required"));
        it.value()->setVisible(blank);
        valid = valid && !blank;
    }
    return valid;
}

// When adding, the caller gets surrounding spaces as well; when editing, it gets the same trimmed
// text that editedRecord stores.
QString EmployeeForm::emailToTest() const {
    const QString typed = text(QStringLiteral("email"))->text();
    return _mode == Mode::add ? typed : typed.trimmed();
}

QString EmployeeForm::codeToTest() const {
    const QString typed = text(QStringLiteral("empCode"))->text();
    return _mode == Mode::add ? typed : typed.trimmed();
}

void EmployeeForm::pickPhoto() {
    // The picker can answer after the form has been closed and deleted. The QPointer is null by
    // then, and the answer is dropped.
    QPointer<EmployeeForm> self(this);
    // The message is chosen now and is a string literal, so the callback can hold the bare pointer
    // for as long as it likes.
    const char* done = _mode == Mode::add ? "Profile image added" : "Image updated";
    ImageFilePicker::pickPicture(this, [self, done](const QString& path) {
        if (self) {
            self->setPhoto(path);
            AppNotifier::success(self, employeeFormText(done));
        }
    });
}

void EmployeeForm::setPhoto(const QString& path) {
    _photo->setPath(path);
    // The button exists only in the adding form, while picking a photo comes through here in both
    // modes.
    if (_removePhoto != nullptr) {
        _removePhoto->setVisible(!path.isEmpty());
    }
}

// The moment matters only for a new record, where it becomes the creation time and the default
// joining date; editing does not use it.
Employee EmployeeForm::record(const QDateTime& now) const {
    return _mode == Mode::add ? addedRecord(now) : editedRecord();
}

Employee EmployeeForm::addedRecord(const QDateTime& now) const {
    const auto typed = [this](const char* name) {
        return text(QString::fromLatin1(name))->text();
    };
    // For fields that may stay without a value. The mandatory texts use typed with a trim instead
    // and end up empty at worst.
    const auto optional = [&typed](const char* name) {
        return employeeTypedOrNone(typed(name));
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
    employee.dateOfBirth = parseDate(Mode::add, _dateOfBirth->text());
    // A typed joining date is stored at midnight, while the default carries the full time of
    // saving.
    employee.joiningDate = parseDate(Mode::add, _joiningDate->text()).value_or(now);
    // From gender to blood group, no choice is stored as an empty text, whereas country and state
    // below stay without a value. The details dialog shows the first as blank and the second as
    // "N/A".
    employee.gender = picked("gender").value_or(QString());
    employee.nationality = picked("nationality").value_or(QString());
    employee.shift = picked("shift").value_or(QString());
    employee.designation = picked("designation").value_or(QString());
    employee.bloodGroup = picked("bloodGroup").value_or(QString());
    employee.about = employeeTypedOrNone(_about->toPlainText());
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
    // Without a photo the path is left unset rather than empty.
    if (!_photo->path().isEmpty()) {
        employee.profileImagePath = _photo->path();
    }
    // The adding form has no field for the department, so a new employee gets an empty text here.
    employee.department = QString();
    employee.status = true;
    employee.createdOn = now;
    // With 0 the card shows the new employee as pending.
    employee.isSynced = 0;
    return employee;
}

// Works in two steps: the changes are laid over the stored employee, then the optional texts are
// written over the result. The order matters, since the second step has to win.
Employee EmployeeForm::editedRecord() const {
    Employee::Changes changes;
    // An empty path is not passed on as a change, so a form without a photo does not ask for the
    // stored one to be cleared.
    if (!_photo->path().isEmpty()) {
        changes.profileImagePath = _photo->path();
    }
    changes.status = _status->isChecked();
    changes.firstName = text(QStringLiteral("firstName"))->text().trimmed();
    changes.lastName = text(QStringLiteral("lastName"))->text().trimmed();
    changes.empCode = text(QStringLiteral("empCode"))->text().trimmed();
    changes.email = text(QStringLiteral("email"))->text().trimmed();
    changes.contactNumber = text(QStringLiteral("contactNumber"))->text().trimmed();
    // A choice left at "Select" keeps what is stored.
    changes.gender = EmployeeFormParts::chosen(choice(QStringLiteral("gender")));
    changes.bloodGroup = EmployeeFormParts::chosen(choice(QStringLiteral("bloodGroup")));
    // An empty or unreadable date leaves the change unset, in the same way as a list without a
    // choice.
    changes.dateOfBirth = parseDate(Mode::edit, _dateOfBirth->text());
    changes.joiningDate = parseDate(Mode::edit, _joiningDate->text());
    // An unset change means that the stored value stays, so emptying a text cannot be expressed
    // through the changes; those texts are assigned directly below.
    Employee edited = _employee.copyWith(changes);
    // An optional text the user emptied is stored empty, not kept.
    for (const auto& [name, member] : employeeEditedTexts()) {
        edited.*member = EmployeeFormParts::trimmedOrNone(text(name)->text());
    }
    edited.about = EmployeeFormParts::trimmedOrNone(_about->toPlainText());
    return edited;
}
