#pragma once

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
// (SignInAgainDialog) and then sends. The till's header shows it only in that last state.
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

    QPointer<SyncStatus> _status;
    QPointer<UserProvider> _users;
    QPointer<SyncManager> _manager;
    ProgressRing* _ring;
    QLabel* _icon;
    QLabel* _text;
    bool _shown = false;
    Shown _when;
};
