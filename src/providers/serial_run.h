#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>

// Runs one piece of a holder's work (a push, a first-run pull) at most once at a time. A caller that
// comes while it runs joins that run: the run goes round once more when its current round ends, so
// that what the caller wrote meanwhile is taken too, and the caller's await ends with the run.
// A failure of a round reaches the caller that started the run and ends it.
class SerialRun : public QObject {
    Q_OBJECT
public:
    using Round = std::function<QCoro::Task<void>()>;

    explicit SerialRun(QObject* parent = nullptr);

    // Pass a lambda that only returns the task of a member coroutine (a lambda that is itself a
    // coroutine would lose its captures).
    QCoro::Task<void> run(Round round);
    bool isRunning() const { return _running; }

signals:
    void finished();

private:
    bool _running = false;
    bool _again = false;
};
