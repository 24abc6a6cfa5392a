/*
 * Keeps the outcome of the latest request as two flags plus a count of unanswered requests in a
 * row, and emits only when a flag flips. Both kinds of answer reset the count; silence raises it
 * only between startRun() and endRun().
 */
#include "core/network/server_reachability.h"

#include <QCoreApplication>
#include <QPointer>

ServerReachability::ServerReachability(QObject* parent)
    : QObject(parent) {}

ServerReachability& ServerReachability::instance() {
    // The application object becomes the parent and deletes the instance; the QPointer then reads
    // null, so a later call makes a new one instead of returning a dangling reference.
    static QPointer<ServerReachability> reachability;
    if (reachability.isNull()) {
        reachability = new ServerReachability(QCoreApplication::instance());
    }
    return *reachability;
}

void ServerReachability::recordAnswer() {
    _unansweredInRun = 0;
    if (_serverFailing) {
        _serverFailing = false;
        emit failingChanged(false);
    }
    if (!_lastAnswered) {
        _lastAnswered = true;
        emit changed(true);
    }
}

void ServerReachability::recordServerFailure() {
    _unansweredInRun = 0;
    if (!_lastAnswered) {
        _lastAnswered = true;
        emit changed(true);
    }
    if (!_serverFailing) {
        _serverFailing = true;
        emit failingChanged(true);
    }
}

void ServerReachability::recordNoAnswer() {
    if (_inRun) {
        ++_unansweredInRun;
    }
    // The silence takes over: the answer that ends it also ends the failure, told once as an answer.
    _serverFailing = false;
    if (_lastAnswered) {
        _lastAnswered = false;
        emit changed(false);
    }
}

void ServerReachability::startRun() {
    _inRun = true;
    _unansweredInRun = 0;
}

void ServerReachability::endRun() {
    _inRun = false;
    _unansweredInRun = 0;
}
