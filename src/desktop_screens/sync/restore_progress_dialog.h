#pragma once

#include "core/widgets/message_dialog.h"

#include <QPointer>

class QProgressBar;
class SyncProvider;

// Shows a running cloud restore over the window: its current step (as the restore holder words it)
// and how far that step is, with a bar that moves while it is not known. It cannot be dismissed: it
// closes itself when the restore ends, whatever the outcome. The window keeps answering under it,
// and nothing can be saved on the page behind it while the tables are being replaced.
class RestoreProgressDialog : public MessageDialog {
    Q_OBJECT
public:
    RestoreProgressDialog(QWidget* parent, SyncProvider& restore);

    // Opened over the context's window while the restore runs; answers at once when it does not run.
    static void showWhileRestoring(QWidget* context, SyncProvider& restore);

    void reject() override;

private:
    void follow();

    QPointer<SyncProvider> _restore;
    QProgressBar* _bar;
};
