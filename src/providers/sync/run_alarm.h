#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A one-shot alarm: armed again, it rings only at the new time; cancelled, it does not ring. The
// sync manager waits on one for an automatic run it held back; tests put one in place that they
// ring themselves.
class RunAlarm {
public:
    virtual ~RunAlarm() = default;

    virtual void arm(std::chrono::milliseconds delay, std::function<void()> ring) = 0;
    virtual void cancel() = 0;
    virtual bool isArmed() const = 0;

    // The alarm of the running program: a precise single-shot timer (it never rings early).
    static std::unique_ptr<RunAlarm> timer();
};
