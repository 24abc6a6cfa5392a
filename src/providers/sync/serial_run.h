#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <coroutine>
#include <functional>

// Runs one piece of a holder's work (a push, a first-run pull) at most once at a time. A caller that
// comes while it runs joins that run: the run goes round once more when its current round ends, so
// that what the caller wrote meanwhile is taken too, and the caller's await ends with the run.
// A failure of a round reaches the caller that started the run and ends it.
//
// Joined callers always go on: when the run ends (also by a failure) and when the runner itself goes
// away (with its holder). They go on from the event loop, never inside the run that ends or inside
// the destructor, and touch nothing of the runner afterwards: a caller checks that its holder still
// exists before it goes on with it.
class SerialRun : public QObject {
    Q_OBJECT
public:
    using Round = std::function<QCoro::Task<void>()>;

    explicit SerialRun(QObject* parent = nullptr);
    ~SerialRun() override;

    // Pass a lambda that only returns the task of a member coroutine (a lambda that is itself a
    // coroutine would lose its captures).
    QCoro::Task<void> run(Round round);
    bool isRunning() const { return _running; }

signals:
    void finished();

private:
    // What a joining caller awaits.
    struct Join {
        SerialRun* run;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { run->_joined.append(waiting); }
        void await_resume() const noexcept {}
    };

    // Ends the run: the joined callers go on from the event loop, and listeners are told.
    void end();
    // Lets the callers go on from the event loop.
    static void release(QList<std::coroutine_handle<>> joined);

    bool _running = false;
    bool _again = false;
    QList<std::coroutine_handle<>> _joined;
};
