#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

// The cloud restore: rebuilds the local tables from the account server's full backup. This version
// checks the connection and the session, then says plainly that the restore is not available yet.
class SyncProvider : public QObject {
    Q_OBJECT
public:
    explicit SyncProvider(QObject* parent = nullptr);

    // True when the restore succeeded; false at once while one runs, and false with errorText() set
    // when it fails.
    QCoro::Task<bool> restoreFromCloud();
    // Whether this computer holds no business data yet (no product, customer, supplier, order,
    // purchase, employee or category): the condition of the restore offer after an owner's sign-in.
    // False when the database cannot tell.
    bool holdsNoBusinessData() const;
    // The start-up look for a newer version of the program; true only when the user chose to install
    // one, which then takes over. Never raises.
    QCoro::Task<bool> checkForUpdate();

    bool isSyncing() const { return _isSyncing; }
    QString statusText() const { return _statusText; }
    QMap<QString, int> counts() const { return _counts; }
    std::optional<QString> errorText() const { return _errorText; }
    // Rows written by the last restore, over all tables.
    int lastTotalRows() const { return _lastTotalRows; }

    static constexpr const char* noConnectionMessage = "No internet connection.";
    static constexpr const char* sessionExpiredMessage = "Session expired. Please sign in again.";
    static constexpr const char* unavailableMessage =
        "Restoring from the cloud is not available in this version yet.";

signals:
    void changed();

private:
    void fail(const QString& message);

    bool _isSyncing = false;
    QString _statusText;
    QMap<QString, int> _counts;
    std::optional<QString> _errorText;
    int _lastTotalRows = 0;
};
