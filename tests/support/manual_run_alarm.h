#pragma once

#include "providers/sync/run_alarm.h"

#include <optional>

// A run alarm the test rings by hand; it remembers the delay it was last armed with.
class ManualRunAlarm : public RunAlarm {
public:
    void arm(std::chrono::milliseconds delay, std::function<void()> ring) override {
        _delay = delay;
        _ring = std::move(ring);
        ++_armings;
    }
    void cancel() override { _ring = nullptr; }
    bool isArmed() const override { return static_cast<bool>(_ring); }

    // Rings as its time came; false when it was not armed.
    bool ring() {
        if (!_ring) {
            return false;
        }
        const std::function<void()> ringing = std::move(_ring);
        _ring = nullptr;
        ringing();
        return true;
    }
    std::optional<std::chrono::milliseconds> delay() const { return _delay; }
    int armings() const { return _armings; }

private:
    std::function<void()> _ring;
    std::optional<std::chrono::milliseconds> _delay;
    int _armings = 0;
};
