#pragma once

#include "core/shell/app_error.h"
#include "support/run_task.h"

#include <QCoroTask>
#include <QtTest>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace test_support {

// The coroutines a test row starts, with all they write, kept apart from the row's function: a row
// whose QVERIFY fails returns at once and leaves them waiting (on a prompt, a turn, a keychain). The
// test's cleanup() ends them with endAll() before the next row's init() puts new stores and fakes in
// place of those they wait on, so that the failing row fails alone and the next rows run. Nothing a
// task writes lives on the row function's stack, and nothing here raises: a task that raised, or did
// not end, fails the row.
class RowTasks {
public:
    RowTasks() = default;
    RowTasks(const RowTasks&) = delete;
    RowTasks& operator=(const RowTasks&) = delete;

    // Starts the task; what comes of it is kept until the task ends.
    template <typename T> std::shared_ptr<const TaskOutcome<T>> start(QCoro::Task<T> task) {
        auto end = std::make_shared<TaskOutcome<T>>();
        _running.push_back(Running{[end] { return end->done; }, driveTask(std::move(task), end)});
        return end;
    }

    // Runs the task to its end and answers its value. A task that raised, or did not end in time,
    // fails the row and answers an empty value; one that did not end stays the row's until endAll.
    template <typename T>
    T run(QCoro::Task<T> task, std::chrono::milliseconds within = std::chrono::seconds(60)) {
        const std::shared_ptr<const TaskOutcome<T>> end = start(std::move(task));
        if (!QTest::qWaitFor([&end] { return end->done; }, static_cast<int>(within.count()))) {
            QTest::qFail("A task of the row did not end in time", __FILE__, __LINE__);
            return T();
        }
        if (end->error) {
            QTest::qFail(qPrintable(QStringLiteral("A task of the row raised: ") + messageOf(end->error)),
                         __FILE__, __LINE__);
            return T();
        }
        if constexpr (!std::is_void_v<T>) {
            return *end->value;
        }
    }

    // Ends the row: calls `release` (which lets go what holds the tasks: a prompt left up, say) until
    // every task the row started has ended. False when one has not ended in time; it is then left to
    // end by itself, writing only what it holds.
    bool endAll(const std::function<void()>& release,
                std::chrono::milliseconds within = std::chrono::seconds(10)) {
        const bool ended = QTest::qWaitFor(
            [this, &release] {
                release();
                for (const Running& running : _running) {
                    if (!running.ended()) {
                        return false;
                    }
                }
                return true;
            },
            static_cast<int>(within.count()));
        _running.clear();
        return ended;
    }

private:
    struct Running {
        std::function<bool()> ended;
        QCoro::Task<void> follower;
    };

    static QString messageOf(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& raised) {
            return AppError::messageOf(raised);
        } catch (...) {
            return QStringLiteral("something that is no exception");
        }
    }

    std::vector<Running> _running;
};

} // namespace test_support

using test_support::RowTasks;
using test_support::TaskOutcome;
