#pragma once

#include "models/settings.h"
#include "providers/pin_attempts.h"
#include "services/update_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// The shop's settings as the rest of the program reads them: the saved copy, the copy the settings
// screen edits and saves section by section, the finance switch, and whether the business setup is
// complete.
//
// A restore may replace the stored settings. As each one begins, the holder notes the row as it is
// then, and once the restore has ended (however it ended) reads it again: when the restore left the
// settings as they were (it failed, was undone, or brought the same), both copies stay, what was
// typed and not saved included; otherwise the restored row replaces both copies (replacedByRestore),
// what was typed and not saved giving way. Every screen that follows changed() then shows the
// restored shop, and no save stores what was read before the restore.
class SettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit SettingsProvider(QObject* parent = nullptr);

    // Opens the store and reads the finance switch.
    void init();
    // Reads the local row; with no row, fetches the server's copy when online and signed in. A silent
    // load does not raise the loading flag. While a restore runs, the copies held stay (a row missing
    // then is never taken for a new shop; what was typed into the edit copy and not saved stays too)
    // and the row is read once the restore has ended.
    QCoro::Task<void> loadSettings(bool silent = false);
    // The edit copy becomes the saved copy again, when one is held: what was typed and not saved is
    // forgotten (the settings page, as it opens).
    void forgetEdits();
    // Replaces both copies by the server's settings; false when offline, signed out or failing, while
    // a restore runs, and when the local row holds changes not yet sent (they are kept).
    QCoro::Task<bool> refreshSettingsFromServer();
    // Sends an unsent settings row (the background push); once the server took all four sections,
    // and nothing was saved meanwhile, the row and the saved copy are marked sent.
    QCoro::Task<void> syncUnsyncedSettings();

    bool isSetupComplete() const;
    // The edit copy, as the page shows it, holds the five required fields.
    bool isRequiredComplete() const;
    enum class RequiredField { companyName, phone, address, printerType, posPin };
    // The required fields the edit copy, as the page shows it, does not hold yet, in this order.
    QList<RequiredField> missingRequired() const;
    // The receipt options that the saved settings leave locked: no printer type, no logo, no phone or
    // address, tax not set up (a currency and its position, a percentage above 0 and tax switched on).
    enum class LockedOption { printer, logo, phoneAndAddress, taxBreakdown };
    QList<LockedOption> lockedOptions() const;
    // Whether the receipt card's switches can be used, from the edit copy as the page shows it.
    bool canShowLogo() const;
    bool canShowPhone() const;
    bool canShowAddress() const;
    bool canUseTaxSystem() const;

    // Edits of the edit copy: each present field replaces its value; absent ones are kept. A card of
    // the settings page passes the restoresTaken it noted as it was made (filledAt): once a restore
    // has replaced the copies since, its fields were filled before the restore, and its edit is not
    // taken (false; nothing changes, and editGaveWayToRestore is told): the page makes its cards
    // again from the restored shop.
    struct BusinessEdit {
        std::optional<QString> companyName, tagline, phone, whatsapp, email, website, address, ntn, logoPath;
    };
    struct ReceiptEdit {
        std::optional<QString> printerType, footerMessage;
        std::optional<bool> showLogo, showAddress, showPhone, showTaxBreakdown;
    };
    struct TaxEdit {
        std::optional<QString> currency, currencyPosition, rounding;
        std::optional<double> taxPercent;
        std::optional<bool> enableTax;
    };
    bool updateBusiness(const BusinessEdit& edit, bool notify = true,
                        std::optional<int> filledAt = std::nullopt);
    bool updateReceipt(const ReceiptEdit& edit, bool notify = true,
                       std::optional<int> filledAt = std::nullopt);
    bool updateTax(const TaxEdit& edit, bool notify = true, std::optional<int> filledAt = std::nullopt);
    // Sets the edit copy's PIN and remembers the one it replaces for the next security save.
    void updateSecurity(const QString& pin);

    // Saves one section of the edit copy locally, then on the server when online and signed in. The
    // saved copy is then the stored row, and so is the edit copy, but for what was typed into the
    // other cards and not yet saved. False with the error text "Save failed: ..." when the local
    // write or the server's request failed; after a local write the saved copy is then the stored
    // row again, while the edit copy stays. While a restore runs nothing is written: false with
    // "Save failed: " and the restore's sentence (RestoreGate::refusal); a PIN so refused is not kept
    // in the edit copy. Once a restore has ended and before its settings are read again (at the next
    // turn of the event loop) they are read at once: when they replaced the copies, what the save
    // would store was read before the restore, and nothing is written: false with "Save failed: " and
    // restoredMeanwhileRefusal. A save whose request is on its way when a restore begins was stored
    // here: it ends as the server answered, and leaves the row's sent mark for the restore to replace
    // (or the next push to make), since a write during a restore would be refused or spoil it.
    QCoro::Task<bool> saveBusiness();
    QCoro::Task<bool> saveReceipt();
    QCoro::Task<bool> saveTax();
    QCoro::Task<bool> saveSecurity();
    // The first-setup save of all four sections, as the page shows them (shownCopy).
    QCoro::Task<bool> saveAll();
    // How often a restore has replaced both copies (replacedByRestore). A card of the settings page
    // notes it as it is made from the edit copy.
    int restoresTaken() const { return _restoresTaken; }
    // Whether a save of what a card noted at restoresTaken shows is refused, asked before the card
    // copies its fields into the edit copy. A restore that has ended is taken first, as a save does.
    // When a restore has replaced the copies since the card was made, its fields were filled before
    // it, and nothing of them is stored, until the page has made its cards again: true, with
    // "Save failed: " and restoredMeanwhileRefusal as the error text. While a restore runs it is the
    // save that refuses.
    bool refusesCardFilledBefore(int restoresTakenThen);
    // The tax and first-setup saves store no percentage outside 0 to 100 (the server refuses one, so
    // the row could never be sent): they fail with "Save failed: " and taxPercentRefusal, writing
    // nothing.
    static bool isAcceptedTaxPercent(double percent) { return percent >= 0.0 && percent <= 100.0; }
    static constexpr const char* taxPercentRefusal = "Tax % must be between 0 and 100";
    static constexpr const char* restoredMeanwhileRefusal =
        "The settings were restored meanwhile, so nothing was stored. Check them and save again.";

    // The update check the user asks for from the page (context); its own dialog offers an update.
    // Never raises.
    static QCoro::Task<UpdateCheckResult> checkForUpdate(QWidget* context);

    // Notifies first, then remembers the choice under "finance_module_enabled".
    void setFinanceEnabled(bool enabled);

    const std::optional<Settings>& settings() const { return _settings; }
    const Settings& editCopy() const { return _editCopy; }
    // The edit copy as the page shows it (SettingsChoices::shown): what its cards and the first-setup
    // save store. The required test and the receipt switches' tests read it too.
    Settings shownCopy() const;
    bool financeEnabled() const { return _financeEnabled; }
    bool isLoading() const { return _isLoading; }
    // No copy is held, and none will be until the running restore has ended.
    bool waitsForRestore() const { return !_settings.has_value() && _readAfterRestore; }
    bool isSaving() const { return _isSaving; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }

    // The PIN lock's wrong tries and wait, for the whole run.
    PinAttempts& pinAttempts() { return _pinAttempts; }

    static constexpr const char* financeKey = "finance_module_enabled";

signals:
    void changed();
    // A restore that has ended replaced the stored settings: both copies are read again from the
    // restored row, and what was filled from the copies before it gives way (the settings page makes
    // its cards again). typedGaveWay: the edit copy held changes typed and not saved, now gone.
    void replacedByRestore(bool typedGaveWay);
    // An edit from a card filled before the restore that last replaced the copies was not taken:
    // what was typed into it gives way to the restored shop, which the page shows once it has made
    // its cards again.
    void editGaveWayToRestore();
    // The saved copy now writes amounts in another currency or at another place (CurrencyFormat::
    // saved has changed): whatever a screen wrote with the one before is written again. Told after a
    // save, a read, and once a restore's settings are read.
    void currencyChanged();

private:
    enum class Section { business, receipt, tax, security };
    void replaceEditCopy(const Settings& copy, bool notify);
    // Whether an edit from a card that noted filledAt (none: not from a card) is taken; told when not.
    bool takesEditOfCardFilledAt(std::optional<int> filledAt);
    static void writeLocally(Section section, const Settings& settings);
    static QCoro::Task<bool> send(Section section, Settings settings, QString token,
                                  std::optional<QString> currentPin);
    // Saves one section, or with none all four in one write, here and then on the server when online.
    QCoro::Task<bool> saveSection(std::optional<Section> section, std::optional<QString> currentPin);
    // Takes the saved copy, and its currency for every amount shown (CurrencyFormat::saved), telling
    // currencyChanged when that changes.
    void keepSaved(const Settings& saved);
    // The error text of a save refused because a restore replaced the copies since its values were
    // read.
    void refuseAsRestoredMeanwhile();
    // After a save: the saved copy and the edit copy are the stored row again, the edit copy keeping
    // the unsaved edits of the cards other than the one saved (none after the save of all four).
    void reloadAfterSave(std::optional<Section> saved);
    static QVariantMap columnsOf(Section section, const Settings& settings);
    // Reads the saved copy again from the store (after a save that wrote here but failed later).
    void refreshSavedCopy();
    // The stored row as the saved copy takes it: an empty copy (a new shop) when there is none, but
    // nothing while a restore runs.
    static std::optional<Settings> storedCopy();
    // Loads the settings again once the running restore has ended (once, however often asked).
    void readAgainAfterRestore();
    // As a restore begins: notes the stored row, and reads again once it has ended.
    void restoreBegins();
    // Once no restore runs: keeps both copies when the restore left the stored settings as they were
    // noted at its start (true), else reads them again, the restored row replacing both (false).
    bool takeShopAfterRestore();
    // Sends the four sections of a row; true only when the server accepted all four.
    static QCoro::Task<bool> sendAllSections(Settings settings, QString token);

    bool _isLoading = false;
    bool _isSaving = false;
    bool _readAfterRestore = false;
    int _restoresTaken = 0;
    // The stored row's section fields as the restore began (empty: no row); none when not read.
    std::optional<QVariantMap> _sectionsBeforeRestore;
    std::optional<QString> _errorMessage;
    std::optional<Settings> _settings;
    Settings _editCopy;
    bool _financeEnabled = false;
    std::optional<QString> _pendingCurrentPin;
    PinAttempts _pinAttempts;
};
