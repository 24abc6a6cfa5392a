#pragma once

#include "providers/sync_report.h"

#include <QList>
#include <coroutine>
#include <utility>

// Keeps the pushes of one state holder to one at a time: a caller that asks for a push while one
// runs waits for that one to end and takes its report instead of sending the same rows again.
class PushGate {
public:
    // What a caller awaits to join the running push.
    class Join {
    public:
        explicit Join(PushGate& gate)
            : _gate(gate) {}
        bool await_ready() const noexcept { return !_gate._running; }
        void await_suspend(std::coroutine_handle<> waiting) {
            _waiting = waiting;
            _gate._joined.append(this);
        }
        SyncReport await_resume() const noexcept { return _report; }

    private:
        friend class PushGate;
        PushGate& _gate;
        std::coroutine_handle<> _waiting;
        SyncReport _report;
    };

    PushGate() = default;
    PushGate(const PushGate&) = delete;
    PushGate& operator=(const PushGate&) = delete;
    // Callers still waiting end with an empty report; they touch nothing of the holder.
    ~PushGate() { finish(SyncReport()); }

    bool isRunning() const { return _running; }
    // Marks a push as running; callers then join it.
    void start() { _running = true; }
    // Ends the running push and resumes every caller that joined it with its report.
    void finish(const SyncReport& report) {
        _running = false;
        for (Join* join : std::exchange(_joined, {})) {
            join->_report = report;
            join->_waiting.resume();
        }
    }

private:
    bool _running = false;
    QList<Join*> _joined;
};
