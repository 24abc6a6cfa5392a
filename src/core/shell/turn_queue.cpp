#include "core/shell/turn_queue.h"

#include <QTimer>

QCoro::Task<TurnQueue::Turn> TurnQueue::take() {
    const quint64 place = _next++;
    co_await Place{this, place};
    co_return Turn(this);
}

void TurnQueue::end() {
    ++_serving;
    for (qsizetype index = 0; index < _waiting.size(); ++index) {
        if (_waiting.at(index).place == _serving) {
            const std::coroutine_handle<> next = _waiting.takeAt(index).coroutine;
            QTimer::singleShot(0, this, [next] { next.resume(); });
            return;
        }
    }
}
