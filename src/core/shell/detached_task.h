#pragma once

#include "core/shell/app_error.h"

#include <QCoroTask>
#include <QDebug>
#include <QString>
#include <exception>

// Coroutines started from a signal, a timer or a click, whose result nobody awaits. A failure one of
// them raises would vanish with its task; started through here, it is written to the log instead.
namespace DetachedTask {

template <typename T> QCoro::Task<void> logFailureOf(QCoro::Task<T> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning().noquote() << what + " failed: " + AppError::messageOf(error);
    } catch (...) {
        qWarning().noquote() << what + " failed";
    }
}

// Lets the started coroutine run on by itself; `what` names it in the log ("Login", "Sync"...).
template <typename T> void start(QCoro::Task<T>&& task, const QString& what) {
    // The one place a task is dropped on purpose (the build refuses the rest: cmake/unused_task_check.cmake).
    static_cast<void>(logFailureOf(std::move(task), what));
}

} // namespace DetachedTask
