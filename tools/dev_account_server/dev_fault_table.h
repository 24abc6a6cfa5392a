#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// A failure the server acts out on a route instead of (or before) answering normally.
struct DevFault {
    int status = 0;          // answer with this status and body; 0 answers normally (after the delay)
    QByteArray body;         // defaults to {"success": false, "message": "Injected failure"}
    QByteArray contentType = "application/json";
    int delayMs = 0;         // wait this long before answering
    int times = -1;          // how many requests it applies to; -1 for all
    int after = 0;           // how many requests are answered normally before it applies
};

// Faults per route, set by tests from any thread.
class DevFaultTable {
public:
    // route: the route's pattern as registered ("/products/{id}"), or "*" for every route.
    // method: "GET", "POST"... or "*" for every method.
    void set(const QString& method, const QString& route, const DevFault& fault);
    void clear();
    // The fault that applies to this request, counted as used.
    std::optional<DevFault> take(const QString& method, const QString& route);

private:
    QMutex _mutex;
    QHash<QString, DevFault> _faults;
};
