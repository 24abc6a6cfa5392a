#pragma once

#include <QObject>

// Reports whether this computer has a network connection (not whether the server answers).
// The program asks the operating system; tests put a monitor they can switch in its place.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isConnected() const = 0;

    static ConnectivityMonitor& instance();
    // Whether a monitor is in place (made by instance() or set).
    static bool hasInstance();
    // Takes ownership. Passing nothing goes back to the system monitor on next use.
    static void setInstance(ConnectivityMonitor* monitor);

signals:
    // Every report of the system, also when the state did not change.
    void reported(bool connected);
};
