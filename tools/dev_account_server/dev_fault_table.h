#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

// A gate a test opens: an answer held at it (DevFault::hold) goes on once it is open.
class DevHold {
public:
    void open() { _open = true; }
    bool isOpen() const { return _open; }

private:
    std::atomic<bool> _open = false;
};

// A failure the server acts out on a route instead of (or before) answering normally.
struct DevFault {
    int status = 0;          // answer with this status and body; 0 answers normally (after the delay)
    QByteArray body;         // defaults to {"success": false, "message": "Injected failure"}
    QByteArray contentType = "application/json";
    int delayMs = 0;         // wait this long before answering
    int times = -1;          // how many requests it applies to; -1 for all
    int after = 0;           // how many requests are answered normally before it applies
    // With status 0: the route acts (and writes) as usual, then the connection is closed without an
    // answer, as when a connection breaks after the server's work.
    bool dropAfterWrite = false;
    // Answers 200 with a body of this many bytes instead (a JSON array that never ends, of blanks),
    // sent without a Content-Length and ended by closing the connection, as a server that runs away
    // does. The body is held in memory on its way out: keep it to a test's size.
    qint64 oversizedBody = 0;
    // With oversizedBody: the answer announces that size (Content-Length) and sends only its first
    // bytes before the connection is closed.
    bool announceOnly = false;
    // The answer (the route's, or the status and body above) announces its whole length but sends only
    // its first sentBeforeHold bytes, then waits until the hold is opened before it sends the rest, as
    // a slow network would; every request after it waits too.
    std::shared_ptr<DevHold> hold = nullptr;
    qint64 sentBeforeHold = 0;
    // The route acts (and writes) as usual, or the status and body above are chosen, and nothing of
    // the answer leaves until this hold is opened, as a server that answers after its client gave
    // up; every request after it waits too. Then the answer goes as the other fields say.
    std::shared_ptr<DevHold> answerHold = nullptr;
    // 0 or more: the answer (the route's, or the status and body above) announces its whole length
    // but sends only its first cutShortAfter bytes, then the connection is closed, as when a
    // connection breaks in the middle of a download.
    qint64 cutShortAfter = -1;
};

// Faults per route, set by tests from any thread.
class DevFaultTable {
public:
    // route: the route's pattern as registered ("/products/{id}"), or "*" for every route.
    // method: "GET", "POST"... or "*" for every method.
    void set(const QString& method, const QString& route, const DevFault& fault);
    // Clears the route faults and the random share.
    void clear();
    // A share (0 to 1) of the requests that no route fault matches gets one of the given faults,
    // chosen at random; the draws follow the seed, so a run can be repeated.
    void setRandomShare(quint32 seed, double share, const QList<DevFault>& kinds);
    // The fault that applies to this request, counted as used.
    std::optional<DevFault> take(const QString& method, const QString& route);

private:
    QMutex _mutex;
    QHash<QString, DevFault> _faults;
    std::optional<QRandomGenerator> _random;
    double _randomShare = 0;
    QList<DevFault> _randomKinds;
};
