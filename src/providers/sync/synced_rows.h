#pragma once

#include "providers/sync/serial_run.h"
#include "services/pulled_rows.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>

// Ends a push after a row failed, when the family says the rest cannot go (a session signed out).
class PushEnded : public std::exception {
public:
    const char* what() const noexcept override { return "the push cannot go on"; }
};

// The small steps that the synchronised lists (SyncedList) and the holders' other pushes take alike.
namespace SyncedRows {

// The token when the machine is online and a user is signed in; nothing otherwise.
QCoro::Task<std::optional<QString>> tokenWhenOnline();
// The stored token, without a network test (a send that fails leaves the row for the next push);
// nothing when none, or an empty one, is stored.
QCoro::Task<std::optional<QString>> storedToken();

// Which token a family's requests take.
enum class TokenSource { whenOnline, stored };

// A failure that ends a push: a request that got no answer or ran out of time. Any other failure
// concerns one row only.
bool endsThePush(const std::exception& error);

// Runs a push through its SerialRun (a second caller joins the running one); a failure is logged
// after failureLabel ("❌ TX SYNC ERROR: ") and goes no further. Answers whether the holder still
// exists.
QCoro::Task<bool> runPush(QObject* holder, SerialRun* push, SerialRun::Round round, QString failureLabel);

// The rows of a server's list: each element read by PulledRows::read.
template <typename Row> QList<Row> rowsOf(const QJsonArray& list) {
    QList<Row> rows;
    rows.reserve(list.size());
    for (const QJsonValue& element : list) {
        rows.append(PulledRows::read<Row>(element.toObject()));
    }
    return rows;
}

} // namespace SyncedRows
