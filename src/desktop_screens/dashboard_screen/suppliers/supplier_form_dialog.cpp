/*
 * Runs one form for both adding and editing a supplier; the optional record given to the
 * constructor decides the titles, the starting values and the provider call that saves. The
 * contact texts live in ContactFields and the status in the switch, while the picture's path is
 * kept in _imagePath and drawn by showImage(). save() checks the fields, builds a Supplier through
 * record() and awaits the provider. Success calls the saved callback and closes the dialog; a
 * failure leaves it open with its entries. _saving and the busy button change together, so one
 * save runs at a time.
 */
#include "desktop_screens/dashboard_screen/suppliers/supplier_form_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/photo_box.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/widgets/contact_fields.h"
#include "providers/supplier_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLabel* supplierLabel(const QString& shown) {
    auto* label = new QLabel(shown);
    label->setProperty("role", "fieldLabel");
    return label;
}
} // namespace

SupplierFormDialog::SupplierFormDialog(SupplierProvider& suppliers, std::optional<Supplier> editing,
                                       OnSaved onSaved, QWidget* parent)
    : QDialog(parent)
    , _editing(std::move(editing))
    , _onSaved(std::move(onSaved)) {
    setModal(true);
    _suppliers = &suppliers;
    const bool edit = isEdit();
    setWindowTitle(Lang::translate(edit ? QStringLiteral("Edit Supplier") : QStringLiteral("Add Supplier")));
    const DesignScale& scale = DesignScale::instance();
    auto* outer = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("supplierDialogTitle"));
    title->setProperty("role", "heading");
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("supplierDialogClose"));
    close->setAutoRaise(true);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::textMuted()));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(title, 1);
    header->addWidget(close);
    outer->addLayout(header);

    // Only the fields scroll; the header above and the footer below are outside this area and stay
    // in view.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, scale.w(8), 0);
    body->setSpacing(scale.h(12));

    // The picture: the box, its remove button, and the upload button with its note.
    _photo = new PhotoBox(QStringLiteral("add_photo"), Lang::translate(QStringLiteral("Add Image")),
                          PhotoBox::Unusable::brokenIcon, content);
    _photo->setObjectName(QStringLiteral("supplierPhoto"));
    _photo->setFixedSize(scale.r(96), scale.r(96));
    _photo->setCursor(Qt::ArrowCursor);
    _removePhoto = new QToolButton(_photo);
    _removePhoto->setObjectName(QStringLiteral("supplierPhotoRemove"));
    _removePhoto->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    _removePhoto->setStyleSheet(QStringLiteral("QToolButton { background: #EF4444; border-radius: %1px; }")
                                    .arg(scale.r(10)));
    _removePhoto->setFixedSize(scale.r(20), scale.r(20));
    // The button is a child of the picture box and has no layout, so it is placed by hand in the
    // top right corner. Both fixed sizes must be set first: a box 96 wide and a button 20 wide
    // give x = 96 - 20 - 2 = 74.
    _removePhoto->move(_photo->width() - _removePhoto->width() - 2, 2);
    connect(_removePhoto, &QToolButton::clicked, this, &SupplierFormDialog::removeImage);
    auto* upload = new QPushButton(Lang::translate(QStringLiteral("Upload Image")), content);
    upload->setObjectName(QStringLiteral("supplierUploadImage"));
    upload->setIcon(AppIcons::icon(QStringLiteral("upload"), AppTheme::primary()));
    connect(upload, &QPushButton::clicked, this, &SupplierFormDialog::pickImage);
    auto* note = new QLabel(Lang::translate(QStringLiteral("JPEG, PNG up to 2 MB")), content);
    note->setProperty("role", "caption");
    auto* pictureRow = new QHBoxLayout;
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addStretch();
    pictureButtons->addWidget(upload);
    pictureButtons->addWidget(note);
    pictureButtons->addStretch();
    pictureRow->addWidget(_photo);
    pictureRow->addSpacing(scale.w(16));
    pictureRow->addLayout(pictureButtons);
    pictureRow->addStretch();
    body->addLayout(pictureRow);

    _fields = new ContactFields(ContactFields::supplierOptions(edit), content);
    if (_editing) {
        _fields->fill(*_editing);
    }
    body->addWidget(_fields);

    _status = new ToggleSwitch(content);
    _status->setObjectName(QStringLiteral("supplierStatus"));
    // A new supplier starts as active.
    _status->setChecked(_editing ? _editing->status : true);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(supplierLabel(Lang::translate(QStringLiteral("Status"))));
    statusRow->addStretch();
    statusRow->addWidget(_status);
    body->addLayout(statusRow);
    body->addStretch();
    // The scroll area takes ownership of content, which was created without a parent.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("supplierCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _saveButton = new BusyButton(
        Lang::translate(edit ? QStringLiteral("Update Supplier") : QStringLiteral("Add Supplier")), this);
    _saveButton->setObjectName(QStringLiteral("supplierSave"));
    // A signal cannot await a coroutine, so the task is handed to DetachedTask under a name of its
    // own.
    connect(_saveButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("Supplier save")); });
    footer->addWidget(cancel);
    footer->addWidget(_saveButton);
    outer->addLayout(footer);
    outer->setContentsMargins(scale.w(28), scale.h(22), scale.w(28), scale.h(20));
    outer->setSpacing(scale.h(12));
    resize(scale.w(620), scale.h(860));

    _imagePath = _editing ? _editing->imagePath : std::nullopt;
    // An empty path counts as no picture. With a single form for "none", showImage() can decide by
    // has_value() alone.
    if (_imagePath && _imagePath->isEmpty()) {
        _imagePath.reset();
    }
    showImage();
}

const QString& SupplierFormDialog::country() const {
    return _fields->countryText();
}

// Has to run after each change of _imagePath, since neither the picture nor the remove button
// follows it by itself.
void SupplierFormDialog::showImage() {
    _photo->setPath(_imagePath.value_or(QString()));
    _removePhoto->setVisible(_imagePath.has_value());
}

void SupplierFormDialog::pickImage() {
    // The callback holds this guard instead of a bare pointer, because the dialog may be gone by
    // the time a file is chosen.
    QPointer<SupplierFormDialog> self(this);
    ImageFilePicker::pickPicture(this, [self](const QString& path) {
        if (!self) {
            return;
        }
        // Only the form's own path changes here; it reaches the supplier when save() calls
        // record().
        self->_imagePath = path;
        self->showImage();
        AppNotifier::success(self, Lang::translate(QStringLiteral("Image added")));
    });
}

// Forgets the path and leaves the file itself alone.
void SupplierFormDialog::removeImage() {
    _imagePath.reset();
    showImage();
}

// Starts from a default Supplier, not from a copy of the edited one, so whatever is not set here
// keeps its default. A new field of Supplier has to be carried over here or in the contact fields,
// or an edit will save it with the default.
Supplier SupplierFormDialog::record() const {
    Supplier supplier;
    _fields->writeTo(supplier);
    supplier.status = _status->isChecked();
    supplier.imagePath = _imagePath;
    // Each record built here is marked as not synced, even if the user changed nothing.
    supplier.isSynced = 0;
    if (isEdit()) {
        // Keeps the identity and creation time of the edited supplier; a new one gets the current
        // time and leaves its id at the default.
        supplier.id = _editing->id;
        supplier.createdOn = _editing->createdOn;
    } else {
        supplier.createdOn = QDateTime::currentDateTime();
    }
    return supplier;
}

QCoro::Task<void> SupplierFormDialog::save() {
    // Nothing suspends between this test and the line that sets the flag, so a second call made
    // while a save is awaited ends here.
    if (_saving) {
        co_return;
    }
    // The returned text is both the test and the message. This check comes before the busy state
    // is set, so its early return has nothing to undo.
    if (const QString missing = _fields->missingNames(); !missing.isEmpty()) {
        AppNotifier::error(this, missing);
        co_return;
    }
    QPointer<SupplierFormDialog> self(this);
    // The dialog and the provider can each disappear during the wait, so each has its own guard.
    QPointer<SupplierProvider> suppliers(_suppliers);
    _saving = true;
    _saveButton->setBusy(true);
    try {
        // Thrown so that the handler below reports it and the shared end of the function clears
        // the busy state.
        if (!suppliers) {
            throw AppError(QStringLiteral("the supplier register is not available"));
        }
        const bool edit = isEdit();
        const QString email = _fields->storedEmail();
        // An unchanged e-mail is not looked up when editing, because the supplier's own record
        // would be found as the duplicate. A blank one is not looked up at all.
        const bool testEmail =
            !email.isEmpty() && (!edit || email != _editing->email.value_or(QString()));
        if (testEmail && suppliers->emailExists(email)) {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Email already registered")));
            _saving = false;
            _saveButton->setBusy(false);
            co_return;
        }
        // Taken before the wait, so the provider and the callback get the same values even if the
        // fields change in the meantime.
        const Supplier supplier = record();
        bool saved = false;
        if (edit) {
            saved = co_await suppliers->updateSupplier(supplier);
        } else {
            saved = co_await suppliers->addSupplier(supplier);
        }
        // Must come before members are used again. edit and supplier are locals of the coroutine
        // and outlive the dialog, but the widgets do not.
        if (!self) {
            co_return;
        }
        if (saved) {
            AppNotifier::success(this, Lang::translate(edit ? QStringLiteral("Supplier updated successfully!")
                                                            : QStringLiteral("Supplier added successfully!")));
            // This path returns before the reset at the end, so it clears the busy state itself,
            // and does so before the callback and accept() run.
            _saving = false;
            _saveButton->setBusy(false);
            if (_onSaved) {
                _onSaved(supplier);
            }
            accept();
            co_return;
        }
        // A save can also fail without an exception: it returns false and leaves its reason in
        // errorMessage(). The provider is tested again because it may have gone during the wait.
        if (suppliers && suppliers->errorMessage()) {
            AppNotifier::error(this, Lang::translate(*suppliers->errorMessage()));
        }
    } catch (const std::exception& error) {
        // The exception may come out of the wait, after the dialog has been destroyed.
        if (self) {
            AppNotifier::error(this,
                               Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error)));
        }
    }
    // Failed saves end here: the form becomes idle again and the user can correct the entries and
    // retry.
    if (self) {
        _saving = false;
        _saveButton->setBusy(false);
    }
}
