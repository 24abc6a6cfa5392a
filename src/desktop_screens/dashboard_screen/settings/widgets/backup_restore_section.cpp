/*
 * Builds the cloud backup card and runs its two flows, the push and the restore. Whenever the sync
 * manager, the restore holder or the user provider announces a change, refresh() works out the
 * status line, the button texts and what may be clicked from them anew. The flows are coroutines
 * started by the clicks; the card can be destroyed while they wait, so they test guarded pointers
 * before going on. A restore asks its own question first, then hands the holder a push and a
 * second question as callbacks, and reads the outcome back from the holder.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/backup_restore_section.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"
#include "desktop_screens/sync/restore_result_dialog.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace {
QCoro::Task<bool> confirmRestore(QWidget* context) {
    MessageDialog::Question question;
    question.title = SettingsControls::text("Restore from cloud?");
    question.text = SettingsControls::text(
        "This replaces the data on THIS device with your latest cloud backup. Anything on this device that "
        "hasn't been backed up yet is pushed first, so nothing is lost. Product photos are not part of the "
        "backup and stay as they are.");
    question.objectName = QStringLiteral("restoreCloudDialog");
    question.noLabel = SettingsControls::text("Cancel");
    question.noName = QStringLiteral("restoreCloudCancel");
    question.yesLabel = SettingsControls::text("Restore");
    question.yesName = QStringLiteral("restoreCloudAccept");
    co_return co_await MessageDialog::ask(context, question);
}

// Only changes the server refused wait (and the rows that wait for them): they never reach it as
// they are, and a restore loses them. Each is named on a line of its own.
QCoro::Task<bool> confirmLosingRefused(QPointer<QWidget> context, QStringList refused) {
    // This is asked from inside the holder's restore, well after the click, so the widget may be
    // gone by then. With nowhere to ask, the answer is no: losing changes needs an explicit yes.
    if (!context) {
        co_return false;
    }
    MessageDialog::Question question;
    question.title = SettingsControls::text("Lose the changes the server refused?");
    question.text = SettingsControls::text(
        "The server refused these changes from this device, so they are not in your cloud backup:");
    // The list is the coroutine's own copy, taken by value so that it outlives a suspension, and
    // can therefore be moved on.
    question.listed = std::move(refused);
    question.textAfterList = SettingsControls::text("If you restore now, they will be lost.");
    question.objectName = QStringLiteral("loseRefusedDialog");
    question.noLabel = SettingsControls::text("Cancel");
    question.noName = QStringLiteral("loseRefusedCancel");
    question.yesLabel = SettingsControls::text("Restore and lose them");
    question.yesName = QStringLiteral("loseRefusedAccept");
    question.designWidth = 560;
    co_return co_await MessageDialog::ask(context, question);
}

// Ends without a push when the manager is gone. The result of flush() is dropped here, so a push
// that could not run does not stop the restore at this point.
QCoro::Task<void> pushBeforeRestore(QPointer<SyncManager> manager) {
    if (manager) {
        co_await manager->flush(false);
    }
}
} // namespace

BackupRestoreSection::BackupRestoreSection(SyncManager& manager, SyncProvider& restoreHolder,
                                           UserProvider& users, QWidget* parent)
    : QWidget(parent)
    , _manager(&manager)
    , _restore(&restoreHolder)
    , _users(&users) {
    setObjectName(QStringLiteral("backupRestoreSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("cloudBackupCard"));
    card->setProperty("role", "card");
    layout->addWidget(card);
    auto* column = new QVBoxLayout(card);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(card);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(SettingsControls::text("Cloud Backup"), card);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _status = new QLabel(card);
    _status->setObjectName(QStringLiteral("backupStatus"));
    _status->setProperty("role", "muted");
    texts->addWidget(title);
    texts->addWidget(_status);
    _backUp = new QPushButton(card);
    _backUp->setObjectName(QStringLiteral("backUpNowButton"));
    _backUp->setIcon(AppIcons::icon(QStringLiteral("cloud_upload"), AppTheme::primary()));
    _backUp->setCursor(Qt::PointingHandCursor);
    _restoreButton = new QPushButton(card);
    _restoreButton->setObjectName(QStringLiteral("restoreFromCloudButton"));
    _restoreButton->setProperty("variant", "primary");
    _restoreButton->setIcon(AppIcons::icon(QStringLiteral("download"), Qt::white));
    _restoreButton->setCursor(Qt::PointingHandCursor);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(_backUp);
    row->addWidget(_restoreButton);
    column->addLayout(row);
    _hint = new QLabel(SettingsControls::text("Use Restore after a reinstall or on a new computer."), card);
    _hint->setObjectName(QStringLiteral("restoreHint"));
    _hint->setProperty("role", "caption");
    column->addWidget(_hint);
    // Margins, spacings and the icon's pixmap depend on the scale, so they are set in this
    // callback and not where the widgets are made.
    DesignScale::bind(card, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(24), scale.h(18), scale.w(24), scale.h(18));
        column->setSpacing(scale.h(8));
        row->setSpacing(scale.w(14));
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("cloud_done"), AppTheme::primary(), scale.r(30)));
    });

    // A click handler cannot await, so the coroutine is handed to DetachedTask together with a
    // name for it.
    connect(_backUp, &QPushButton::clicked, this,
            [this] { DetachedTask::start(backUpNow(), QStringLiteral("Back up now")); });
    connect(_restoreButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(restore(), QStringLiteral("Restore backup")); });
    // The manager drives the status line and the push button, the holder the restore button, and
    // the users the owner's rights. The signals tell only of later changes, hence the first
    // refresh() by hand.
    connect(&manager, &SyncManager::changed, this, &BackupRestoreSection::refresh);
    connect(&restoreHolder, &SyncProvider::changed, this, &BackupRestoreSection::refresh);
    connect(&users, &UserProvider::changed, this, &BackupRestoreSection::refresh);
    refresh();
}

// False as well when nobody is signed in or the provider is gone, so in doubt the restore stays
// closed.
bool BackupRestoreSection::isOwner() const {
    return _users && _users->currentUser() && _users->currentUser()->isOwner();
}

// The first case that fits wins: a running sync hides the count, and waiting changes hide the time
// of the last run. With 3 changes waiting and no sync running it reads "3 change(s) waiting to
// back up"; with none waiting and a last run at 14:05, "All changes backed up · 14:05".
QString BackupRestoreSection::statusText() const {
    if (!_manager) {
        return QString();
    }
    if (_manager->isSyncing()) {
        return SettingsControls::text("Backing up…");
    }
    if (_manager->pendingCount() != 0) {
        return QString::number(_manager->pendingCount()) + QLatin1Char(' ') +
               SettingsControls::text("change(s) waiting to back up");
    }
    if (!_manager->lastSyncAt()) {
        return SettingsControls::text("Backing up automatically.");
    }
    return SettingsControls::text("All changes backed up") + QStringLiteral(" · ") +
           _manager->lastSyncAt()->toString(QStringLiteral("HH:mm"));
}

// Sets everything from the sources and reads nothing back from the widgets, so it may run at any
// time and any number of times. A missing user provider does not stop it, since isOwner() then
// answers false.
void BackupRestoreSection::refresh() {
    if (!_manager || !_restore) {
        return;
    }
    _status->setText(statusText());
    const bool backingUp = _manager->isSyncing();
    _backUp->setText(backingUp ? SettingsControls::text("Backing up…")
                               : SettingsControls::text("Back up now"));
    _backUp->setEnabled(!backingUp);
    const bool restoring = _restore->isRestoring();
    // The restore's own progress words, with how far the step is when known.
    QString label = SettingsControls::text("Restore from cloud");
    if (restoring && !_restore->progress().isEmpty()) {
        label = Lang::translate(_restore->progress());
        // The share is a fraction, and a negative one means that it is not known, which leaves the
        // words alone. A share of 0.426 is rounded to " 43 %".
        if (_restore->progressShare() >= 0) {
            label += QStringLiteral(" %1 %").arg(std::lround(_restore->progressShare() * 100));
        }
    }
    _restoreButton->setText(label);
    // Other users see the button greyed out and do not see the hint about when to use it.
    _restoreButton->setEnabled(isOwner() && !restoring);
    _hint->setVisible(isOwner());
}

QCoro::Task<void> BackupRestoreSection::backUpNow() {
    QPointer<BackupRestoreSection> self(this);
    QPointer<SyncManager> manager = _manager;
    // The button's enabled state is not enough: this method is public, and a run may have begun
    // elsewhere. Nothing is pushed while a restore is under way.
    if (!manager || manager->isRunning() || SyncOutcome::refusedWhileRestoring(this)) {
        co_return;
    }
    // The result says only whether a run took place, not whether everything arrived. The message
    // below therefore goes by the count of changes still waiting.
    const bool ran = co_await manager->flush(false);
    if (!self || !manager) {
        co_return;
    }
    if (!ran) {
        // A run that could not start (offline) counted nothing: what waits is counted now.
        manager->refreshPendingCount();
    }
    // What still waits is a warning: it has not been backed up.
    const int pending = manager->pendingCount();
    if (pending != 0) {
        AppNotifier::warning(this, QString::number(pending) + QLatin1Char(' ') +
                                       SettingsControls::text("change(s) still pending"));
    } else {
        AppNotifier::success(this, SettingsControls::text("Everything is backed up"));
    }
}

QCoro::Task<void> BackupRestoreSection::restore() {
    QPointer<BackupRestoreSection> self(this);
    // Tested again here because the disabled button only mirrors these conditions, and the method
    // can be called without it.
    if (!isOwner() || !_restore || _restore->isRestoring()) {
        co_return;
    }
    const bool confirmed = co_await confirmRestore(this);
    // A local guarded pointer, so that the steps after the long wait below need not reach the
    // holder through a card that may be gone.
    QPointer<SyncProvider> holder = _restore;
    if (!self || !confirmed || !holder) {
        co_return;
    }
    // This device's changes go first, so that the backup holds them (a push already running ends
    // before).
    QPointer<SyncManager> manager = _manager;
    // The lambda is not a coroutine itself but returns the task of a free function. That
    // function's parameters are copied into its own frame, whereas the captures of a coroutine
    // lambda would live only as long as the lambda object.
    const SyncProvider::PreflightPush preflight = [manager]() -> QCoro::Task<void> {
        return pushBeforeRestore(manager);
    };
    const QPointer<QWidget> context(this);
    const SyncProvider::LossQuestion askToLoseRefused = [context](QStringList refused) -> QCoro::Task<bool> {
        return confirmLosingRefused(context, std::move(refused));
    };
    const bool restored = co_await holder->restoreFromCloud(preflight, askToLoseRefused);
    // From here on the outcome is read from the holder (declined, error text, row count), so it
    // has to be alive as well as the card.
    if (!self || !holder) {
        co_return;
    }
    // "Cancel" to losing the refused changes keeps everything, as the first question's does.
    if (!restored && holder->wasDeclined()) {
        co_return;
    }
    // A declined restore has already left above, so this is a real failure. The holder's reason is
    // shown translated, or a general text when it gave none.
    if (!restored) {
        const QString reason = holder->errorText().value_or(QString());
        AppNotifier::error(this, reason.isEmpty() ? SettingsControls::text("Restore failed")
                                                  : Lang::translate(reason));
        co_return;
    }
    // With 1250 rows this begins "Restored 1250 records from your cloud backup."
    const QString restoredText =
        SettingsControls::text("Restored") + QLatin1Char(' ') + QString::number(holder->lastTotalRows()) +
        QLatin1Char(' ') +
        SettingsControls::text("records from your cloud backup. Restart the app to see everything.");
    // Rows the backup held but this device could not take are the owner's to know about, each by name.
    co_await RestoreResultDialog::show(this, *holder, restoredText);
}
