#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class SyncManager;
class SyncProvider;
class UserProvider;

// The "Cloud Backup" card: whether this computer's changes have reached the account server, "Back up
// now" (a push of the synchronisation manager) for anyone, and "Restore from cloud" for the owner,
// which replaces this computer's data with the server's backup after a confirmation. It keeps no
// state of its own: it follows the synchronisation manager, the restore holder and the signed-in
// user's role.
class BackupRestoreSection : public QWidget {
    Q_OBJECT
public:
    BackupRestoreSection(SyncManager& manager, SyncProvider& restore, UserProvider& users,
                         QWidget* parent = nullptr);

    QCoro::Task<void> backUpNow();
    QCoro::Task<void> restore();

    // The status line: "Backing up…", the pending count, "Backing up automatically." or the last run.
    QString statusText() const;

private:
    void refresh();
    bool isOwner() const;

    QPointer<SyncManager> _manager;
    QPointer<SyncProvider> _restore;
    QPointer<UserProvider> _users;
    QLabel* _status = nullptr;
    QPushButton* _backUp = nullptr;
    QPushButton* _restoreButton = nullptr;
    QLabel* _hint = nullptr;
};
