#include "core/shell/turn_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

TurnQueue::~TurnQueue() {
    // Those still waiting go on and find the queue gone: their turns belong to no queue.
    while (!_waiting.isEmpty()) {
        resume(_waiting.dequeue());
    }
}

QCoro::Task<TurnQueue::Turn> TurnQueue::take() {
    const QPointer<TurnQueue> self(this);
    const quint64 place = _next++;
    co_await Place{this, place};
    co_return Turn(self.data());
}

void TurnQueue::end() {
    ++_serving;
    if (!_waiting.isEmpty()) {
        resume(_waiting.dequeue());
    }
}

void TurnQueue::resume(std::coroutine_handle<> waiting) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        // No event loop is left to go on from (the process is ending, and a static queue with it):
        // going on here would run the waiting work among destructors.
        return;
    }
    QMetaObject::invokeMethod(application, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}
