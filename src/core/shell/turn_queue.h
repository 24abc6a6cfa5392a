#pragma once

#include <QCoroTask>
#include <QQueue>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <utility>

// Work that must not overlap takes turns, in the order it asked: each waits until every turn asked
// for before it has ended. A turn ends when the Turn it was handed goes, also by an exception; the
// next one begins from the event loop, not inside the one that ends. When the queue itself goes,
// every caller still waiting goes on (from the event loop) with a turn that belongs to no queue.
class TurnQueue : public QObject {
    Q_OBJECT
public:
    class Turn {
    public:
        explicit Turn(TurnQueue* queue)
            : _queue(queue) {}
        Turn(Turn&& other) noexcept
            : _queue(std::exchange(other._queue, nullptr)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (_queue) {
                _queue->end();
            }
        }

    private:
        QPointer<TurnQueue> _queue;
    };

    using QObject::QObject;
    ~TurnQueue() override;

    // The place in the queue is taken at the call; the answer comes once it is this caller's turn.
    QCoro::Task<Turn> take();
    // A turn is held, or waited for.
    bool busy() const { return _serving != _next; }

private:
    // Suspends its coroutine until the place is served.
    struct Place {
        TurnQueue* queue;
        quint64 place;
        bool await_ready() const noexcept { return queue->_serving == place; }
        // Places are taken in order and only a place not yet served waits: the waiting are in
        // the order of their places.
        void await_suspend(std::coroutine_handle<> waiting) { queue->_waiting.enqueue(waiting); }
        void await_resume() const noexcept {}
    };

    void end();
    // Lets the coroutine go on from the event loop, also when this queue is gone by then; without an
    // application nothing goes on.
    static void resume(std::coroutine_handle<> waiting);

    quint64 _next = 0;    // the place the next caller takes
    quint64 _serving = 0; // the place whose turn it is
    QQueue<std::coroutine_handle<>> _waiting;
};
