#pragma once

#include <QCoroTask>
#include <QString>

// One queued server deletion (a word naming the family and the row's server id) sent to the
// account server. The families are told apart by the exact word ("product", "category",
// "customer", "supplier", "employee", "purchase", "order", "cash", "digital_account", "sim",
// "sim_package", "barcode").
class QueuedDeletion {
public:
    enum class Outcome {
        done,    // deleted there, or not there (404), or a word no family uses: the entry goes
        refused, // any other answer: it stays queued
        waits,   // not sent: rows still to go under the server id go first (a product's stock
                 // movements); it stays queued
    };

    // Sends the deletion. A family that reports its failures raises "Failed to delete <thing>" (the
    // employees: the server's answer) when the server refuses; a request without an answer raises
    // TransportError or TimeoutError. A quiet family (cash, digital accounts, SIMs, packages) never
    // raises: refused or unanswered is `refused`. A word outside the list is `done` without a request.
    // A product whose deleted row left stock movements still to send is `waits` without a request.
    static QCoro::Task<Outcome> send(QString entity, qint64 serverId, QString token);
    // Whether failures of the family are logged.
    static bool reportsFailures(const QString& entity);
};
