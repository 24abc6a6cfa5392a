#pragma once

#include "services/backup_rebuild.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class SyncManager;
class UserProvider;

// The cloud restore: rebuilds the local tables from the account server's full backup.
//
// A restore first lets a running push end and runs the preflight push it is given (the backup card
// pushes this device's changes); while it downloads and rebuilds no run of the manager starts. It
// then counts the changes still waiting: when any is left, or they cannot be counted, it refuses and
// changes nothing, since the backup would overwrite them, naming the tables they wait in and the
// server's reason where it refused one (BackupRebuild::Waiting). When what waits is only creates the
// server refused and the rows that wait for them (a sale of a refused product), which will never go
// as they are, the caller's question (when it gives one) may let them go: on yes the restore goes on
// and they are lost with the replaced tables.
//
// The backup is received once into a private file (BackupFile), never into memory, and read from it
// row by row: the look that decides whether to offer a restore (backupHoldsBusinessRows) keeps the
// file, and a restore that follows soon, with nothing written here since, rebuilds from it instead of
// downloading it again. The rebuild (BackupRebuild) runs on the database's writer thread, so the
// window keeps answering; progressShare() tells how far the download and then the rebuild are. It
// counts again inside its transaction and refuses when anything was written here during the
// download; an answer that is no backup of the signed-in shop (not "success", no "data" object, no
// readable account of the signed-in user among its users) or that cannot be read to its end undoes
// it all. Rows of the backup it cannot take are skipped and counted per table (lastSkipped), the first
// of them named with the reason (lastSkippedRows). The file
// goes when the restore ends, whatever the outcome. After a restore that committed, the holder binds
// the signed-in session to the restored account itself, whoever started the restore.
//
// From its start to its end no change that begins with a server call may start (RestoreGate): a
// deletion is refused before the server hears of it. One that began before waits to end before the
// changes are counted. What the program writes by itself meanwhile (a pull, labels, a screen's push)
// waits for the end; pushes go on until the changes still waiting are counted.
class SyncProvider : public QObject {
    Q_OBJECT
public:
    SyncProvider(SyncManager* manager, UserProvider* users, QObject* parent = nullptr);

    using PreflightPush = std::function<QCoro::Task<void>()>;
    // Asked when only changes the server refused wait, each of them named, row by row ("Product Tea:
    // <the server's reason>", "Order #ORD-12 (waits for Product Tea)"); true lets them go.
    using LossQuestion = std::function<QCoro::Task<bool>(QStringList refused)>;
    // True when the restore committed; false at once while one runs, and false with errorText() set
    // when it fails or the question was answered no (wasDeclined()). Never raises.
    QCoro::Task<bool> restoreFromCloud(PreflightPush preflight = {}, LossQuestion askToLoseRefused = {});
    // Whether this computer holds no business data yet (no product, customer, supplier, order,
    // purchase, employee or category). False when the database cannot tell.
    bool holdsNoBusinessData() const;
    // Whether the server's backup holds business rows: what an offer to restore after sign-in needs.
    // It waits for a running push first, receives the backup into its file and reads it up to the
    // first business row; the file is kept for the restore asked next. False when it cannot be
    // received or read (lookError() then says why). Never raises.
    QCoro::Task<bool> backupHoldsBusinessRows();
    // Whether backupHoldsBusinessRows is at work, and how much of the backup it has received: the
    // bytes so far and the size the server announced (below 0 when it announced none).
    bool isLookingAtBackup() const { return _looking; }
    qint64 lookReceived() const { return _lookReceived; }
    qint64 lookTotal() const { return _lookTotal; }
    // Why the last backupHoldsBusinessRows could not tell (the backup could not be received or read);
    // nothing when it could, or when it did not try (offline, signed out).
    std::optional<QString> lookError() const { return _lookError; }
    // Removes the backup kept by backupHoldsBusinessRows (the offer was declined).
    void forgetReceivedBackup();
    // How long a kept backup may wait for its restore before it is received again.
    static constexpr qint64 keptBackupSeconds = 10 * 60;
    // The start-up look for a newer version of the program; true only when the user chose to install
    // one, which then takes over. Never raises.
    QCoro::Task<bool> checkForUpdate();

    bool isRestoring() const { return _isRestoring; }
    // The restore's sentence, translated, while a restore runs: a push the user asks for meanwhile is
    // refused with it (a write is, by the restore itself). Nothing otherwise.
    static std::optional<QString> refusalWhileRestoring();
    // The current step of a running restore, as the backup card shows it (untranslated).
    QString progress() const { return _progress; }
    // How far the current step is, from 0 to 1, while the backup downloads or the tables are rebuilt;
    // below 0 when that is not known.
    double progressShare() const { return _share; }
    // Rows present per table after the last restore.
    QMap<QString, int> lastCounts() const { return _lastCounts; }
    // Rows of the last restore's backup that could not be taken, per table (only tables that lost
    // rows).
    QMap<QString, int> lastSkipped() const { return _lastSkipped; }
    // The first of those rows, each named with why it was not taken (BackupRebuild::SkippedRow).
    QList<BackupRebuild::SkippedRow> lastSkippedRows() const { return _lastSkippedRows; }
    // How many rows the last restore did not take, named or not.
    int lastSkippedTotal() const;
    // "shifts 2, orders 1": the tables that lost rows and how many; empty when none did.
    QString skippedSummary() const;
    std::optional<QString> errorText() const { return _errorText; }
    // Whether the last restore ended because the question about the refused changes was answered no.
    bool wasDeclined() const { return _declined; }
    int lastTotalRows() const;

    static constexpr const char* noConnectionMessage = "No internet connection.";
    static constexpr const char* sessionExpiredMessage = "Session expired. Please sign in again.";
    static constexpr const char* noBackupMessage = "The server did not return a backup.";
    static constexpr const char* notYourShopMessage =
        "The backup does not hold the signed-in account. Nothing was changed.";
    // Follows the reason of a download that was given up (an answer too large to read).
    static constexpr const char* notRestoredMessage =
        "Nothing was restored: the data on this device is as it was.";
    // A download that broke off, or ended before the length it announced.
    static constexpr const char* cutShortMessage =
        "The download was cut short. Nothing was restored: the data on this device is as it was.";
    static constexpr const char* uncountedMessage =
        "The changes on this device could not be counted. Back up first, then restore.";
    static constexpr const char* keptRefusedMessage =
        "Nothing was restored: the changes the server refused stay on this device.";

signals:
    void changed();

private:
    void setProgress(const char* text);
    void fail(const QString& message);
    void setShare(double share);
    void setLooking(bool looking);
    void setLookReceived(qint64 received, qint64 total);
    // Whether the backup's file holds a business row, or why it cannot be read.
    struct RowsFound {
        bool holds = false;
        std::optional<QString> failure;
    };
    static RowsFound readsBusinessRows(const QString& path);
    // A backup received ahead of its restore.
    struct KeptBackup {
        QString path;
        BackupRebuild::WriteMark mark;
        QDateTime receivedAt;
    };
    // The backup to rebuild from: the kept one when it is fresh and nothing was written since its
    // download began, else one received now. Raises as the download does.
    QCoro::Task<QString> receivedBackup(QString token, BackupRebuild::WriteMark since,
                                        std::optional<KeptBackup> kept);
    // The rebuild's reading of the backup, for the signed-in account; it tells how far it read
    // through `share`.
    BackupRebuild::Source rebuildSource(const QString& path, std::shared_ptr<std::atomic<double>> share) const;

    QPointer<SyncManager> _manager;
    QPointer<UserProvider> _users;
    bool _isRestoring = false;
    QString _progress;
    double _share = -1;
    std::optional<KeptBackup> _kept;
    bool _looking = false;
    qint64 _lookReceived = 0;
    qint64 _lookTotal = -1;
    std::optional<QString> _lookError;
    QMap<QString, int> _lastCounts;
    QMap<QString, int> _lastSkipped;
    QList<BackupRebuild::SkippedRow> _lastSkippedRows;
    std::optional<QString> _errorText;
    bool _declined = false;
};
