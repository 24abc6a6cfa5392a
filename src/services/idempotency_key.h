#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The "Idempotency-Key" of a row's create (and the "clientKey" of a row sent in a batch): the same
// for every send of the same row, different for every other row, also of another computer or of a
// row that got the same local id after a wipe. Built from this installation's id, the table, the
// row's local id and the moment the row was made. The server carries out a create with a key it
// has seen once, and answers its repeats with the first answer.
class IdempotencyKey {
public:
    // Empty when the row has no local id (it was never stored) or the installation's id cannot be
    // read; the create is then sent without a key.
    static QString forRow(const QString& table, std::optional<qint64> localId, const QString& createdOn);
    static QString forRow(const QString& table, std::optional<qint64> localId, const QDateTime& createdOn);

    // This installation's id, kept in the database beside the rows whose keys it makes; made on
    // first use. Raises the database's errors.
    static QString installationId();
};
