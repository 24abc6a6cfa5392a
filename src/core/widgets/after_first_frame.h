#pragma once

#include <QObject>
#include <functional>

// Work a screen leaves for the turn of the event loop after the one that shows it: it runs from a
// timer once the events waiting now (the screen's first paint among them) are handled, where a
// queued call would run before the paint, in the same turn. Nothing runs once the context is gone.
class AfterFirstFrame {
public:
    static void run(QObject* context, std::function<void()> work);
};
