#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>

class ServerRefusal;

// What every push does with the create of one row, whatever its family: the key the create goes
// under, what it sends, and what follows the server's answer or refusal.
//  - The create goes under the row's key (IdempotencyKey). What it sends is what went under that key
//    the first time, when anything went (the server may have carried it out with its answer lost,
//    and answers only the same request again); the row's content as it is now otherwise, kept as
//    the first send. A row whose content differs from what went is followed by an update once the
//    server gave it its id.
//  - A refusal of the row's content (a 4xx but 401 and 403) made nothing: the row gets a new key,
//    and its content as it is then goes next. Any other failure (5xx, no answer, out of time) keeps
//    the key and what went under it, so that the same request goes again. So does a refusal of the
//    caller (401: the session is signed in elsewhere; 403: a right is missing), after which the row
//    waits as any unsent change until the session or its rights allow it, and so does the server's
//    refusal of the key with another request (a create sent by an earlier version, which kept
//    nothing of what went, and the row edited since): the server made the row under that key, and a
//    new key would make it twice.
//  - The server's reason for a refusal of the content (the key taken by another request included) is
//    kept beside the key until the server takes the row, so that what waits can say why. A refusal of
//    the caller drops a reason kept before: the content went again since, and was not judged.
//  - A server id the answer gives is the row's only when its deletion is not queued here (a row
//    adopted by its name or SKU whose deletion waits): that deletion goes first, then the create.
class CreateRule {
public:
    // The row: its table, local id and creation time name its key.
    CreateRule(QString table, qint64 localId, QString createdOn);
    CreateRule(QString table, qint64 localId, const QDateTime& createdOn);

    // The key the create goes under (empty when none can be made: it goes without one).
    QString key() const;
    // What the create sends: what went under the key before, else `now` (kept as what went).
    // Within a unit of writes whose transaction the database ended, raises TransactionLost (so do
    // failed() and confirmed()): what it would keep would be committed apart from that unit.
    QJsonObject content(const QJsonObject& now) const;
    // The create failed with this error: a refusal of the content renews the key. Raises nothing else.
    void failed(const std::exception& error) const;
    // The server gave the row its id: its key is done with. Raises nothing else.
    void confirmed() const;
    // A batch of creates failed with this error: each row as failed() would have it, in one commit. A
    // commit that fails keeps the keys as they were (logged): the same request goes again. Raises nothing.
    static void failedTogether(const QList<CreateRule>& rules, const std::exception& error);

    enum class Adoption {
        take,        // the id is the row's
        createAgain, // it was queued for deletion here and is deleted now: the create goes again
        wait,        // its deletion failed: the row stays unsent
    };
    // Whether the server id a create answered may be the row's (see above).
    static QCoro::Task<Adoption> adopt(QString entity, qint64 serverId, QString token);

private:
    void keepReason(const ServerRefusal& refusal) const;
    void forgetReason() const;

    QString _table;
    qint64 _localId;
    QString _createdOn;
};
