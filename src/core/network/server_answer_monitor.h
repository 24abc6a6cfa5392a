#pragma once

#include "core/network/connectivity_monitor.h"

#include <QCoroTask>
#include <QTimer>
#include <chrono>

// The connectivity monitor of a system that cannot report its network state: the account server's
// last answer decides. A request that gets no answer turns it offline; while offline, a small
// request (the latest release, which needs no sign-in) is sent every probe interval, and the next
// answer of any request turns it online again. Reports each change. An answer with a server failure
// (5xx) leaves it online but starts the same probe, until an answer without one says the server
// serves again (ServerReachability tells who sends what waits).
class ServerAnswerMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultProbeInterval{30};

    explicit ServerAnswerMonitor(QObject* parent = nullptr);

    bool isConnected() const override;

    void setProbeInterval(std::chrono::milliseconds interval);

private:
    void followAnswers(bool answered);
    void followFailures(bool failing);
    // Probes while the server does not answer or fails; stops otherwise.
    void probeWhileNeeded();
    void probe();
    QCoro::Task<void> probeOnce();

    QTimer _probe;
    bool _probing = false;
};
