#pragma once

#include <QPointer>

class AppProviders;
class SettingsProvider;
class SyncManager;
class SyncProvider;
class UserProvider;

// The holders the sign-in screens read: the session, the settings (the PIN and its attempts), the
// sync manager (what waits goes once a session can send) and the sync holder (the update check, the
// offer of a cloud restore). Held weakly, as the sign-in's steps outlast a screen.
struct SignInHolders {
    // The sign-in's share of the program's holders.
    static SignInHolders of(AppProviders& providers);

    QPointer<UserProvider> user;
    QPointer<SettingsProvider> settings;
    QPointer<SyncManager> syncManager;
    QPointer<SyncProvider> sync;
};
