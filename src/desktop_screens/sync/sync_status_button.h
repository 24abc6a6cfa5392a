#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QPushButton>

class ProgressRing;
class SyncManager;
class SyncStatus;
class UserProvider;
class QLabel;

// The header's synchronisation button; it shows what the sync status holder says. While a push runs
// a small ring and "Syncing", and it is disabled; with nothing waiting a cloud-done sign and
// "Synced"; otherwise a cloud-upload sign and "Sync (n)". A click starts a push. When the session has
// no token to send with, a lock and "Sign in again to send changes", and a click asks for the password
// (SignInAgainDialog) and then sends. When only changes the server refused for good wait (its
// tooltip names them with the server's reason), a click lists them and offers to give them up. The
// till's header shows it only in the sign-in state.
class SyncStatusButton : public QPushButton {
    Q_OBJECT
public:
    enum class Shown { always, onlyWhenSignInNeeded };
    // The user and the sync manager serve the sign-in again and the push after it.
    SyncStatusButton(SyncStatus& status, UserProvider& users, SyncManager& manager, QWidget* parent = nullptr,
                     Shown shown = Shown::always);

    QString caption() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void clicked();
    // Lists the refused changes and, when the user agrees, gives them up.
    QCoro::Task<void> offerToGiveUp();

    QPointer<SyncStatus> _status;
    QPointer<UserProvider> _users;
    QPointer<SyncManager> _manager;
    ProgressRing* _ring;
    QLabel* _icon;
    QLabel* _text;
    bool _shown = false;
    Shown _when;
};
