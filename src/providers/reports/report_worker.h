#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// Runs the work on the shared pool of worker threads and answers what it made, moved out to the
// interface thread (a year's shown rows are millions of indexes: copying them would hold it). The
// future carries no value: awaiting a future of a value copies that value.
template <typename T> QCoro::Task<T> onReportWorker(std::function<T()> work) {
    auto made = std::make_shared<std::optional<T>>();
    QFuture<void> running = QtConcurrent::run([work = std::move(work), made] { made->emplace(work()); });
    co_await running;
    if (!*made) {
        throw std::runtime_error("The report's work ended without a result");
    }
    co_return std::move(**made);
}
