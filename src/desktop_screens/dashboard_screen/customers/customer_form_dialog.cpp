/*
 * Builds the customer form and runs its save. The inputs hold what is typed, while the picture is
 * held as a path that picking, removing and the edited customer change and showPicture() draws. A
 * click on save starts a coroutine that checks the input, gathers it into a new Customer, waits
 * for the register to store it, then emits saved() and closes. The saving flag stops a second save
 * from starting meanwhile, and a refused save leaves the form open with its contents.
 */
#include "desktop_screens/dashboard_screen/customers/customer_form_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/dialog_title_row.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/thumbnail_cache.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/widgets/contact_fields.h"
#include "providers/customer_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A plain line frame is drawn in the widget's text colour, which is why the style sets "color" and
// not a border.
QFrame* customerFormRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::border().name()));
    return rule;
}
} // namespace

// The upload, save and cancel buttons are made without a parent and get one from the layouts they
// are added to. The edited customer is copied into _editing, so the dialog does not depend on the
// caller's object staying alive.
CustomerFormDialog::CustomerFormDialog(const std::optional<Customer>& editing, CustomerProvider* customers,
                                       QWidget* parent)
    : QDialog(parent)
    , _editing(editing)
    , _customers(customers)
    , _status(new ToggleSwitch)
    , _save(new BusyButton(
          Lang::translate(editing ? QStringLiteral("Update Customer") : QStringLiteral("Add Customer"))))
    , _cancel(new QPushButton(Lang::translate(QStringLiteral("Cancel"))))
    , _close(new QPushButton)
    , _upload(new QPushButton(Lang::translate(QStringLiteral("Upload Image"))))
    , _removeImage(new QPushButton)
    , _picture(new QLabel) {
    const DesignScale& scale = DesignScale::instance();
    const QString title =
        Lang::translate(editing ? QStringLiteral("Edit Customer") : QStringLiteral("Add Customer"));
    setObjectName(editing ? QStringLiteral("editCustomerDialog") : QStringLiteral("addCustomerDialog"));
    setWindowTitle(title);
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(12));
    column->addLayout(DialogTitleRow::make(title, _close, this));
    column->addWidget(customerFormRule(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(scale.h(12));

    // The picture: a framed box with a remove cross at its corner, and the upload button beside it.
    auto* pictureRow = new QHBoxLayout;
    const int box = scale.r(100);
    _picture->setObjectName(QStringLiteral("customerPicture"));
    _picture->setFixedSize(box, box);
    _picture->setAlignment(Qt::AlignCenter);
    _picture->setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;border-radius:8px;color:%2}")
                                .arg(AppTheme::borderStrong().name(), AppTheme::textMuted().name()));
    // The cross is a child of the picture label and in no layout, so it lies on top of the picture
    // and has to be placed by hand.
    _removeImage->setParent(_picture);
    _removeImage->setObjectName(QStringLiteral("removeCustomerImage"));
    _removeImage->setProperty("variant", "closeCircle");
    _removeImage->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    _removeImage->setCursor(Qt::PointingHandCursor);
    const int cross = scale.r(22);
    _removeImage->setFixedSize(cross, cross);
    // With a box of 100 and a cross of 22 the x is 76, which leaves 2 pixels free at the right
    // edge, as at the top.
    _removeImage->move(box - cross - 2, 2);
    pictureRow->addWidget(_picture);
    auto* uploadColumn = new QVBoxLayout;
    _upload->setObjectName(QStringLiteral("uploadCustomerImage"));
    _upload->setIcon(AppIcons::icon(QStringLiteral("cloud_upload"), AppTheme::primary()));
    _upload->setCursor(Qt::PointingHandCursor);
    uploadColumn->addStretch();
    uploadColumn->addWidget(_upload, 0, Qt::AlignLeft);
    auto* hint = new QLabel(Lang::translate(QStringLiteral("JPEG, PNG up to 2 MB")), body);
    hint->setProperty("role", "muted");
    uploadColumn->addWidget(hint);
    uploadColumn->addStretch();
    pictureRow->addLayout(uploadColumn);
    pictureRow->addStretch();
    bodyColumn->addLayout(pictureRow);

    _fields = new ContactFields(ContactFields::customerOptions(), body);
    bodyColumn->addWidget(_fields);

    auto* statusRow = new QHBoxLayout;
    auto* statusLabel = new QLabel(Lang::translate(QStringLiteral("Status")), body);
    statusLabel->setProperty("role", "fieldLabel");
    statusRow->addWidget(statusLabel);
    statusRow->addStretch();
    _status->setObjectName(QStringLiteral("customerStatus"));
    statusRow->addWidget(_status);
    bodyColumn->addLayout(statusRow);
    bodyColumn->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    column->addWidget(customerFormRule(this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel->setObjectName(QStringLiteral("cancelCustomer"));
    _cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(_cancel);
    _save->setObjectName(QStringLiteral("saveCustomer"));
    // Pressing Enter in a text field of the dialog triggers this button.
    _save->setDefault(true);
    buttons->addWidget(_save);
    column->addLayout(buttons);

    if (editing) {
        _fields->fill(*editing);
        _imagePath = editing->imagePath;
        // A value in _imagePath means there is a picture to show and to remove, so an empty stored
        // path is turned into no value.
        if (_imagePath && _imagePath->isEmpty()) {
            _imagePath.reset();
        }
    }
    _status->setChecked(editing ? editing->status : true);
    // Has to come after the path is set and the label has its fixed size, since it reads both.
    showPicture();

    connect(_upload, &QPushButton::clicked, this, &CustomerFormDialog::pickImage);
    connect(_removeImage, &QPushButton::clicked, this, &CustomerFormDialog::removeImage);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // save() is a coroutine and a click handler cannot await it, so the task is handed to
    // DetachedTask.
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("Customer save")); });

    setFixedWidth(scale.w(750));
    // The width is fixed above, so this only sets the opening height, which the user can still
    // change.
    resize(scale.w(750), std::min(scale.h(820), scale.h(1024) - scale.h(80)));
}

// This and the getters below pass on to _fields, which the constructor body creates, so they can
// be used once construction has finished.
QLineEdit* CustomerFormDialog::firstNameField() const {
    return _fields->firstName();
}

QLineEdit* CustomerFormDialog::lastNameField() const {
    return _fields->lastName();
}

QLineEdit* CustomerFormDialog::emailField() const {
    return _fields->email();
}

QLineEdit* CustomerFormDialog::phoneField() const {
    return _fields->phone();
}

QLineEdit* CustomerFormDialog::addressField() const {
    return _fields->address();
}

QLineEdit* CustomerFormDialog::cityField() const {
    return _fields->city();
}

QLineEdit* CustomerFormDialog::stateField() const {
    return _fields->state();
}

QLineEdit* CustomerFormDialog::postalCodeField() const {
    return _fields->postalCode();
}

QComboBox* CustomerFormDialog::countryBox() const {
    return _fields->country();
}

const QString& CustomerFormDialog::countryText() const {
    return _fields->countryText();
}

// Draws one of three states from _imagePath: the thumbnail, the person icon for a path that gives
// no thumbnail, or the "Add Image" text when there is no path. Call it after each change of the
// path.
void CustomerFormDialog::showPicture() {
    const int box = _picture->width();
    // Two pixels less than the box leave room for the 1 pixel border on each side: 98 in a box of
    // 100.
    const QPixmap picture = _imagePath ? ThumbnailCache::thumbnail(*_imagePath, box - 2) : QPixmap();
    if (!picture.isNull()) {
        _picture->setPixmap(picture);
    } else if (_imagePath) {
        // A path that cannot be opened here (the server's, or a file gone): the person icon.
        _picture->setPixmap(AppIcons::pixmap(QStringLiteral("person"), AppTheme::textMuted(), box / 2));
    } else {
        // Setting a text also clears the pixmap shown before, so a removed picture disappears.
        _picture->setText(QStringLiteral("+\n") + Lang::translate(QStringLiteral("Add Image")));
    }
    // The cross depends on the path, not on the thumbnail, so a picture that cannot be opened here
    // can still be removed.
    _removeImage->setVisible(_imagePath.has_value());
}

// The path is replaced only after the chosen file has passed the checks; a failure, a cancelled
// choice or a refused file leaves the earlier picture in place.
void CustomerFormDialog::pickImage() {
    std::optional<QString> path;
    try {
        path = ImageFilePicker::choose(window());
    } catch (const std::exception& error) {
        AppNotifier::error(
            this,
            Lang::translate(QStringLiteral("Failed to pick image: %1")).arg(AppError::messageOf(error)));
        return;
    }
    // No path means nothing was chosen, which is not an error and gets no message.
    if (!path) {
        return;
    }
    // Only a JPEG or PNG picture of this computer, of at most 2 MB, is taken.
    if (!ThumbnailCache::isLocalPicture(*path)) {
        AppNotifier::error(
            this, Lang::translate(QStringLiteral("Failed to pick image: %1"))
                      .arg(Lang::translate(QStringLiteral("Choose a JPEG or PNG picture of at most 2 MB"))));
        return;
    }
    _imagePath = *path;
    showPicture();
    AppNotifier::success(this, Lang::translate(QStringLiteral("Image added")));
}

// Forgets the path in this form only; the stored customer keeps its picture until the form is
// saved.
void CustomerFormDialog::removeImage() {
    _imagePath.reset();
    showPicture();
}

// Starts from a new Customer, so an edit has to carry over the id and creation time itself;
// without the id the result would not refer to the edited customer. A new customer is stamped with
// the current time.
Customer CustomerFormDialog::typedCustomer() const {
    Customer customer;
    if (_editing) {
        customer.id = _editing->id;
        customer.createdOn = _editing->createdOn;
    } else {
        customer.createdOn = QDateTime::currentDateTime();
    }
    _fields->writeTo(customer);
    customer.status = _status->isChecked();
    customer.imagePath = _imagePath;
    // Set on an edit too, whatever the edited customer held, because its values may now differ
    // from those last synced.
    customer.isSynced = 0;
    return customer;
}

// The flag guards save() and the busy state shows it on the button; changing both here keeps them
// in step.
void CustomerFormDialog::setSaving(bool saving) {
    _saving = saving;
    _save->setBusy(saving);
}

// Checks first, then stores, then reports. Up to the co_await it runs in one go, so the form
// cannot change between the checks and the reading of its values. Each early return after
// setSaving(true) must release the form again, unless the dialog is gone.
QCoro::Task<void> CustomerFormDialog::save() {
    // Drops a second request while the first is still waiting for the register.
    if (_saving) {
        co_return;
    }
    // The returned text is itself the message to show; empty means nothing required is missing. It
    // is tested before the form is locked, so there is nothing to release.
    if (const QString missing = _fields->missingNames(); !missing.isEmpty()) {
        AppNotifier::error(this, missing);
        co_return;
    }
    setSaving(true);
    // The dialog and the register may both be destroyed while the save waits. These pointers turn
    // null then, and the other values needed afterwards are locals of the coroutine, not members.
    QPointer<CustomerFormDialog> self(this);
    QPointer<CustomerProvider> customers(_customers);
    const bool editing = _editing.has_value();
    Customer customer = typedCustomer();
    std::optional<QString> failure;
    bool emailTaken = false;
    try {
        // Thrown inside the try so that an absent register is reported the same way as a failed
        // e-mail lookup.
        if (!customers) {
            throw AppError(QStringLiteral("the customer register is not available"));
        }
        const QString email = _fields->storedEmail();
        // An edit tests the e-mail only when it was changed (its own row holds the old one).
        const bool testEmail =
            !email.isEmpty() && (!editing || email != _editing->email.value_or(QString()));
        // The register is asked only when testEmail holds, so an empty or unchanged e-mail is
        // never reported as taken.
        emailTaken = testEmail && customers->emailExists(email);
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (failure || emailTaken) {
        setSaving(false);
        // The two cases exclude each other: a lookup that throws leaves emailTaken false, so
        // failure has a value whenever the other branch reads it.
        if (emailTaken) {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Email already registered")));
        } else {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Error: %1")).arg(*failure));
        }
        co_return;
    }
    bool stored = false;
    if (editing) {
        stored = co_await customers->updateCustomer(customer);
    } else {
        stored = co_await customers->addCustomer(customer);
    }
    // Must come before any use of a member, because the dialog may have been deleted during the
    // wait.
    if (!self) {
        co_return;
    }
    // Released before the visibility test, so a dialog that was closed but not deleted is not left
    // locked.
    setSaving(false);
    if (!isVisible()) {
        // Closed while saving: the register kept the customer; nothing more to show.
        co_return;
    }
    if (!stored) {
        const QString fallback = editing ? QStringLiteral("Update failed") : QStringLiteral("Add failed");
        // The register's own message is preferred; the general one serves when it has none or the
        // register is gone. The dialog stays open, so what was typed can be corrected and saved
        // again.
        AppNotifier::error(this, customers ? customers->errorMessage().value_or(Lang::translate(fallback))
                                           : Lang::translate(fallback));
        co_return;
    }
    AppNotifier::success(this, Lang::translate(editing ? QStringLiteral("Customer updated successfully!")
                                                       : QStringLiteral("Customer added successfully!")));
    // Emitted before accept(), so directly connected listeners receive the customer before the
    // dialog closes.
    emit saved(customer);
    accept();
}

// Passing no customer is what selects the adding titles, the active status and a fresh creation
// time.
AddCustomerDialog::AddCustomerDialog(CustomerProvider* customers, QWidget* parent)
    : CustomerFormDialog(std::nullopt, customers, parent) {}

// Passing the customer selects editing: the form is filled from it and save() calls
// updateCustomer().
EditCustomerDialog::EditCustomerDialog(const Customer& customer, CustomerProvider* customers, QWidget* parent)
    : CustomerFormDialog(customer, customers, parent) {}
