#pragma once

class AppProviders;
class NetworkProvider;
class SettingsProvider;
class SyncManager;
class SyncStatus;
class UserProvider;

// The holders the frame of a management screen reads: the side menu (the user's rights, the finance
// switch) and the header (the user, the online flag, the synchronisation button). The code that builds
// the screens hands them over; they outlive every screen.
struct FrameHolders {
    // The frame's share of the program's holders.
    static FrameHolders of(AppProviders& providers);

    UserProvider& user;
    SettingsProvider& settings;
    NetworkProvider& network;
    SyncStatus& syncStatus;
    SyncManager& syncManager;
};
