#pragma once

#include "models/settings.h"
#include "providers/pin_attempts.h"
#include "services/update_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The shop's settings as the rest of the program reads them: the saved copy, the copy the settings
// screen edits and saves section by section, the finance switch, and whether the business setup is
// complete.
class SettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit SettingsProvider(QObject* parent = nullptr);

    // Opens the store and reads the finance switch.
    void init();
    // Reads the local row; with no row, fetches the server's copy when online and signed in. A silent
    // load does not raise the loading flag. While a restore runs, the copy held stays (a row missing
    // then is never taken for a new shop) and the row is read once the restore has ended.
    QCoro::Task<void> loadSettings(bool silent = false);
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

    // Edits of the edit copy: each present field replaces its value; absent ones are kept.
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
    void updateBusiness(const BusinessEdit& edit, bool notify = true);
    void updateReceipt(const ReceiptEdit& edit, bool notify = true);
    void updateTax(const TaxEdit& edit, bool notify = true);
    // Sets the edit copy's PIN and remembers the one it replaces for the next security save.
    void updateSecurity(const QString& pin);

    // Saves one section of the edit copy locally, then on the server when online and signed in. The
    // saved copy is then the stored row, and so is the edit copy, but for what was typed into the
    // other cards and not yet saved. False with the error text "Save failed: ..." when the local
    // write or the server's request failed; after a local write the saved copy is then the stored
    // row again, while the edit copy stays. While a restore runs nothing is written: false with
    // "Save failed: " and the restore's sentence (RestoreGate::refusal).
    QCoro::Task<bool> saveBusiness();
    QCoro::Task<bool> saveReceipt();
    QCoro::Task<bool> saveTax();
    QCoro::Task<bool> saveSecurity();
    // The first-setup save of all four sections, as the page shows them (shownCopy).
    QCoro::Task<bool> saveAll();
    // The tax and first-setup saves store no percentage outside 0 to 100 (the server refuses one, so
    // the row could never be sent): they fail with "Save failed: " and taxPercentRefusal, writing
    // nothing.
    static bool isAcceptedTaxPercent(double percent) { return percent >= 0.0 && percent <= 100.0; }
    static constexpr const char* taxPercentRefusal = "Tax % must be between 0 and 100";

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

private:
    enum class Section { business, receipt, tax, security };
    void replaceEditCopy(const Settings& copy, bool notify);
    static void writeLocally(Section section, const Settings& settings);
    static QCoro::Task<bool> send(Section section, Settings settings, QString token,
                                  std::optional<QString> currentPin);
    // Saves one section, or with none all four in one write, here and then on the server when online.
    QCoro::Task<bool> saveSection(std::optional<Section> section, std::optional<QString> currentPin);
    // Takes the saved copy, and its currency for every amount shown (CurrencyFormat::saved).
    void keepSaved(const Settings& saved);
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
    // Sends the four sections of a row; true only when the server accepted all four.
    static QCoro::Task<bool> sendAllSections(Settings settings, QString token);

    bool _isLoading = false;
    bool _isSaving = false;
    bool _readAfterRestore = false;
    std::optional<QString> _errorMessage;
    std::optional<Settings> _settings;
    Settings _editCopy;
    bool _financeEnabled = false;
    std::optional<QString> _pendingCurrentPin;
    PinAttempts _pinAttempts;
};
