#pragma once

#include <QObject>

// What the account server's last answers say about reaching it. Every request the request helper
// sends reports here whether it got an HTTP answer (whatever its status) or none (refused, no route,
// out of time).
//
// A push run asks for a run scope: once three requests in a row got no answer within it, the rest
// of the run sends nothing (the request helper refuses at once), so a dead server costs three time
// limits and not one per waiting row. Answers with a server failure (5xx) are answers and break the
// row; the server then counts as failing until an answer without one, so that what it failed is sent
// again once it serves, as after a lost answer.
class ServerReachability : public QObject {
    Q_OBJECT
public:
    static constexpr int unansweredLimit = 3;

    static ServerReachability& instance();

    // An answer without a server failure.
    void recordAnswer();
    // An answer with a server failure (5xx).
    void recordServerFailure();
    void recordNoAnswer();

    // True until a request gets no answer, and again after the next one that does.
    bool lastAnswered() const { return _lastAnswered; }
    // True from an answer with a server failure until the next answer without one (or until a request
    // gets no answer, which takes over).
    bool serverFailing() const { return _serverFailing; }

    // Run scope of a push run. Scopes do not nest: a second start restarts the count.
    void startRun();
    void endRun();
    // Inside a run, after the limit of unanswered requests in a row: nothing more is sent.
    bool runGivenUp() const { return _inRun && _unansweredInRun >= unansweredLimit; }

signals:
    // The last outcome turned from answered to unanswered or back.
    void changed(bool answered);
    // serverFailing() turned on (a server failure after answers without one), or off again by an
    // answer without one; a request that gets no answer ends it without a word (changed() tells).
    void failingChanged(bool failing);

private:
    explicit ServerReachability(QObject* parent = nullptr);

    bool _lastAnswered = true;
    bool _serverFailing = false;
    bool _inRun = false;
    int _unansweredInRun = 0;
};
