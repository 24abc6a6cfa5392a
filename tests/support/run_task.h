#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Runs a coroutine to its end from a test, turning the event loop meanwhile. Its result is
// answered, its error raised again.
namespace test_support {

template <typename T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <> struct TaskOutcome<void> {
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop != nullptr) {
        outcome->loop->quit();
    }
}

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    // Held by the task too: one that ends after the time ran out writes to what is still there.
    auto outcome = std::make_shared<TaskOutcome<T>>();
    QEventLoop loop;
    auto driver = driveTask(std::move(task), outcome);
    if (!outcome->done) {
        outcome->loop = &loop;
        QTimer::singleShot(timeout, &loop, [&loop] { loop.exit(1); });
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->done) {
        throw std::runtime_error("the task did not finish in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

} // namespace test_support

using test_support::runTask;
