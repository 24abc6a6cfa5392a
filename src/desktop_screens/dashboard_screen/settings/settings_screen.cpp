#include "desktop_screens/dashboard_screen/settings/settings_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/app_version.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/status_chip.h"
#include "desktop_screens/dashboard_screen/settings/widgets/backup_restore_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/business_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/finance_module_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/language_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/password_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/receipt_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/security_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/settings/widgets/software_update_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/tax_section.h"
#include "desktop_screens/dashboard_screen/widgets/access_denied_view.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "providers/locale_provider.h"
#include "providers/settings_provider.h"
#include "providers/update_provider.h"
#include "providers/user_provider.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {
const QString settingsRightsModule = QStringLiteral("settings");
const QStringList wizardKeys{QStringLiteral("business"), QStringLiteral("receipt"), QStringLiteral("tax"),
                             QStringLiteral("security")};

const char* tileLabelOf(const QString& key) {
    if (key == QLatin1String("business")) {
        return "Business Information";
    }
    if (key == QLatin1String("receipt")) {
        return "Receipt & Printing";
    }
    if (key == QLatin1String("tax")) {
        return "Tax & Currency";
    }
    return "Security & PIN";
}

// Takes a widget off the page at once (so nothing finds it any more) and deletes it later: it may be
// the one whose click or save is still being handled.
void discardSettingsWidget(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// The orange note of the wizard on the options that stay locked until their data is saved; its text
// is set by SettingsScreen::refreshState.
QWidget* dependencyNote() {
    auto* note = new QFrame;
    note->setObjectName(QStringLiteral("dependencyNote"));
    note->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(note);
    auto* icon = new QLabel(note);
    auto* text = new QLabel(note);
    text->setObjectName(QStringLiteral("dependencyNoteText"));
    text->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    DesignScale::bind(note, [=](const DesignScale& scale) {
        row->setContentsMargins(scale.w(16), scale.h(14), scale.w(16), scale.h(14));
        row->setSpacing(scale.w(12));
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("info"), AppTheme::warning(), scale.r(22)));
        note->setStyleSheet(
            QStringLiteral("#dependencyNote { background: #FFF7ED; border: 1px solid #FDBA74; "
                           "border-radius: %1px; } #dependencyNote QLabel { color: #9A3412; }")
                .arg(scale.r(12)));
    });
    return note;
}

const char* lockedOptionLine(SettingsProvider::LockedOption option) {
    switch (option) {
    case SettingsProvider::LockedOption::printer:
        return "• Printer → Select printer type first";
    case SettingsProvider::LockedOption::logo:
        return "• Logo → Upload in Business Settings";
    case SettingsProvider::LockedOption::phoneAndAddress:
        return "• Phone & Address → Add in Business Settings";
    case SettingsProvider::LockedOption::taxBreakdown:
        return "• Tax Breakdown → Configure Tax Settings (currency, tax %, enable tax)";
    }
    return "";
}

// The note's text: a line for each option the saved settings still lock; empty when none is.
QString dependencyNoteText(const QList<SettingsProvider::LockedOption>& locked) {
    if (locked.isEmpty()) {
        return QString();
    }
    QStringList lines{SettingsControls::text("Some options are disabled because required data is missing."),
                      QString()};
    for (SettingsProvider::LockedOption option : locked) {
        lines << SettingsControls::text(lockedOptionLine(option));
    }
    lines << QString() << SettingsControls::text("These options will automatically unlock once configured.");
    return lines.join(QLatin1Char('\n'));
}

const char* requiredFieldName(SettingsProvider::RequiredField field) {
    switch (field) {
    case SettingsProvider::RequiredField::companyName:
        return "Company Name";
    case SettingsProvider::RequiredField::phone:
        return "Phone";
    case SettingsProvider::RequiredField::address:
        return "Address";
    case SettingsProvider::RequiredField::printerType:
        return "Printer Type";
    case SettingsProvider::RequiredField::posPin:
        return "POS PIN";
    }
    return "";
}

// The footer's hint while the setup cannot be completed: the required fields still missing, by name
// ("Fill Company Name, Phone & Address to finish."), and the POS PIN when it is not set.
QString missingFieldsHint(const QList<SettingsProvider::RequiredField>& missing) {
    QStringList names;
    bool pinMissing = false;
    for (SettingsProvider::RequiredField field : missing) {
        if (field == SettingsProvider::RequiredField::posPin) {
            pinMissing = true;
        } else {
            names << SettingsControls::text(requiredFieldName(field));
        }
    }
    QString list = names.value(0);
    for (qsizetype index = 1; index < names.size(); ++index) {
        list += SettingsControls::text(index + 1 == names.size() ? " & " : ", ") + names.at(index);
    }
    if (names.isEmpty()) {
        return SettingsControls::text("Set a POS PIN to finish.");
    }
    return (pinMissing ? SettingsControls::text("Fill %1 and set a POS PIN to finish.")
                       : SettingsControls::text("Fill %1 to finish."))
        .arg(list);
}

// A column of cards with a large gap after each.
QVBoxLayout* cardColumn(QVBoxLayout* body) {
    auto* column = new QVBoxLayout;
    DesignScale::bind(body->parentWidget(),
                      [column](const DesignScale& scale) { column->setSpacing(scale.h(28)); });
    body->addSpacing(DesignScale::instance().h(16));
    body->addLayout(column);
    body->addStretch();
    return column;
}
} // namespace

SettingsScreen::SettingsScreen(const FrameHolders& frame, LocaleProvider& locale, SyncProvider& sync,
                               QWidget* parent)
    : QWidget(parent)
    , _frame(frame) {
    setObjectName(QStringLiteral("SettingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _settings = &frame.settings;
    _users = &frame.user;
    _locale = &locale;
    _syncManager = &frame.syncManager;
    _sync = &sync;
    connect(_settings, &SettingsProvider::changed, this, &SettingsScreen::follow);
    connect(_settings, &SettingsProvider::replacedByRestore, this, &SettingsScreen::takeRestoredShop);
    connect(_settings, &SettingsProvider::editGaveWayToRestore, this, &SettingsScreen::tellTypedGaveWay);
    connect(_users, &UserProvider::changed, this, &SettingsScreen::follow);
    // Every text again in the new language; after the chip's click has been handled.
    connect(_locale, &LocaleProvider::changed, this, &SettingsScreen::scheduleRebuild);
    // A face's cards below the first are made one at a turn of the event loop: a whole face takes
    // longer than the window may wait, and they are below what the page shows at first.
    _laterPartsTimer = new QTimer(this);
    _laterPartsTimer->setSingleShot(true);
    connect(_laterPartsTimer, &QTimer::timeout, this, &SettingsScreen::makeNextPart);
    rebuild();
}

void SettingsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    _opened = true;
    // After the first frame: a timer runs once the events waiting now (the paint among them) are
    // handled, where a queued call would run before the paint, in the same turn of the event loop.
    auto* afterFirstFrame = new QTimer(this);
    afterFirstFrame->setSingleShot(true);
    connect(afterFirstFrame, &QTimer::timeout, this, [this, afterFirstFrame] {
        afterFirstFrame->deleteLater();
        DetachedTask::start(openSettings(), QStringLiteral("Settings load"));
    });
    afterFirstFrame->start(0);
}

QCoro::Task<void> SettingsScreen::openSettings() {
    QPointer<SettingsScreen> self(this);
    SettingsProvider* settings = _settings;
    if (settings != nullptr) {
        try {
            settings->init();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Settings store not opened: " + AppError::messageOf(error);
        }
        // Any edit made before the page opened gives way to the stored row (while a restore runs, to
        // the copy held).
        settings->forgetEdits();
        co_await settings->loadSettings(false);
        if (!self) {
            co_return;
        }
    }
    _loaded = true;
    if (wantedFace() != _face) {
        rebuild();
    } else {
        refreshState();
    }
    _openedOnceMade = true;
    announceWhenMade();
}

void SettingsScreen::makeNextPart() {
    if (_laterParts.isEmpty()) {
        return;
    }
    const std::function<void()> part = _laterParts.takeFirst();
    part();
    if (!_laterParts.isEmpty()) {
        refreshState();
        _laterPartsTimer->start(0);
        return;
    }
    showWhatWasHeldBack();
    refreshState();
    announceWhenMade();
}

void SettingsScreen::showWhatWasHeldBack() {
    if (_heldBack.isEmpty()) {
        return;
    }
    discardSettingsWidget(_loadingView);
    for (const QPointer<QWidget>& part : std::as_const(_heldBack)) {
        if (part) {
            part->show();
        }
    }
    _heldBack.clear();
}

void SettingsScreen::announceWhenMade() {
    if (_openedOnceMade && _laterParts.isEmpty()) {
        _openedOnceMade = false;
        emit opened();
    }
}

SettingsScreen::Face SettingsScreen::wantedFace() const {
    if (_users == nullptr || !_users->hasPermission(settingsRightsModule, QStringLiteral("edit"))) {
        return Face::denied;
    }
    // Settings first read while a restore runs and not found wait for its end: the shop is not new.
    if (!_loaded || _settings->isLoading() || _settings->waitsForRestore()) {
        return Face::loading;
    }
    return _settings->isSetupComplete() ? Face::full : Face::wizard;
}

void SettingsScreen::follow() {
    if (wantedFace() != _face) {
        scheduleRebuild();
        return;
    }
    refreshState();
}

void SettingsScreen::takeRestoredShop(bool typedGaveWay) {
    // Every card is made again from the restored shop, none of the wizard's folded as saved.
    _savedSections.clear();
    scheduleRebuild();
    if (typedGaveWay) {
        tellTypedGaveWay();
    }
}

void SettingsScreen::tellTypedGaveWay() {
    // One toast however many keys gave way: the same text is not shown again within seconds.
    AppNotifier::warning(this, SettingsControls::text(typedGaveWayText));
}

void SettingsScreen::scheduleRebuild() {
    if (_rebuildPending) {
        return;
    }
    _rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        _rebuildPending = false;
        rebuild();
    });
}

void SettingsScreen::rebuild() {
    const Face before = _face;
    _face = wantedFace();
    _restoresTaken = _settings != nullptr ? _settings->restoresTaken() : 0;
    // The parts still to make belong to the page made before.
    _laterParts.clear();
    _laterPartsTimer->stop();
    _heldBack.clear();
    _slots.clear();
    _footerHint = nullptr;
    _footerButton = nullptr;
    _dependencyNote = nullptr;
    _updateSection = nullptr;
    // The loading face is shown on the page of the face it leads to (only a user with the right sees
    // it): once the settings are in, its content alone is replaced, in the page already shown (the
    // wizard's, once all its cards are made).
    const bool samePage =
        _page != nullptr && before == Face::loading && (_face == Face::wizard || _face == Face::full);
    if (samePage) {
        if (_face != Face::wizard) {
            discardSettingsWidget(_loadingView);
        }
    } else {
        discardSettingsWidget(_page);
        _loadingView = nullptr;
        _restoreNote = nullptr;
        _syncState = nullptr;
        const bool withHeading = _face != Face::denied;
        _page = new ManagementPage(
            _frame, QStringLiteral("Settings"), withHeading ? SettingsControls::text("Settings") : QString(),
            withHeading ? SettingsControls::text("Manage your store branding") : QString(), this);
        layout()->addWidget(_page);
        // Shown with the screen at once, not at the layout's next turn.
        _page->show();
        if (withHeading) {
            _syncState = new StatusChip(QStringLiteral("settingsSyncState"));
            DesignScale::bind(_syncState, [chip = _syncState.data()](const DesignScale& scale) {
                chip->setSizes(scale.h(36), scale.r(18), scale.font(13), scale.w(12));
            });
            _page->addHeadingAction(_syncState);
        }
    }
    switch (_face) {
    case Face::denied:
        buildDenied();
        break;
    case Face::loading:
        buildLoading();
        break;
    case Face::wizard:
        buildWizard();
        break;
    case Face::full:
        buildFull();
        break;
    }
    if (_laterParts.isEmpty()) {
        showWhatWasHeldBack();
    } else {
        _laterPartsTimer->start(0);
    }
    refreshState();
    announceWhenMade();
}

void SettingsScreen::buildDenied() {
    auto* denied = new AccessDeniedView(SettingsControls::text(
        "You don't have permission to access Settings.\nPlease contact your administrator."));
    denied->setObjectName(QStringLiteral("settingsAccessDenied"));
    _page->body()->addWidget(denied, 1);
}

void SettingsScreen::buildLoading() {
    auto* box = new QWidget;
    _loadingView = box;
    box->setObjectName(QStringLiteral("settingsLoading"));
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(new ProgressRing(AppTheme::primary(), DesignScale::instance().r(40)), 0,
                      Qt::AlignCenter);
    // Shown while the settings wait for a running restore (refreshState).
    _restoreNote = new QLabel(SettingsControls::text("Restoring your data"), box);
    _restoreNote->setObjectName(QStringLiteral("settingsRestoreNote"));
    _restoreNote->hide();
    column->addWidget(_restoreNote, 0, Qt::AlignCenter);
    column->addStretch();
    _page->body()->addWidget(box, 1);
}

void SettingsScreen::buildWizard() {
    // The wizard is shown whole: its cards are made one at a turn behind the loading view, which
    // then gives way to the note, the four cards and the footer at once.
    if (!_loadingView) {
        buildLoading();
    }
    QWidget* note = dependencyNote();
    note->hide();
    _dependencyNote = note;
    _page->body()->insertWidget(0, note);
    QVBoxLayout* column = cardColumn(_page->body());
    for (const QString& key : wizardKeys) {
        auto* slot = new QWidget;
        slot->setObjectName(key + QStringLiteral("Slot"));
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slot->hide();
        _heldBack.append(slot);
        column->addWidget(slot);
        _slots.insert(key, slot);
        if (key == wizardKeys.first()) {
            fillSlot(key);
        } else {
            _laterParts.append([this, key] { fillSlot(key); });
        }
    }
    QWidget* footer = buildFooter();
    footer->hide();
    _heldBack.append(footer);
    _page->addFooter(footer);
}

void SettingsScreen::fillSlot(const QString& key) {
    QWidget* slot = _slots.value(key);
    if (slot == nullptr) {
        return;
    }
    while (QLayoutItem* item = slot->layout()->takeAt(0)) {
        discardSettingsWidget(item->widget());
        delete item;
    }
    QWidget* made = _savedSections.contains(key) ? savedTile(key) : wizardCard(key);
    slot->layout()->addWidget(made);
    // Styled in this turn, also while its place is held back: not all at once in the turn that
    // shows the wizard.
    made->ensurePolished();
}

QWidget* SettingsScreen::wizardCard(const QString& key) {
    QPointer<SettingsScreen> self(this);
    // The card marks itself saved; its place changes once its own handling has ended.
    const auto saved = [self, key] {
        if (!self) {
            return;
        }
        self->_savedSections.insert(key);
        QTimer::singleShot(0, self, [self, key] {
            if (self) {
                self->fillSlot(key);
            }
        });
    };
    if (key == QLatin1String("business")) {
        return new BusinessSection(*_settings, saved);
    }
    if (key == QLatin1String("receipt")) {
        return new ReceiptSection(*_settings, saved);
    }
    if (key == QLatin1String("tax")) {
        return new TaxSection(*_settings, saved);
    }
    return new SecuritySection(*_settings, saved);
}

QWidget* SettingsScreen::savedTile(const QString& key) {
    auto* tile = new QFrame;
    tile->setObjectName(key + QStringLiteral("SavedTile"));
    tile->setProperty("role", "card");
    auto* row = new QHBoxLayout(tile);
    auto* check = new QLabel(tile);
    // The suffix is the same in every language.
    auto* label = new QLabel(SettingsControls::text(tileLabelOf(key)) + QStringLiteral(" — Saved"), tile);
    label->setObjectName(key + QStringLiteral("SavedLabel"));
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* edit = new QPushButton(SettingsControls::text("Edit"), tile);
    edit->setObjectName(key + QStringLiteral("EditButton"));
    edit->setProperty("variant", "text");
    edit->setCursor(Qt::PointingHandCursor);
    row->addWidget(check);
    row->addWidget(label, 1);
    row->addWidget(edit);
    DesignScale::bind(tile, [=](const DesignScale& scale) {
        row->setContentsMargins(scale.w(20), scale.h(12), scale.w(20), scale.h(12));
        check->setPixmap(AppIcons::pixmap(QStringLiteral("check_circle"), AppTheme::success(), scale.r(22)));
    });
    connect(edit, &QPushButton::clicked, this, [this, key] {
        _savedSections.remove(key);
        QTimer::singleShot(0, this, [this, key] { fillSlot(key); });
    });
    return tile;
}

QWidget* SettingsScreen::buildFooter() {
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("setupFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(footer);
    _footerHint = new QLabel(footer);
    _footerHint->setObjectName(QStringLiteral("setupFooterHint"));
    _footerHint->setWordWrap(true);
    // "&&" shows one "&" on a button (a single one would mark a shortcut letter).
    _footerButton = new BusyButton(
        SettingsControls::text("Save & Complete Setup").replace(QLatin1Char('&'), QStringLiteral("&&")),
        footer);
    _footerButton->setObjectName(QStringLiteral("completeSetupButton"));
    row->addWidget(_footerHint, 1);
    row->addWidget(_footerButton);
    DesignScale::bind(footer, [=](const DesignScale& scale) {
        row->setContentsMargins(scale.w(28), scale.h(14), scale.w(28), scale.h(14));
        row->setSpacing(scale.w(16));
        footer->setStyleSheet(QStringLiteral("#setupFooter { background: %1; border-top: 1px solid %2; }")
                                  .arg(AppTheme::surface().name(), AppTheme::border().name()));
    });
    connect(_footerButton, &QPushButton::clicked, this, [this] {
        DetachedTask::start(saveAndCompleteSetup(), QStringLiteral("Save and complete setup"));
    });
    return footer;
}

void SettingsScreen::buildFull() {
    QVBoxLayout* column = cardColumn(_page->body());
    // The first card now; the others, below it, one at each turn after.
    column->addWidget(new BusinessSection(*_settings));
    _laterParts = {
        [this, column] { column->addWidget(new ReceiptSection(*_settings)); },
        [this, column] { column->addWidget(new SecuritySection(*_settings)); },
        [this, column] { column->addWidget(new TaxSection(*_settings)); },
        [this, column] { column->addWidget(new LanguageSection(*_locale)); },
        [this, column] {
            // The cloud backup card, directly followed by the software update card.
            auto* cloud = new QWidget;
            auto* cloudColumn = new QVBoxLayout(cloud);
            cloudColumn->setContentsMargins(0, 0, 0, 0);
            cloudColumn->addWidget(new BackupRestoreSection(*_syncManager, *_sync, *_users));
            _updateSection = new SoftwareUpdateSection;
            cloudColumn->addWidget(_updateSection);
            DesignScale::bind(
                cloud, [cloudColumn](const DesignScale& scale) { cloudColumn->setSpacing(scale.h(12)); });
            connect(_updateSection, &SoftwareUpdateSection::checkRequested, this,
                    [this] { DetachedTask::start(checkForUpdates(), QStringLiteral("Check for updates")); });
            column->addWidget(cloud);
        },
        [this, column] { column->addWidget(new FinanceModuleSection(*_settings)); },
        [this, column] { column->addWidget(new PasswordSection(*_users)); },
    };
}

void SettingsScreen::refreshState() {
    if (_page == nullptr || _settings == nullptr) {
        return;
    }
    _page->sideMenu()->setVisible(_face != Face::wizard && _settings->isSetupComplete());
    if (_restoreNote) {
        _restoreNote->setVisible(_settings->waitsForRestore());
    }
    if (_syncState) {
        const std::optional<Settings>& saved = _settings->settings();
        const bool synced = saved.has_value() && saved->isSynced.value_or(0) == 1;
        _syncState->setState(synced ? QStringLiteral("cloud_done") : QStringLiteral("cloud_off"),
                             synced ? SettingsControls::text("Synced") : SettingsControls::text("Not Synced"),
                             synced);
    }
    if (_dependencyNote) {
        const QString text = dependencyNoteText(_settings->lockedOptions());
        _dependencyNote->findChild<QLabel*>(QStringLiteral("dependencyNoteText"))->setText(text);
        _dependencyNote->setVisible(!text.isEmpty() && _heldBack.isEmpty());
    }
    if (_footerHint && _footerButton) {
        const QList<SettingsProvider::RequiredField> missing = _settings->missingRequired();
        const bool complete = missing.isEmpty();
        _footerHint->setText(
            complete ? SettingsControls::text("All required info is filled — click Save to finish setup.")
                     : missingFieldsHint(missing));
        _footerHint->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 600;")
                .arg(complete ? AppTheme::success().name() : AppTheme::warning().name()));
        _footerButton->setBusy(_settings->isSaving());
        _footerButton->setEnabled(complete && !_settings->isSaving());
    }
    if (_updateSection) {
        _updateSection->setChecking(_checkingForUpdates);
    }
}

QCoro::Task<void> SettingsScreen::saveAndCompleteSetup() {
    QPointer<SettingsScreen> self(this);
    SettingsProvider* settings = _settings;
    if (settings == nullptr || !settings->isRequiredComplete() || settings->isSaving() ||
        SettingsControls::refusedAfterRestore(this, *settings, _restoresTaken)) {
        co_return;
    }
    const bool saved = co_await settings->saveAll();
    if (!self) {
        co_return;
    }
    if (!saved) {
        const QString reason = settings->errorMessage().value_or(QString());
        AppNotifier::error(this, reason.isEmpty() ? SettingsControls::text("Save failed") : reason);
        co_return;
    }
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushReplacementNamed(AppRoutes::dashboard);
    }
}

QCoro::Task<void> SettingsScreen::checkForUpdates() {
    if (_checkingForUpdates) {
        co_return;
    }
    QPointer<SettingsScreen> self(this);
    _checkingForUpdates = true;
    refreshState();
    const UpdateCheckResult result = co_await SettingsProvider::checkForUpdate(this);
    if (!self) {
        co_return;
    }
    _checkingForUpdates = false;
    refreshState();
    switch (result) {
    case UpdateCheckResult::updateAvailable:
        // The update's own dialog has already been shown.
        break;
    case UpdateCheckResult::upToDate:
        AppNotifier::success(this, SettingsControls::text("You are on the latest version") +
                                       QStringLiteral(" (%1)").arg(AppVersion::text()));
        break;
    case UpdateCheckResult::failed:
        AppNotifier::error(this, SettingsControls::text("Update check failed. Check your internet."));
        break;
    case UpdateCheckResult::notSetUp:
        AppNotifier::error(this, SettingsControls::text(UpdateProvider::notSetUpMessage));
        break;
    }
}
