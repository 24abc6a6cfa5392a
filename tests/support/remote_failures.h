#pragma once

#include "core/shell/app_error.h"
#include "dev_fault_table.h"
#include "support/run_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Helpers of the tests that make the development server fail and read the failure a client raises.
namespace test_support {

// A fault that answers with the status and the body (the server's standard failure body when empty),
// after the delay.
inline DevFault fault(int status, const QByteArray& body = {}, int delayMs = 0) {
    DevFault f;
    f.status = status;
    f.body = body;
    f.delayMs = delayMs;
    return f;
}

// The text of the AppError the task raises; "(no failure)" when it finishes without one.
template <typename T> QString failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

} // namespace test_support

using test_support::failureOf;
using test_support::fault;
