/*
 * Derives the connection state from ServerReachability, whose signals start or stop a repeating
 * probe. The probe's own result is not used: its outcome comes back through the same signals, as
 * with any other request.
 */
#include "core/network/server_answer_monitor.h"

#include "core/network/server_probe.h"
#include "core/network/server_reachability.h"
#include "core/shell/detached_task.h"

#include <QDebug>
#include <QPointer>

ServerAnswerMonitor::ServerAnswerMonitor(QObject* parent)
    : ConnectivityMonitor(parent) {
    _probe.setInterval(defaultProbeInterval);
    connect(&_probe, &QTimer::timeout, this, &ServerAnswerMonitor::probe);
    connect(&ServerReachability::instance(), &ServerReachability::changed, this,
            &ServerAnswerMonitor::followAnswers);
    connect(&ServerReachability::instance(), &ServerReachability::failingChanged, this,
            &ServerAnswerMonitor::followFailures);
    // Signals tell only of later events, so a server already failing or silent at this point needs
    // this check.
    probeWhileNeeded();
}

void ServerAnswerMonitor::probeWhileNeeded() {
    const ServerReachability& reachability = ServerReachability::instance();
    if (!reachability.lastAnswered() || reachability.serverFailing()) {
        // Starting a running timer would begin its interval again, and frequent signals could put
        // the probe off without end.
        if (!_probe.isActive()) {
            _probe.start();
        }
    } else {
        _probe.stop();
    }
}

// Does not emit reported(), because isConnected() depends only on whether the server answers.
void ServerAnswerMonitor::followFailures(bool failing) {
    qInfo().noquote() << (failing ? QStringLiteral("The account server fails; asking again until it serves")
                                  : QStringLiteral("The account server serves again"));
    probeWhileNeeded();
}

bool ServerAnswerMonitor::isConnected() const {
    return ServerReachability::instance().lastAnswered();
}

void ServerAnswerMonitor::setProbeInterval(std::chrono::milliseconds interval) {
    _probe.setInterval(interval);
}

void ServerAnswerMonitor::followAnswers(bool answered) {
    qInfo().noquote() << (answered ? QStringLiteral("The account server answers again")
                                   : QStringLiteral("The account server does not answer; working offline"));
    probeWhileNeeded();
    emit reported(answered);
}

void ServerAnswerMonitor::probe() {
    // With an interval shorter than a request takes, ticks would pile up probes; those arriving
    // during one are dropped.
    if (_probing) {
        return;
    }
    _probing = true;
    DetachedTask::start(probeOnce(), QStringLiteral("Server probe"));
}

QCoro::Task<void> ServerAnswerMonitor::probeOnce() {
    // The monitor can be deleted during the wait, so its member is touched afterwards only if it
    // still exists.
    QPointer<ServerAnswerMonitor> self(this);
    // Still no answer: the reachability keeps saying so.
    co_await ServerProbe::answers();
    if (self) {
        _probing = false;
    }
}
