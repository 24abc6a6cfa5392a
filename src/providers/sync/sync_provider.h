#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class SyncManager;

// The cloud restore: rebuilds the local tables from the account server's full backup.
//
// A restore first lets a running push end and runs the preflight push it is given (the backup card
// pushes this device's changes); while it downloads and rebuilds no push runs. It then counts the
// changes still waiting: when any is left, or they cannot be counted, it refuses and changes
// nothing, since the backup would overwrite them. The rebuild is all or nothing (BackupRebuild).
class SyncProvider : public QObject {
    Q_OBJECT
public:
    explicit SyncProvider(SyncManager* manager = nullptr, QObject* parent = nullptr);

    using PreflightPush = std::function<QCoro::Task<void>()>;
    // True when the restore committed; false at once while one runs, and false with errorText() set
    // when it fails. Never raises.
    QCoro::Task<bool> restoreFromCloud(PreflightPush preflight = {});
    // Whether this computer holds no business data yet (no product, customer, supplier, order,
    // purchase, employee or category). False when the database cannot tell.
    bool holdsNoBusinessData() const;
    // Whether the server's backup holds business rows: what an offer to restore after sign-in needs.
    // False when it cannot be read. Never raises.
    QCoro::Task<bool> backupHoldsBusinessRows();
    // The start-up look for a newer version of the program; true only when the user chose to install
    // one, which then takes over. Never raises.
    QCoro::Task<bool> checkForUpdate();

    bool isRestoring() const { return _isRestoring; }
    // The current step of a running restore, as the backup card shows it (untranslated).
    QString progress() const { return _progress; }
    // Rows present per table after the last restore.
    QMap<QString, int> lastCounts() const { return _lastCounts; }
    std::optional<QString> errorText() const { return _errorText; }
    int lastTotalRows() const;

    static constexpr const char* noConnectionMessage = "No internet connection.";
    static constexpr const char* sessionExpiredMessage = "Session expired. Please sign in again.";
    static constexpr const char* noBackupMessage = "The server did not return a backup.";
    // "<n> change(s) on this device …"
    static constexpr const char* pendingMessage =
        "change(s) on this device have not reached the server yet. Back up first, then restore.";
    static constexpr const char* uncountedMessage =
        "The changes on this device could not be counted. Back up first, then restore.";

signals:
    void changed();

private:
    void setProgress(const char* text);
    void fail(const QString& message);

    QPointer<SyncManager> _manager;
    bool _isRestoring = false;
    QString _progress;
    QMap<QString, int> _lastCounts;
    std::optional<QString> _errorText;
};
