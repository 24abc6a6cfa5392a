#pragma once

#include "providers/sync/sync_report.h"

class QWidget;

// The toast after a list's Sync button: "Sync completed" only when everything reached the server;
// "You're offline" (a warning) when nothing could be sent; otherwise an error with the number of
// changes still pending.
class SyncOutcome {
public:
    static void notify(QWidget* context, const SyncReport& report);
};
