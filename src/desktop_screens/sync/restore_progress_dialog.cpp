/*
 * Mirrors a running restore in a dialog. The constructor connects the changed signal of
 * SyncProvider to follow(), which copies the step's text and share into the dialog and closes it
 * once isRestoring() is false. reject() tests the same condition, so Esc and follow() agree on
 * when the dialog may go.
 */
#include "desktop_screens/sync/restore_progress_dialog.h"

#include "core/localization/app_language.h"
#include "providers/sync/sync_provider.h"

#include <QProgressBar>
#include <cmath>

RestoreProgressDialog::RestoreProgressDialog(QWidget* parent, SyncProvider& restore)
    : MessageDialog(parent, Lang::translate(QStringLiteral("Restoring your data")),
                    Lang::translate(restore.progress()), 440)
    , _restore(&restore)
    , _bar(new QProgressBar) {
    setObjectName(QStringLiteral("restoreProgressDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    _bar->setObjectName(QStringLiteral("restoreProgressBar"));
    _bar->setTextVisible(true);
    addContent(_bar);
    connect(&restore, &SyncProvider::changed, this, &RestoreProgressDialog::follow);
    // The QPointer is already null when destroyed arrives; done() closes the dialog without going
    // through reject().
    connect(&restore, &QObject::destroyed, this, [this] { done(QDialog::Rejected); });
    // Fills in the bar before the first signal.
    follow();
}

void RestoreProgressDialog::showWhileRestoring(QWidget* context, SyncProvider& restore) {
    if (!restore.isRestoring()) {
        return;
    }
    (new RestoreProgressDialog(context, restore))->open();
}

void RestoreProgressDialog::reject() {
    // Esc does not end a restore: the dialog goes when the restore does.
    if (!_restore || !_restore->isRestoring()) {
        MessageDialog::reject();
    }
}

void RestoreProgressDialog::follow() {
    if (!_restore || !_restore->isRestoring()) {
        done(QDialog::Accepted);
        return;
    }
    setText(Lang::translate(_restore->progress()));
    const double share = _restore->progressShare();
    if (share < 0) {
        // Equal bounds make QProgressBar a busy indicator.
        _bar->setRange(0, 0);
    } else {
        // An unknown step may have left the range at 0 to 0. A share of 0.256 shows as 26.
        _bar->setRange(0, 100);
        _bar->setValue(static_cast<int>(std::lround(share * 100)));
    }
}
