#pragma once

#include "models/settings.h"

#include <optional>

// The shop's settings: one row of the settings table, written one section at a time. Database
// errors reach the caller unchanged.
class LocalSettingsService {
public:
    static LocalSettingsService& instance();

    void init();

    // The first row, or nothing when the table is empty.
    std::optional<Settings> getSettings();
    // The first row not yet sent, or nothing.
    std::optional<Settings> getUnsyncedSettings();
    void updateSyncStatus(qint64 id);

    // Each writes its section's columns (empty fields as NULL, flags as 1 or 0) to the row, creating
    // the row when the table is empty, stamps updatedOn and marks the row unsynced. The other
    // sections' columns are left as they are.
    void saveBusiness(const Settings& settings);
    void saveReceipt(const Settings& settings);
    void saveTax(const Settings& settings);
    void saveSecurity(const Settings& settings);
    // The four sections at once, in one write: all of them are stored, or none.
    void saveAllSections(const Settings& settings);

    // Stores the server's copy as the single row, marked synced. The logo path and the till's PIN
    // stay this computer's when the server's copy has none (the picture never leaves this computer;
    // the server gives the PIN only to accounts that may view the settings).
    void insertFullSettings(const Settings& settings);

private:
    LocalSettingsService() = default;
    // The id of the first row; inserts an empty one when there is none.
    qint64 ensureRow();
    void saveSection(const QVariantMap& columns);
};
