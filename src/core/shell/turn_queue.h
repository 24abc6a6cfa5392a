#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <utility>

// Work that must not overlap takes turns, in the order it asked: each waits until every turn asked
// for before it has ended. A turn ends when the Turn it was handed goes, also by an exception; the
// next one begins from the event loop, not inside the one that ends.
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
        void await_suspend(std::coroutine_handle<> waiting) { queue->_waiting.append({place, waiting}); }
        void await_resume() const noexcept {}
    };
    struct Waiting {
        quint64 place;
        std::coroutine_handle<> coroutine;
    };

    void end();

    quint64 _next = 0;    // the place the next caller takes
    quint64 _serving = 0; // the place whose turn it is
    QList<Waiting> _waiting;
};
