#pragma once

#include "providers/sync/sync_report.h"

class QWidget;

// The toast after a list's Sync button: "Sync completed" only when everything reached the server;
// when nothing could be sent, why (nothingSent); otherwise an error with the number of changes still
// pending.
class SyncOutcome {
public:
    static void notify(QWidget* context, const SyncReport& report);
    // Nothing could be sent: "You're offline" (a warning) only while the computer is offline; online,
    // the session has no sign-in token to send with (signed in offline, or the token not kept over a
    // restart), and the warning says to sign in again.
    static void nothingSent(QWidget* context);
    // Whether a restore runs: a sync the user asks for meanwhile is refused, saying why (an error).
    static bool refusedWhileRestoring(QWidget* context);
};
