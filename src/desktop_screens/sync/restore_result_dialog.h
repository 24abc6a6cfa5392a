#pragma once

#include "core/widgets/message_dialog.h"

#include <QCoroTask>

class SyncProvider;

// What a restore that committed tells the owner. When rows of the backup were left out, a dialog that
// stays until it is closed names each of them with why ("Customer Ali Khan: another customer has the
// e-mail ali@shop.test"), the first ones the restore named, and counts the rest per table. When none
// was, a success toast says how many records came back.
class RestoreResultDialog : public MessageDialog {
    Q_OBJECT
public:
    // restoredText: "Restored 18 records …", translated.
    RestoreResultDialog(QWidget* parent, const SyncProvider& restore, const QString& restoredText);

    // The dialog (over the context's window) or the toast, as above; ends when the dialog has closed.
    static QCoro::Task<void> show(QWidget* context, const SyncProvider& restore, QString restoredText);
};
