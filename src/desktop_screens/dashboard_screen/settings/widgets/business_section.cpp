/*
 * Builds the card for the shop's identity and passes what is entered there to the settings holder.
 * Each typed change travels as an edit with a single value set, and an imported logo goes the same
 * way, while save() gathers the whole card into one edit before the holder stores it. A restore
 * can replace the holder's edit copy underneath the card. The number of restores taken when the
 * card was made therefore goes with each change and is tested before a save, so that values of the
 * old shop do not overwrite the restored ones.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/business_section.h"

#include "core/documents/logo_importer.h"
#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/image_file_picker.h"
#include "desktop_screens/dashboard_screen/settings/widgets/logo_box.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/widgets/form_section.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_provider.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Edit = SettingsProvider::BusinessEdit;

// Fills a field from the edit copy (an unset value gives an empty field) and copies every change
// back, telling the holder's listeners only when asked. filledAt: the card's restoresTaken.
void bindBusinessField(QLineEdit* field, SettingsProvider* settings, const std::optional<QString>& value,
                       std::optional<QString> Edit::*member, bool notify, int filledAt) {
    // The text is set before the signal is connected, so filling the field does not send an edit
    // back to the holder.
    field->setText(value.value_or(QString()));
    // The member pointer picks the one value to set, and the others stay unset: with &Edit::phone,
    // typing gives an edit that holds just the phone. The field is also the connection's context,
    // so the connection ends with it.
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [settings, member, notify, filledAt](const QString& text) {
                         Edit edit;
                         edit.*member = text;
                         settings->updateBusiness(edit, notify, filledAt);
                     });
}
} // namespace

BusinessSection::BusinessSection(SettingsProvider& settings, std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent)
    , _settings(&settings)
    , _onSaved(std::move(onSaved))
    , _restoresTaken(settings.restoresTaken()) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("businessSection"),
                                                    "Business Information", QStringLiteral("store"));

    // field() returns the widget to lay out and puts the line edit inside it into the member
    // passed by address.
    QWidget* name =
        SettingsControls::field("Company Name *", QStringLiteral("companyNameField"), &_companyName);
    QWidget* tagline = SettingsControls::field("Business Tagline", QStringLiteral("taglineField"), &_tagline);
    QWidget* phone = SettingsControls::field("Phone Number *", QStringLiteral("phoneField"), &_phone);
    QWidget* whatsapp =
        SettingsControls::field("WhatsApp Number", QStringLiteral("whatsappField"), &_whatsapp);
    QWidget* email = SettingsControls::field("Email Address", QStringLiteral("emailField"), &_email);
    QWidget* website = SettingsControls::field("Website", QStringLiteral("websiteField"), &_website);
    QWidget* address =
        SettingsControls::lines("Business Address *", QStringLiteral("addressField"), &_address);
    QWidget* ntn = SettingsControls::field("NTN / Tax ID", QStringLiteral("ntnField"), &_ntn);

    _logo = new LogoBox;
    auto* top = new QHBoxLayout;
    auto* nameColumn = new QVBoxLayout;
    nameColumn->addWidget(name);
    nameColumn->addWidget(tagline);
    nameColumn->addStretch();
    top->addWidget(_logo, 0, Qt::AlignTop);
    top->addLayout(nameColumn, 1);
    content->addLayout(top);
    content->addWidget(FormSection::row({phone, whatsapp}, 2));
    content->addWidget(FormSection::row({email, website}, 2));
    content->addWidget(address);
    content->addWidget(ntn);

    _upload = new QPushButton(SettingsControls::text("Upload Logo"));
    _upload->setObjectName(QStringLiteral("uploadLogoButton"));
    _upload->setIcon(AppIcons::icon(QStringLiteral("upload"), AppTheme::primary()));
    _upload->setCursor(Qt::PointingHandCursor);
    _save = SettingsControls::saveButton(QStringLiteral("saveBusinessButton"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_upload);
    buttons->addStretch();
    buttons->addWidget(_save);
    content->addLayout(buttons);
    DesignScale::bind(this, [top, nameColumn](const DesignScale& scale) {
        top->setSpacing(scale.w(20));
        nameColumn->setSpacing(scale.h(14));
    });

    // Filled once from the edit copy; later changes of the copy do not refill them.
    const Settings& draft = settings.editCopy();
    // The flag after the member is true for the name and the phone, and so is the address's below:
    // these are the three values that save() insists on.
    bindBusinessField(_companyName, &settings, draft.companyName, &Edit::companyName, true, _restoresTaken);
    bindBusinessField(_tagline, &settings, draft.tagline, &Edit::tagline, false, _restoresTaken);
    bindBusinessField(_phone, &settings, draft.phone, &Edit::phone, true, _restoresTaken);
    bindBusinessField(_whatsapp, &settings, draft.whatsapp, &Edit::whatsapp, false, _restoresTaken);
    bindBusinessField(_email, &settings, draft.email, &Edit::email, false, _restoresTaken);
    bindBusinessField(_website, &settings, draft.website, &Edit::website, false, _restoresTaken);
    bindBusinessField(_ntn, &settings, draft.ntn, &Edit::ntn, false, _restoresTaken);
    // Bound by hand because this is a QPlainTextEdit, whose textChanged carries no text, so the
    // lambda reads it from the field. Here too the filling comes before the connection.
    _address->setPlainText(draft.address.value_or(QString()));
    connect(_address, &QPlainTextEdit::textChanged, this, [this] {
        if (_settings) {
            Edit edit;
            edit.address = _address->toPlainText();
            _settings->updateBusiness(edit, true, _restoresTaken);
        }
    });

    connect(_upload, &QPushButton::clicked, this,
            [this] { DetachedTask::start(uploadLogo(), QStringLiteral("Upload logo")); });
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(save(), QStringLiteral("Business settings save")); });
    connect(&settings, &SettingsProvider::changed, this, &BusinessSection::refresh);
    refresh();
}

// Runs on each change the holder announces, including those caused by typing in this card. It
// touches the two buttons and the logo but not the fields, so the cursor and half-typed text stay
// as they are.
void BusinessSection::refresh() {
    if (!_settings) {
        return;
    }
    SettingsControls::followSaving(_save, *_settings);
    _upload->setEnabled(!_processingLogo);
    showLogo();
}

// A logo picked on this card comes before the edit copy's until a save clears the pick. _settings
// is used without a test, so call this through refresh(), which has made it.
void BusinessSection::showLogo() {
    _logo->setProcessing(_processingLogo);
    _logo->showLogo(_pickedLogoPath ? _pickedLogoPath : _settings->editCopy().logoPath);
}

QCoro::Task<void> BusinessSection::uploadLogo() {
    QPointer<BusinessSection> self(this);
    if (_processingLogo || !_settings) {
        co_return;
    }
    std::optional<QString> picked;
    // An exception from the picker is logged and then counts as a cancelled dialog, since picked
    // stays empty.
    try {
        picked = ImageFilePicker::chooseLogo(this);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Image error: " + AppError::messageOf(error);
    }
    if (!self) {
        co_return;
    }
    if (!picked) {
        emit logoPicked();
        co_return;
    }
    // Set before the import suspends, so that a second click meanwhile is turned away at the top.
    // Each path on which the card survives must reach the reset below, or the upload button stays
    // disabled.
    _processingLogo = true;
    refresh();
    const LogoImporter::Outcome logo = co_await LogoImporter::importPicked(*picked);
    if (!self) {
        co_return;
    }
    // A logo picked on a card filled before a restore gives way to the restored shop's, as its other
    // fields do.
    Edit picture;
    picture.logoPath = logo.path;
    // The pick is shown only if the holder took it. The branch below tests the path again, so that
    // a good picture turned down by the holder does not raise an import error.
    if (logo.path && _settings && _settings->updateBusiness(picture, false, _restoresTaken)) {
        _pickedLogoPath = logo.path;
    } else if (!logo.path) {
        // The logo stays as it was.
        AppNotifier::error(this, Lang::translate(logo.refusal));
    }
    _processingLogo = false;
    refresh();
    emit logoPicked();
}

QCoro::Task<void> BusinessSection::save() {
    QPointer<BusinessSection> self(this);
    SettingsProvider* settings = _settings;
    // Comes before the check of the fields: on a card made before a restore their content no
    // longer counts.
    if (!settings || SettingsControls::refusedAfterRestore(this, *settings, _restoresTaken)) {
        co_return;
    }
    // Trimming serves this test only. A phone of three spaces counts as empty, while " 0300 "
    // passes and goes into the edit with its spaces.
    if (_companyName->text().trimmed().isEmpty() || _phone->text().trimmed().isEmpty() ||
        _address->toPlainText().trimmed().isEmpty()) {
        AppNotifier::warning(this, SettingsControls::text("Company name, phone & address are required"));
        co_return;
    }
    Edit edit;
    edit.companyName = _companyName->text();
    edit.tagline = _tagline->text();
    edit.phone = _phone->text();
    edit.whatsapp = _whatsapp->text();
    edit.email = _email->text();
    edit.website = _website->text();
    edit.address = _address->toPlainText();
    edit.ntn = _ntn->text();
    // Without a new pick the copy's present logo is sent along, so that saving the texts keeps it.
    edit.logoPath = _pickedLogoPath ? _pickedLogoPath : settings->editCopy().logoPath;
    // No restore count is passed: it was tested above, and nothing has been awaited since.
    settings->updateBusiness(edit, true);
    const bool saved = co_await settings->saveBusiness();
    if (!self) {
        co_return;
    }
    if (!saved) {
        // Refused because a restore runs: the holder's text says so; any other failure as ever.
        const std::optional<QString> error = settings->errorMessage();
        AppNotifier::error(this, SyncProvider::refusalWhileRestoring() && error
                                     ? *error
                                     : SettingsControls::text("Save failed. Please try again."));
        co_return;
    }
    // The pick went into the edit copy before the save, so the card can go by the copy again.
    _pickedLogoPath.reset();
    refresh();
    AppNotifier::success(this, SettingsControls::text("Business settings saved"));
    // Last on purpose: the callback may lead to the page replacing this card, so nothing of the
    // card should be touched after it.
    if (_onSaved) {
        _onSaved();
    }
}
