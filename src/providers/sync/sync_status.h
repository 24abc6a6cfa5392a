#pragma once

#include "services/refused_rows.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SyncManager;

// When automatic pushes start, and what the header's sync button shows; the trigger and the button
// only pass their events here and draw what it says.
//
// An automatic push starts only while a user is signed in and the machine is online, and the
// manager keeps its own minute between automatic runs. Events: the first frame (badge, then push),
// the 300-second timer (push), the network coming back (badge, then push; being online at start is
// not a return), the server serving again after it failed a request (badge, then push: what it
// failed goes as soon as it serves, as after a lost answer, not with the next timer), a user signed
// in (by the login, the stored session or the PIN-only resume: badge,
// then push, so what a run before a restart left unsent goes at once), the window minimised or
// hidden (push), the program active again after that (badge, then push). A focus loss alone starts
// nothing.
class SyncStatus : public QObject {
    Q_OBJECT
public:
    static constexpr int periodSeconds = 300;

    using Test = std::function<bool()>;
    SyncStatus(SyncManager& manager, Test signedIn, Test online, QObject* parent = nullptr);

    // Trigger events.
    void firstFrame();
    void timerFired();
    void networkReported(bool online);
    // The server answered without a failure after it failed one (5xx).
    void serverServesAgain();
    // The signed-in user may have changed: a sign-in is the step from nobody to somebody.
    void userReported();
    void windowMinimizedOrHidden();
    void windowActivated();
    void focusLost() {}

    // The button.
    // signInNeeded: the session has no token, so nothing can be sent until the user signs in again;
    // tapping then asks for the password (the screen's part) instead of starting a push.
    enum class Face { syncing, synced, pending, signInNeeded };
    Face face() const;
    int pendingCount() const;
    // "Syncing" / "Synced" / "Sign in again to send changes" (translated by the caller), "Sync (n)"
    // (as it stands).
    QString label() const;
    // The waiting changes' tooltip names the rows that wait for an account with the right to send
    // them, and the changes the server refused for good with its reason, in the language shown; each
    // name cut to a line's part (RowNames::shortened).
    QString tooltip() const;
    bool labelIsTranslated() const { return face() != Face::pending; }
    bool canTap() const { return face() != Face::syncing; }
    // Starts a run that is not automatic; nothing while one runs, nor while a sign-in is needed, nor
    // while only changes the server refused wait (sending them again changes nothing: a tap offers to
    // give them up instead, the screen's part).
    void tap();

    // The changes the server refused for good and the rows that wait for them (RefusedRows), each
    // named with the server's reason ("Purchase #12: The reference is required (422)").
    QList<RefusedRows::Row> refusedChanges() const;
    // Only those wait, nothing that a push could still send.
    bool onlyRefusedWait() const;
    // Why the signed-in account may not give up these changes (SyncManager::giveUpRefusal: it lacks
    // the delete right of a kind of row among them); nothing when it may.
    std::optional<QString> giveUpRefusal(const QList<RefusedRows::Row>& listed) const;
    // Gives up those of the listed changes that are still refused (SyncManager::giveUp); answers how
    // many went. Raises the refusal above, or the database's errors, and then nothing is given up.
    int giveUpRefused(const QList<RefusedRows::Row>& listed);

    // The names of the rows that wait for an account with the right to send them (a cashier's session
    // holding a product the owner edited here): the tooltip of waiting changes names them.
    using Names = std::function<QStringList()>;
    void setWaitingForRights(Names names) { _waitingForRights = std::move(names); }
    // Those rows may be others now (a push ended).
    void waitingForRightsChanged() { emit changed(); }
    // The button's first frame: the badge.
    void refreshBadge();

    // The automatic pushes started (for the log and the tests).
    int automaticStarts() const { return _automaticStarts; }

signals:
    void changed();

private:
    bool startAutomatic(const QString& reason);

    QPointer<SyncManager> _manager;
    Test _signedIn;
    Test _online;
    Names _waitingForRights;
    bool _wasOnline = true;
    bool _wasSignedIn = false;
    bool _awayFromScreen = false;
    int _automaticStarts = 0;
};
