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
#include "providers/customer_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QFrame* customerFormRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::border().name()));
    return rule;
}
} // namespace

const QStringList& CustomerFormDialog::countries() {
    static const QStringList names{
        QStringLiteral("USA"),       QStringLiteral("Canada"),   QStringLiteral("Mexico"),
        QStringLiteral("UK"),        QStringLiteral("Germany"),  QStringLiteral("France"),
        QStringLiteral("Japan"),     QStringLiteral("Australia"), QStringLiteral("Pakistan"),
        QStringLiteral("India"),     QStringLiteral("China"),    QStringLiteral("Brazil")};
    return names;
}

CustomerFormDialog::CustomerFormDialog(const std::optional<Customer>& editing, CustomerProvider* customers,
                                       QWidget* parent)
    : QDialog(parent)
    , _editing(editing)
    , _customers(customers)
    , _countryBox(new QComboBox)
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
    _removeImage->setParent(_picture);
    _removeImage->setObjectName(QStringLiteral("removeCustomerImage"));
    _removeImage->setProperty("variant", "closeCircle");
    _removeImage->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    _removeImage->setCursor(Qt::PointingHandCursor);
    const int cross = scale.r(22);
    _removeImage->setFixedSize(cross, cross);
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

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(scale.w(16));
    grid->setVerticalSpacing(scale.h(4));
    _firstName = addField(grid, 0, 0, 1, QStringLiteral("First Name *"), QStringLiteral("customerFirstName"));
    _lastName = addField(grid, 0, 1, 1, QStringLiteral("Last Name"), QStringLiteral("customerLastName"));
    _email = addField(grid, 2, 0, 2, QStringLiteral("Email"), QStringLiteral("customerEmail"));
    _phone = addField(grid, 4, 0, 2, QStringLiteral("Phone"), QStringLiteral("customerPhone"));
    _address = addField(grid, 6, 0, 2, QStringLiteral("Address"), QStringLiteral("customerAddress"));
    _city = addField(grid, 8, 0, 1, QStringLiteral("City"), QStringLiteral("customerCity"));
    _state = addField(grid, 8, 1, 1, QStringLiteral("State"), QStringLiteral("customerState"));
    auto* countryLabel = new QLabel(Lang::translate(QStringLiteral("Country")), body);
    countryLabel->setProperty("role", "fieldLabel");
    grid->addWidget(countryLabel, 10, 0);
    _countryBox->setObjectName(QStringLiteral("customerCountry"));
    _countryBox->addItems(countries());
    _countryBox->setPlaceholderText(Lang::translate(QStringLiteral("Select Country")));
    grid->addWidget(_countryBox, 11, 0);
    _postalCode = addField(grid, 10, 1, 1, QStringLiteral("Postal Code"), QStringLiteral("customerPostalCode"));
    bodyColumn->addLayout(grid);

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
    _save->setDefault(true);
    buttons->addWidget(_save);
    column->addLayout(buttons);

    if (editing) {
        _firstName->setText(editing->firstName);
        _lastName->setText(editing->lastName);
        _email->setText(editing->email.value_or(QString()));
        _phone->setText(editing->phone);
        _address->setText(editing->address);
        _city->setText(editing->city);
        _state->setText(editing->state);
        _postalCode->setText(editing->postalCode);
        _country = editing->country;
        _imagePath = editing->imagePath;
        if (_imagePath && _imagePath->isEmpty()) {
            _imagePath.reset();
        }
    }
    // A country outside the list shows the hint and is kept unless one is chosen.
    _countryBox->setCurrentIndex(static_cast<int>(countries().indexOf(_country)));
    _status->setChecked(editing ? editing->status : true);
    showPicture();

    connect(_countryBox, &QComboBox::activated, this,
            [this](int index) { _country = _countryBox->itemText(index); });
    connect(_upload, &QPushButton::clicked, this, &CustomerFormDialog::pickImage);
    connect(_removeImage, &QPushButton::clicked, this, &CustomerFormDialog::removeImage);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("Customer save")); });

    setFixedWidth(scale.w(750));
    resize(scale.w(750), std::min(scale.h(820), scale.h(1024) - scale.h(80)));
}

QLineEdit* CustomerFormDialog::addField(QGridLayout* grid, int row, int column, int span, const QString& label,
                                        const QString& objectName) {
    const QString shown = Lang::translate(label);
    auto* caption = new QLabel(shown);
    caption->setProperty("role", "fieldLabel");
    grid->addWidget(caption, row, column, 1, span);
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(Lang::translate(QStringLiteral("Enter ") + label.toLower()));
    grid->addWidget(field, row + 1, column, 1, span);
    return field;
}

void CustomerFormDialog::showPicture() {
    const int box = _picture->width();
    const QPixmap picture = _imagePath ? ThumbnailCache::thumbnail(*_imagePath, box - 2) : QPixmap();
    if (!picture.isNull()) {
        _picture->setPixmap(picture);
    } else if (_imagePath) {
        // A path that cannot be opened here (the server's, or a file gone): the person icon.
        _picture->setPixmap(AppIcons::pixmap(QStringLiteral("person"), AppTheme::textMuted(), box / 2));
    } else {
        _picture->setText(QStringLiteral("+\n") + Lang::translate(QStringLiteral("Add Image")));
    }
    _removeImage->setVisible(_imagePath.has_value());
}

void CustomerFormDialog::pickImage() {
    std::optional<QString> path;
    try {
        path = ImageFilePicker::choose(window());
    } catch (const std::exception& error) {
        AppNotifier::error(this, QStringLiteral("Failed to pick image: ") + AppError::messageOf(error));
        return;
    }
    if (!path) {
        return;
    }
    // Only a JPEG or PNG picture of this computer, of at most 2 MB, is taken.
    if (!ThumbnailCache::isLocalPicture(*path)) {
        AppNotifier::error(this, QStringLiteral("Failed to pick image: ") +
                                     Lang::translate(QStringLiteral("Choose a JPEG or PNG picture of at most 2 MB")));
        return;
    }
    _imagePath = *path;
    showPicture();
    AppNotifier::success(this, Lang::translate(QStringLiteral("Image added")));
}

void CustomerFormDialog::removeImage() {
    _imagePath.reset();
    showPicture();
}

Customer CustomerFormDialog::typedCustomer() const {
    Customer customer;
    if (_editing) {
        customer.id = _editing->id;
        customer.createdOn = _editing->createdOn;
    } else {
        customer.createdOn = QDateTime::currentDateTime();
    }
    customer.firstName = _firstName->text();
    customer.lastName = _lastName->text();
    if (!_email->text().isEmpty()) {
        customer.email = _email->text();
    }
    customer.phone = _phone->text();
    customer.address = _address->text();
    customer.city = _city->text();
    customer.state = _state->text();
    customer.country = _country;
    customer.postalCode = _postalCode->text();
    customer.status = _status->isChecked();
    customer.imagePath = _imagePath;
    customer.isSynced = 0;
    return customer;
}

void CustomerFormDialog::setSaving(bool saving) {
    _saving = saving;
    _save->setBusy(saving);
}

QCoro::Task<void> CustomerFormDialog::save() {
    if (_saving) {
        co_return;
    }
    if (_firstName->text().trimmed().isEmpty()) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("First name is required")));
        co_return;
    }
    setSaving(true);
    QPointer<CustomerFormDialog> self(this);
    QPointer<CustomerProvider> customers(_customers);
    const bool editing = _editing.has_value();
    Customer customer = typedCustomer();
    std::optional<QString> failure;
    bool emailTaken = false;
    try {
        if (!customers) {
            throw AppError(QStringLiteral("the customer register is not available"));
        }
        const QString email = _email->text();
        // An edit tests the e-mail only when it was changed (its own row holds the old one).
        const bool testEmail =
            !email.isEmpty() && (!editing || email != _editing->email.value_or(QString()));
        emailTaken = testEmail && customers->emailExists(email);
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (failure || emailTaken) {
        setSaving(false);
        if (emailTaken) {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Email already registered")));
        } else {
            AppNotifier::error(this, QStringLiteral("Error: ") + *failure);
        }
        co_return;
    }
    bool stored = false;
    if (editing) {
        stored = co_await customers->updateCustomer(customer);
    } else {
        stored = co_await customers->addCustomer(customer);
    }
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (!isVisible()) {
        // Closed while saving: the register kept the customer; nothing more to show.
        co_return;
    }
    if (!stored) {
        const QString fallback = editing ? QStringLiteral("Update failed") : QStringLiteral("Add failed");
        AppNotifier::error(this, customers ? customers->errorMessage().value_or(Lang::translate(fallback))
                                           : Lang::translate(fallback));
        co_return;
    }
    AppNotifier::success(this, Lang::translate(editing ? QStringLiteral("Customer updated successfully!")
                                                       : QStringLiteral("Customer added successfully!")));
    emit saved(customer);
    accept();
}

AddCustomerDialog::AddCustomerDialog(CustomerProvider* customers, QWidget* parent)
    : CustomerFormDialog(std::nullopt, customers, parent) {}

EditCustomerDialog::EditCustomerDialog(const Customer& customer, CustomerProvider* customers, QWidget* parent)
    : CustomerFormDialog(customer, customers, parent) {}
