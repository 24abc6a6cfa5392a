#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

namespace test_support {

// A step of work (a family's push) that waits until the test opens it: a run that reached it is
// under way for certain until open(), however slow the machine. Once open, it stays open.
class HeldStep : public QObject {
    Q_OBJECT
public:
    QCoro::Task<void> run() {
        ++_entered;
        if (!_open) {
            co_await qCoro(this, &HeldStep::opened);
        }
    }

    void open() {
        _open = true;
        emit opened();
    }

    // How many times a run reached the step.
    int entered() const { return _entered; }

signals:
    void opened();

private:
    int _entered = 0;
    bool _open = false;
};

} // namespace test_support

using test_support::HeldStep;
