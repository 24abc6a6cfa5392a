/*
 * Implements the alarm with one precise single-shot QTimer and one stored callback. Arming
 * replaces both the time and the callback, so at most one ring is pending, and ringing needs a
 * running Qt event loop.
 */
#include "providers/sync/run_alarm.h"

#include <QTimer>
#include <algorithm>

namespace {
class TimerRunAlarm : public RunAlarm {
public:
    TimerRunAlarm() {
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
            // Taken first: the ring may arm the alarm again.
            const std::function<void()> ring = std::move(_ring);
            // A moved-from function has no specified content, so it is emptied explicitly, and
            // before the ring, which may store a new one.
            _ring = nullptr;
            if (ring) {
                ring();
            }
        });
    }

    void arm(std::chrono::milliseconds delay, std::function<void()> ring) override {
        _ring = std::move(ring);
        // A negative delay becomes 0 and rings on the next event loop pass.
        _timer.start(std::max(delay, std::chrono::milliseconds(0)));
    }

    void cancel() override {
        _timer.stop();
        _ring = nullptr;
    }

    bool isArmed() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _ring;
};
} // namespace

std::unique_ptr<RunAlarm> RunAlarm::timer() {
    return std::make_unique<TimerRunAlarm>();
}
