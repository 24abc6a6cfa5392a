#include "providers/settings_provider.h"

#include "core/localization/app_language.h"
#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/shell/preferences.h"
#include "core/values/currency_format.h"
#include "providers/settings_choices.h"
#include "services/local_settings_service.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_settings_service.h"

#include <QDebug>
#include <QPointer>
#include <utility>

namespace {
LocalSettingsService& store() {
    return LocalSettingsService::instance();
}

bool filled(const std::optional<QString>& text) {
    return text.has_value() && !text->trimmed().isEmpty();
}

bool present(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

// The five fields without which the shop cannot sell: name, phone, address, printer and POS PIN.
QList<SettingsProvider::RequiredField> requiredFieldsMissing(const Settings& settings) {
    using Field = SettingsProvider::RequiredField;
    QList<Field> missing;
    for (const auto& [field, value] :
         {std::pair{Field::companyName, &settings.companyName}, std::pair{Field::phone, &settings.phone},
          std::pair{Field::address, &settings.address}, std::pair{Field::printerType, &settings.printerType},
          std::pair{Field::posPin, &settings.posPin}}) {
        if (!filled(*value)) {
            missing.append(field);
        }
    }
    return missing;
}

bool taxSystemUsable(const Settings& settings) {
    return present(settings.currency) && present(settings.currencyPosition) &&
           settings.taxPercent.value_or(0.0) > 0.0 && settings.enableTax.value_or(false);
}

template <typename T> void take(std::optional<T>& field, const std::optional<T>& value) {
    if (value.has_value()) {
        field = value;
    }
}
} // namespace

SettingsProvider::SettingsProvider(QObject* parent)
    : QObject(parent) {
    RestoreGate::atEachStart(this, [this] { restoreBegins(); });
}

void SettingsProvider::init() {
    store().init();
    _financeEnabled = Preferences::instance().value(QString::fromLatin1(financeKey), false).toBool();
    emit changed();
}

QCoro::Task<void> SettingsProvider::loadSettings(bool silent) {
    QPointer<SettingsProvider> self(this);
    // While a restore runs the copy held is the shop as it was: the table is the restore's, cleared
    // or not yet whole, and a row missing from it is no new shop. It is read once the restore has
    // ended. What was typed into the edit copy and not saved stays until then.
    if (RestoreGate::restoring()) {
        readAgainAfterRestore();
        if (_settings.has_value()) {
            emit changed();
            co_return;
        }
    }
    if (!silent) {
        _isLoading = true;
        emit changed();
    }
    try {
        std::optional<Settings> loaded = store().getSettings();
        if (!loaded.has_value() && !RestoreGate::restoring()) {
            const std::optional<QString> token = co_await TokenStore::getToken();
            if (!self) {
                co_return;
            }
            // Awaited as a statement of its own: the compiler mishandles co_await inside && or ?:.
            // Not while a restore runs: it brings the shop's settings, and would refuse the write.
            bool online = false;
            if (token.has_value() && !RestoreGate::restoring()) {
                online = co_await NetworkHelper::canSync();
                if (!self) {
                    co_return;
                }
            }
            if (online) {
                std::optional<Settings> fromServer = co_await RemoteSettingsService::getSettings(*token);
                if (!self) {
                    co_return;
                }
                // A restore begun meanwhile: they are not stored (nor shown) either.
                if (fromServer.has_value() && !RestoreGate::restoring()) {
                    store().insertFullSettings(*fromServer);
                    loaded = fromServer;
                }
            }
        }
        if (!loaded.has_value() && !RestoreGate::restoring()) {
            // A new shop: nothing here, nothing on the server.
            loaded = Settings();
        }
        if (loaded.has_value()) {
            keepSaved(*loaded);
            _editCopy = *loaded;
        } else {
            readAgainAfterRestore();
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        _errorMessage = QStringLiteral("Failed to load settings: ") + AppError::messageOf(error);
        if (RestoreGate::restoring()) {
            readAgainAfterRestore();
        }
    }
    if (!silent) {
        _isLoading = false;
    }
    emit changed();
}

void SettingsProvider::forgetEdits() {
    if (_settings.has_value()) {
        _editCopy = *_settings;
    }
}

void SettingsProvider::readAgainAfterRestore() {
    if (_readAfterRestore) {
        return;
    }
    _readAfterRestore = true;
    RestoreGate::afterRestore(this, [this] {
        // Taken already, by a save asked for before this turn.
        if (!_readAfterRestore) {
            return;
        }
        // Another restore began before this turn: read once that one has ended.
        if (RestoreGate::restoring()) {
            _readAfterRestore = false;
            readAgainAfterRestore();
            return;
        }
        takeShopAfterRestore();
    });
}

void SettingsProvider::restoreBegins() {
    // Noted when the copies held were read with no restore since (a restore begun before the last
    // one's end was taken keeps the note made before that one).
    if (!_readAfterRestore) {
        _sectionsBeforeRestore.reset();
        try {
            const std::optional<Settings> row = store().getSettings();
            _sectionsBeforeRestore = row.has_value() ? row->sectionColumns() : QVariantMap();
        } catch (const std::exception& error) {
            // Not known: once the restore has ended its settings are taken as new ones.
            qWarning().noquote() << "Settings before the restore not read: " + AppError::messageOf(error);
        }
    }
    readAgainAfterRestore();
}

bool SettingsProvider::takeShopAfterRestore() {
    _readAfterRestore = false;
    const std::optional<QVariantMap> before = std::exchange(_sectionsBeforeRestore, std::nullopt);
    bool unchanged = false;
    std::optional<Settings> row;
    try {
        row = store().getSettings();
        unchanged = _settings.has_value() && before.has_value() &&
                    (row.has_value() ? row->sectionColumns() : QVariantMap()) == *before;
    } catch (const std::exception& error) {
        // Read again below by the load, which says what failed.
        qWarning().noquote() << "Settings after the restore not read: " + AppError::messageOf(error);
    }
    if (unchanged) {
        // The restore failed, was undone or brought the same settings: what was typed stays, and
        // the saved copy takes the row's state (sent by the restore's own push, or a save stored as
        // the restore began).
        if (row.has_value()) {
            keepSaved(*row);
        }
        emit changed();
        return true;
    }
    const bool typedGaveWay = _settings.has_value() && _editCopy.sectionColumns() != _settings->sectionColumns();
    ++_restoresTaken;
    // Shown as a load of the page: its cards are made again from the restored shop.
    DetachedTask::start(loadSettings(false), QStringLiteral("Settings after the restore"));
    emit replacedByRestore(typedGaveWay);
    return false;
}

QCoro::Task<bool> SettingsProvider::refreshSettingsFromServer() {
    QPointer<SettingsProvider> self(this);
    // Not while a restore runs: the restore brings the shop's settings, and would refuse the write.
    if (RestoreGate::restoring()) {
        co_return false;
    }
    try {
        // Changes made here and not yet sent (a PIN changed offline) win over the server's copy:
        // replacing them would lose them, or bring an old PIN back.
        if (store().getUnsyncedSettings().has_value()) {
            qInfo().noquote() << "refreshSettingsFromServer skipped: local settings not yet sent";
            co_return false;
        }
        const std::optional<QString> token = co_await TokenStore::getToken();
        if (!self || !token.has_value() || !NetworkHelper::isConnected()) {
            co_return false;
        }
        std::optional<Settings> fromServer = co_await RemoteSettingsService::getSettings(*token);
        if (!self || !fromServer.has_value()) {
            co_return false;
        }
        // A restore begun while the server answered: not stored either.
        if (RestoreGate::restoring()) {
            co_return false;
        }
        // A save may have been made while the server answered.
        if (store().getUnsyncedSettings().has_value()) {
            qInfo().noquote() << "refreshSettingsFromServer skipped: local settings not yet sent";
            co_return false;
        }
        store().insertFullSettings(*fromServer);
        // As stored: what the server's copy left out (the logo, the PIN) is kept.
        const Settings stored = store().getSettings().value_or(*fromServer);
        keepSaved(stored);
        _editCopy = stored;
        emit changed();
        co_return true;
    } catch (const std::exception& error) {
        qWarning().noquote() << "refreshSettingsFromServer failed: " + AppError::messageOf(error);
        co_return false;
    }
}

bool SettingsProvider::isSetupComplete() const {
    return _settings.has_value() && requiredFieldsMissing(*_settings).isEmpty();
}

bool SettingsProvider::isRequiredComplete() const {
    return missingRequired().isEmpty();
}

QList<SettingsProvider::RequiredField> SettingsProvider::missingRequired() const {
    return requiredFieldsMissing(shownCopy());
}

QList<SettingsProvider::LockedOption> SettingsProvider::lockedOptions() const {
    const Settings saved = _settings.value_or(Settings());
    QList<LockedOption> locked;
    if (!filled(saved.printerType)) {
        locked.append(LockedOption::printer);
    }
    if (!present(saved.logoPath)) {
        locked.append(LockedOption::logo);
    }
    if (!present(saved.phone) || !present(saved.address)) {
        locked.append(LockedOption::phoneAndAddress);
    }
    if (!taxSystemUsable(saved)) {
        locked.append(LockedOption::taxBreakdown);
    }
    return locked;
}

Settings SettingsProvider::shownCopy() const {
    return SettingsChoices::shown(_editCopy);
}

bool SettingsProvider::canShowLogo() const {
    return present(_editCopy.logoPath);
}

bool SettingsProvider::canShowPhone() const {
    return present(_editCopy.phone);
}

bool SettingsProvider::canShowAddress() const {
    return present(_editCopy.address);
}

bool SettingsProvider::canUseTaxSystem() const {
    return taxSystemUsable(shownCopy());
}

void SettingsProvider::replaceEditCopy(const Settings& copy, bool notify) {
    _editCopy = copy;
    if (notify) {
        emit changed();
    }
}

bool SettingsProvider::takesEditOfCardFilledAt(std::optional<int> filledAt) {
    // A restore that has ended and is not taken yet changes no count: the edit goes into the copy
    // held, and gives way with what else was typed when the restored row replaces it.
    if (!filledAt.has_value() || *filledAt == _restoresTaken) {
        return true;
    }
    // The restored shop is in the copy already; the card was filled before it (a card that follows
    // the copy shows the restored values, with this change on them), and its page makes it again at
    // the next turn.
    emit editGaveWayToRestore();
    return false;
}

bool SettingsProvider::updateBusiness(const BusinessEdit& edit, bool notify, std::optional<int> filledAt) {
    if (!takesEditOfCardFilledAt(filledAt)) {
        return false;
    }
    Settings copy = _editCopy;
    take(copy.companyName, edit.companyName);
    take(copy.tagline, edit.tagline);
    take(copy.phone, edit.phone);
    take(copy.whatsapp, edit.whatsapp);
    take(copy.email, edit.email);
    take(copy.website, edit.website);
    take(copy.address, edit.address);
    take(copy.ntn, edit.ntn);
    take(copy.logoPath, edit.logoPath);
    replaceEditCopy(copy, notify);
    return true;
}

bool SettingsProvider::updateReceipt(const ReceiptEdit& edit, bool notify, std::optional<int> filledAt) {
    if (!takesEditOfCardFilledAt(filledAt)) {
        return false;
    }
    Settings copy = _editCopy;
    take(copy.printerType, edit.printerType);
    take(copy.footerMessage, edit.footerMessage);
    take(copy.showLogo, edit.showLogo);
    take(copy.showAddress, edit.showAddress);
    take(copy.showPhone, edit.showPhone);
    take(copy.showTaxBreakdown, edit.showTaxBreakdown);
    replaceEditCopy(copy, notify);
    return true;
}

bool SettingsProvider::updateTax(const TaxEdit& edit, bool notify, std::optional<int> filledAt) {
    if (!takesEditOfCardFilledAt(filledAt)) {
        return false;
    }
    Settings copy = _editCopy;
    take(copy.currency, edit.currency);
    take(copy.currencyPosition, edit.currencyPosition);
    take(copy.rounding, edit.rounding);
    take(copy.taxPercent, edit.taxPercent);
    take(copy.enableTax, edit.enableTax);
    replaceEditCopy(copy, notify);
    return true;
}

void SettingsProvider::updateSecurity(const QString& pin) {
    _pendingCurrentPin = _editCopy.posPin;
    Settings copy = _editCopy;
    copy.posPin = pin;
    replaceEditCopy(copy, true);
}

void SettingsProvider::writeLocally(Section section, const Settings& settings) {
    switch (section) {
    case Section::business:
        store().saveBusiness(settings);
        return;
    case Section::receipt:
        store().saveReceipt(settings);
        return;
    case Section::tax:
        store().saveTax(settings);
        return;
    case Section::security:
        store().saveSecurity(settings);
        return;
    }
}

QCoro::Task<bool> SettingsProvider::send(Section section, Settings settings, QString token,
                                         std::optional<QString> currentPin) {
    switch (section) {
    case Section::business:
        co_return co_await RemoteSettingsService::saveBusiness(settings, token);
    case Section::receipt:
        co_return co_await RemoteSettingsService::saveReceipt(settings, token);
    case Section::tax:
        co_return co_await RemoteSettingsService::saveTax(settings, token);
    case Section::security:
        co_return co_await RemoteSettingsService::saveSecurity(settings, token, currentPin);
    }
    co_return false;
}

QCoro::Task<bool> SettingsProvider::saveSection(std::optional<Section> section, std::optional<QString> currentPin) {
    QPointer<SettingsProvider> self(this);
    // Nothing is written while a restore runs: the rebuilt tables would not hold it, or, during the
    // download, it would keep the restore from replacing them.
    if (const std::optional<QString> refused = RestoreGate::refusal()) {
        if (section == Section::security) {
            // The PIN is the stored one: the next change asks for that one.
            _editCopy.posPin = _settings.has_value() ? _settings->posPin : std::nullopt;
        }
        _errorMessage = Lang::translate(QStringLiteral("Save failed: %1")).arg(*refused);
        emit changed();
        co_return false;
    }
    // A restore has just ended and its settings are not taken yet: taken now. When they replaced
    // the copies, what this save holds was read before the restore, and would go over the restored
    // shop.
    if (_readAfterRestore && !takeShopAfterRestore()) {
        refuseAsRestoredMeanwhile();
        co_return false;
    }
    _isSaving = true;
    _errorMessage.reset();
    emit changed();
    bool writtenHere = false;
    try {
        // A card copies what it shows into the edit copy before its save; the first-setup save stores
        // all four cards as the page shows them, a value shown for a field never stored included.
        const Settings edited = section ? _editCopy : shownCopy();
        const bool writesTax = !section || *section == Section::tax;
        if (writesTax && edited.taxPercent && !isAcceptedTaxPercent(*edited.taxPercent)) {
            throw AppError(QString::fromUtf8(taxPercentRefusal));
        }
        bool restWasSent = true;
        if (section) {
            // The row holds all four sections under one flag: it may only be marked sent after this
            // section when nothing else in it was waiting to be sent before.
            const std::optional<Settings> before = store().getSettings();
            restWasSent = before.has_value() && before->isSynced.value_or(0) == 1;
            writeLocally(*section, edited);
        } else {
            // The four sections in one write, so that a failure leaves none of them half saved.
            store().saveAllSections(edited);
        }
        writtenHere = true;
        const std::optional<QString> token = co_await TokenStore::getToken();
        if (!self) {
            co_return false;
        }
        const bool online = co_await NetworkHelper::canSync();
        if (!self) {
            co_return false;
        }
        if (online && token.has_value()) {
            bool accepted = false;
            if (section) {
                accepted = co_await send(*section, edited, *token, currentPin);
            } else {
                try {
                    accepted = co_await sendAllSections(edited, *token);
                } catch (const std::exception& error) {
                    qWarning().noquote()
                        << "Settings cloud sync failed (saved locally): " + AppError::messageOf(error);
                }
            }
            if (!self) {
                co_return false;
            }
            // Not while a restore runs (one begun while the request was on its way): the write would be
            // refused during the rebuild, and during the download it would keep the restore from
            // replacing the tables. The restore replaces the row, or the next push sends it again.
            if (accepted && restWasSent && !RestoreGate::restoring()) {
                const std::optional<Settings> row = store().getSettings();
                if (row.has_value() && row->id.has_value()) {
                    store().updateSyncStatus(*row->id);
                }
            }
        }
        reloadAfterSave(section);
    } catch (const std::exception& error) {
        if (!self) {
            co_return false;
        }
        _errorMessage = QStringLiteral("Save failed: ") + AppError::messageOf(error);
        if (writtenHere) {
            // What the rest of the program reads (and the sync state shown) follows the row as it is
            // stored now; the edit copy stays as it was.
            refreshSavedCopy();
        }
        _isSaving = false;
        emit changed();
        co_return false;
    }
    _isSaving = false;
    emit changed();
    co_return true;
}

void SettingsProvider::refuseAsRestoredMeanwhile() {
    _errorMessage = Lang::translate(QStringLiteral("Save failed: %1"))
                        .arg(Lang::translate(QString::fromUtf8(restoredMeanwhileRefusal)));
    emit changed();
}

bool SettingsProvider::refusesCardFilledBefore(int restoresTakenThen) {
    // The save itself refuses while a restore runs; the settings are read once it has ended.
    if (RestoreGate::restoring()) {
        return false;
    }
    if (_readAfterRestore) {
        takeShopAfterRestore();
    }
    if (restoresTakenThen == _restoresTaken) {
        return false;
    }
    // The restored shop is in both copies; the card's fields still show the shop read before it.
    refuseAsRestoredMeanwhile();
    return true;
}

void SettingsProvider::reloadAfterSave(std::optional<Section> saved) {
    const Settings waiting = _editCopy;
    try {
        const std::optional<Settings> row = storedCopy();
        if (!row.has_value()) {
            readAgainAfterRestore();
            return;
        }
        const Settings& stored = *row;
        keepSaved(stored);
        if (!saved) {
            _editCopy = stored;
            return;
        }
        // The cards not saved keep what was typed into them and not yet saved: their fields still
        // show it, and their own save or the first-setup save stores it. The PIN is saved the moment
        // it is set, so it is always the stored one.
        QVariantMap typed;
        for (Section other : {Section::business, Section::receipt, Section::tax}) {
            if (other != *saved) {
                typed.insert(columnsOf(other, waiting));
            }
        }
        _editCopy = stored.copyWith(Settings::fromMap(typed));
    } catch (const std::exception& error) {
        _errorMessage = QStringLiteral("Failed to load settings: ") + AppError::messageOf(error);
    }
}

QVariantMap SettingsProvider::columnsOf(Section section, const Settings& settings) {
    switch (section) {
    case Section::business:
        return settings.businessColumns();
    case Section::receipt:
        return settings.receiptColumns();
    case Section::tax:
        return settings.taxColumns();
    case Section::security:
        return settings.securityColumns();
    }
    return {};
}

void SettingsProvider::keepSaved(const Settings& saved) {
    _settings = saved;
    // Every amount written for people from now on carries the saved currency, and what was written
    // with another one is written again.
    const CurrencyFormat format = CurrencyFormat::fromWords(saved.currency, saved.currencyPosition);
    const bool otherCurrency = format != CurrencyFormat::saved();
    CurrencyFormat::setSaved(format);
    if (otherCurrency) {
        emit currencyChanged();
    }
}

std::optional<Settings> SettingsProvider::storedCopy() {
    std::optional<Settings> row = store().getSettings();
    if (!row.has_value() && !RestoreGate::restoring()) {
        return Settings();
    }
    return row;
}

void SettingsProvider::refreshSavedCopy() {
    try {
        if (const std::optional<Settings> row = storedCopy()) {
            keepSaved(*row);
        } else {
            readAgainAfterRestore();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Settings reread failed: " + AppError::messageOf(error);
    }
}

QCoro::Task<bool> SettingsProvider::saveBusiness() {
    qInfo().noquote() << "Logo path: " + _editCopy.logoPath.value_or(QString());
    co_return co_await saveSection(Section::business, std::nullopt);
}

QCoro::Task<bool> SettingsProvider::saveReceipt() {
    co_return co_await saveSection(Section::receipt, std::nullopt);
}

QCoro::Task<bool> SettingsProvider::saveTax() {
    co_return co_await saveSection(Section::tax, std::nullopt);
}

QCoro::Task<bool> SettingsProvider::saveSecurity() {
    QPointer<SettingsProvider> self(this);
    const std::optional<QString> currentPin = _pendingCurrentPin;
    const bool saved = co_await saveSection(Section::security, currentPin);
    if (self) {
        _pendingCurrentPin.reset();
    }
    co_return saved;
}

QCoro::Task<bool> SettingsProvider::sendAllSections(Settings settings, QString token) {
    bool allAccepted = true;
    for (Section section : {Section::business, Section::receipt, Section::tax, Section::security}) {
        const bool accepted = co_await send(section, settings, token, std::nullopt);
        allAccepted = accepted && allAccepted;
    }
    co_return allAccepted;
}

QCoro::Task<bool> SettingsProvider::saveAll() {
    co_return co_await saveSection(std::nullopt, std::nullopt);
}

QCoro::Task<void> SettingsProvider::syncUnsyncedSettings() {
    QPointer<SettingsProvider> self(this);
    const bool online = co_await NetworkHelper::canSync();
    if (!online || !self) {
        co_return;
    }
    const std::optional<Settings> row = store().getUnsyncedSettings();
    if (!row.has_value()) {
        co_return;
    }
    const std::optional<QString> token = co_await TokenStore::getToken();
    if (!self || !token.has_value()) {
        co_return;
    }
    try {
        const bool accepted = co_await sendAllSections(*row, *token);
        if (!self) {
            co_return;
        }
        // A save made while the sections were on their way is still to be sent.
        const std::optional<Settings> stored = store().getSettings();
        if (accepted && row->id.has_value() && stored.has_value() &&
            stored->sectionColumns() == row->sectionColumns()) {
            store().updateSyncStatus(*row->id);
            refreshSavedCopy();
            emit changed();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Settings flush failed: " + AppError::messageOf(error);
    }
}

void SettingsProvider::setFinanceEnabled(bool enabled) {
    _financeEnabled = enabled;
    emit changed();
    Preferences::instance().setValue(QString::fromLatin1(financeKey), enabled);
}

QCoro::Task<UpdateCheckResult> SettingsProvider::checkForUpdate(QWidget* context) {
    return UpdateService::checkForUpdateManual(context);
}
