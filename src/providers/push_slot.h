#pragma once

#include <QMetaObject>
#include <QPointer>

// Holds one of a state holder's one-at-a-time pushes for as long as it lives: the holder's flag says
// it runs, and when it ends the holder says pushFinished() from the event loop, so that a push that
// waits for it never goes on inside the one ending.
template <typename Holder>
class PushSlot {
public:
    PushSlot(Holder* holder, bool Holder::*running)
        : _holder(holder)
        , _running(running) {
        holder->*running = true;
    }
    ~PushSlot() {
        if (_holder) {
            Holder* holder = _holder;
            holder->*_running = false;
            QMetaObject::invokeMethod(
                holder, [holder] { emit holder->pushFinished(); }, Qt::QueuedConnection);
        }
    }
    PushSlot(const PushSlot&) = delete;
    PushSlot& operator=(const PushSlot&) = delete;

private:
    QPointer<Holder> _holder;
    bool Holder::*_running;
};
