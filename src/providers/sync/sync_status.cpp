/*
 * Starts background pushes when the app's surroundings change, and puts the manager's state into
 * the words a sync badge shows. The event methods compare each report with a remembered flag, so a
 * repeated report starts nothing; those that pass go through startAutomatic, which checks the
 * session and the network first. On the display side, label, tooltip and tap depend on face, so
 * they agree on one state. Counts, refused rows and the push itself stay with the manager, and
 * each path copes with its absence.
 */
#include "providers/sync/sync_status.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "providers/sync/sync_manager.h"
#include "services/row_names.h"

#include <QDebug>

SyncStatus::SyncStatus(SyncManager& manager, Test signedIn, Test online, QObject* parent)
    : QObject(parent)
    , _manager(&manager)
    , _signedIn(std::move(signedIn))
    , _online(std::move(online)) {
    // Somebody signed in before this holder was made is no sign-in of its own (the first frame
    // covers it).
    _wasSignedIn = _signedIn();
    // Both signals are passed on as this object's own, so a view of the badge need listen only
    // here.
    connect(&manager, &SyncManager::changed, this, &SyncStatus::changed);
    connect(&manager, &SyncManager::signInNeededChanged, this, &SyncStatus::changed);
}

// True means a push was started, not that it succeeded: the task is detached and its outcome is
// not read here. The reason serves the log alone, and attempts stopped by the tests are not
// counted.
bool SyncStatus::startAutomatic(const QString& reason) {
    if (!_manager || !_signedIn() || !_online()) {
        return false;
    }
    qInfo().noquote() << "Automatic sync (" + reason + ")";
    ++_automaticStarts;
    DetachedTask::start(_manager->flush(true), QStringLiteral("Automatic sync"));
    return true;
}

void SyncStatus::refreshBadge() {
    if (_manager) {
        _manager->refreshPendingCount();
    }
}

// The count is refreshed apart from the push, so the badge is also right when offline or signed
// out, where startAutomatic does nothing.
void SyncStatus::firstFrame() {
    refreshBadge();
    startAutomatic(QStringLiteral("first frame"));
}

void SyncStatus::timerFired() {
    startAutomatic(QStringLiteral("timer"));
}

void SyncStatus::networkReported(bool online) {
    // Only the step from offline to online counts: after a false, the reports true, true start one
    // push, at the first.
    const bool cameBack = online && !_wasOnline;
    _wasOnline = online;
    if (cameBack) {
        refreshBadge();
        startAutomatic(QStringLiteral("back online"));
    }
}

void SyncStatus::serverServesAgain() {
    refreshBadge();
    startAutomatic(QStringLiteral("the server serves again"));
}

void SyncStatus::userReported() {
    const bool signedIn = _signedIn();
    const bool cameIn = signedIn && !_wasSignedIn;
    // Stored on sign-out too, otherwise the next sign-in would not be seen as one.
    _wasSignedIn = signedIn;
    if (cameIn) {
        refreshBadge();
        startAutomatic(QStringLiteral("signed in"));
    }
}

void SyncStatus::windowMinimizedOrHidden() {
    // Minimizing and then hiding may both report; the first sets the flag and the second ends here
    // until windowActivated clears it.
    if (_awayFromScreen) {
        return;
    }
    _awayFromScreen = true;
    startAutomatic(QStringLiteral("paused"));
}

void SyncStatus::windowActivated() {
    if (!_awayFromScreen) {
        return; // focus coming back after a focus loss alone
    }
    _awayFromScreen = false;
    refreshBadge();
    startAutomatic(QStringLiteral("resumed"));
}

// The order decides: a running push hides the need to sign in, and that need hides the count. With
// nobody signed in, the count alone chooses between synced and pending.
SyncStatus::Face SyncStatus::face() const {
    if (_manager && _manager->isSyncing()) {
        return Face::syncing;
    }
    if (_manager && _manager->needsSignIn() && _signedIn()) {
        return Face::signInNeeded;
    }
    return pendingCount() < 1 ? Face::synced : Face::pending;
}

int SyncStatus::pendingCount() const {
    return _manager ? _manager->pendingCount() : 0;
}

QString SyncStatus::label() const {
    switch (face()) {
    case Face::syncing:
        return QStringLiteral("Syncing");
    case Face::synced:
        return QStringLiteral("Synced");
    case Face::signInNeeded:
        return QStringLiteral("Sign in again to send changes");
    case Face::pending:
        break;
    }
    // The text is translated with its %1 still in place and the number filled in afterwards, so
    // the translation must keep the placeholder.
    return Lang::translate(QStringLiteral("Sync (%1)")).arg(pendingCount());
}

QString SyncStatus::tooltip() const {
    switch (face()) {
    case Face::syncing:
        return QStringLiteral("Syncing…");
    case Face::synced:
        return QStringLiteral("All synced");
    case Face::signInNeeded:
        return QStringLiteral("This session has no sign-in to send with. Click to enter your password.");
    case Face::pending:
        break;
    }
    // Caps both lists below: 7 refused rows give five names and "+2 more", 7 waiting ones five
    // names and ", +2".
    constexpr qsizetype named = 5;
    const QList<RefusedRows::Row> refused = refusedChanges();
    QString tip = Lang::translate(onlyRefusedWait() ? QStringLiteral("%1 change(s) the server refused — tap to review")
                                                    : QStringLiteral("%1 change(s) pending — tap to sync"))
                      .arg(pendingCount());
    if (!refused.isEmpty()) {
        tip += QLatin1Char('\n') + Lang::translate(QStringLiteral("Refused by the server:"));
        for (qsizetype at = 0; at < refused.size() && at < named; ++at) {
            tip += QStringLiteral("\n• ") + refused.at(at).name;
        }
        if (refused.size() > named) {
            tip += QStringLiteral("\n• ") + Lang::translate(QStringLiteral("+%1 more")).arg(refused.size() - named);
        }
    }
    const QStringList waiting = _waitingForRights ? _waitingForRights() : QStringList();
    if (!waiting.isEmpty()) {
        QStringList shown;
        for (const QString& name : waiting.mid(0, named)) {
            shown.append(RowNames::shortened(name, RowNames::nameLength));
        }
        QString names = shown.join(QStringLiteral(", "));
        if (waiting.size() > named) {
            names += QStringLiteral(", +%1").arg(waiting.size() - named);
        }
        tip += QLatin1Char('\n') +
               Lang::translate(QStringLiteral("Waiting for an account with the right to send them: %1"))
                   .arg(names);
    }
    return tip;
}

void SyncStatus::tap() {
    // When the session needs a sign-in, or all that waits was refused, a tap starts no push.
    if (!_manager || !canTap() || face() == Face::signInNeeded || onlyRefusedWait()) {
        return;
    }
    DetachedTask::start(_manager->flush(false), QStringLiteral("Sync"));
}

QList<RefusedRows::Row> SyncStatus::refusedChanges() const {
    return _manager ? _manager->refusedChanges() : QList<RefusedRows::Row>();
}

bool SyncStatus::onlyRefusedWait() const {
    // The pending face needs a count of at least 1, which is 0 without a manager, so the pointer
    // is set whenever the right side runs.
    return face() == Face::pending && _manager->onlyRefusedWait();
}

std::optional<QString> SyncStatus::giveUpRefusal(const QList<RefusedRows::Row>& listed) const {
    // Without a manager the answer is a refusal rather than nothing, matching giveUpRefused, which
    // then gives up no row and returns 0.
    if (!_manager) {
        return Lang::translate(QStringLiteral("You don't have permission to give up these changes."));
    }
    return _manager->giveUpRefusal(listed);
}

int SyncStatus::giveUpRefused(const QList<RefusedRows::Row>& listed) {
    return _manager ? _manager->giveUp(listed) : 0;
}
