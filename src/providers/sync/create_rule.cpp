/*
 * Keeps a row's create from being made twice on the server, by tying each request to a key derived
 * from the table, the local id and the creation time. content() fixes what is sent under that key
 * before the request goes; afterwards confirmed() lets the key go, or failed() decides whether the
 * next attempt keeps it or gets a new one. adopt() deals with an answer naming a server id whose
 * deletion is still queued here. A store failure while keys or reasons are kept is logged, once
 * raiseIfLost has had its chance to throw.
 */
#include "providers/sync/create_rule.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "providers/sync/queued_deletion.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/idempotency_key.h"
#include "services/local_pending_delete_service.h"

#include <QDebug>
#include <utility>

CreateRule::CreateRule(QString table, qint64 localId, QString createdOn)
    : _table(std::move(table))
    , _localId(localId)
    , _createdOn(std::move(createdOn)) {}

// The date is part of the key, so a row must give the same text on each attempt. An invalid date
// becomes an empty text instead of being formatted.
CreateRule::CreateRule(QString table, qint64 localId, const QDateTime& createdOn)
    : CreateRule(std::move(table), localId, createdOn.isValid() ? IsoDateTime::format(createdOn) : QString()) {}

QString CreateRule::key() const {
    return IdempotencyKey::forRow(_table, _localId, _createdOn);
}

// A repeat sends the content kept from the first attempt, not the row as it stands now, so that
// one key never carries two different requests. If a row went out with name A, got no answer and
// was then edited to B, the next call still returns A. When the content cannot be read or kept,
// the current one is returned and the create goes on.
QJsonObject CreateRule::content(const QJsonObject& now) const {
    try {
        if (const std::optional<QJsonObject> sent = IdempotencyKey::sentUnder(_table, _localId, _createdOn)) {
            return *sent;
        }
        IdempotencyKey::noteSent(_table, _localId, _createdOn, now);
    } catch (const std::exception& error) {
        NestedTransaction::raiseIfLost(DatabaseService::db(), error);
        qWarning().noquote()
            << QStringLiteral("What the create of %1 %2 sends is not kept: ").arg(_table).arg(_localId) +
                   AppError::messageOf(error);
    }
    return now;
}

// One transaction spans the rows, so their new keys and reasons are committed together. An
// exception that leaves the loop skips commit() and is only logged, since the caller is already
// handling the send's own failure.
void CreateRule::failedTogether(const QList<CreateRule>& rules, const std::exception& error) {
    try {
        NestedTransaction unit(DatabaseService::db());
        for (const CreateRule& rule : rules) {
            rule.failed(error);
        }
        unit.commit();
    } catch (const std::exception& storeError) {
        qWarning().noquote() << QStringLiteral("%1 rows keep their keys: ").arg(rules.size()) +
                                    AppError::messageOf(storeError);
    }
}

void CreateRule::failed(const std::exception& error) const {
    const auto* refusal = dynamic_cast<const ServerRefusal*>(&error);
    if (refusal != nullptr && refusal->keyTakenByAnotherRequest()) {
        // A create sent before what went was kept here (by an earlier version), the row edited since:
        // the server made the row under this key, and only that first request would name it. A new
        // key would make it twice, so the row stays unsent under its key.
        qWarning().noquote() << QStringLiteral("The server made %1 %2 under its key from another request: "
                                               "it stays unsent rather than made twice")
                                    .arg(_table)
                                    .arg(_localId);
        keepReason(*refusal);
        return;
    }
    if (refusal != nullptr && refusal->refusesTheCaller()) {
        // The session or its rights were refused, not the row: it waits as an unsent change, and a
        // refusal of its content kept before no longer holds (that content was sent again since).
        forgetReason();
        return;
    }
    // Anything other than a refusal of the content, such as a lost connection, leaves open whether
    // the server made the row. Only the unchanged key lets it recognise the repeat.
    if (refusal == nullptr || !refusal->refusesTheContent()) {
        return; // the same request goes again under the same key
    }
    // The key is renewed before the reason is noted: if the renewal throws, no reason is written
    // for a key that did not change.
    try {
        IdempotencyKey::renew(_table, _localId, _createdOn);
        keepReason(*refusal);
        qInfo().noquote() << QStringLiteral("Create of %1 %2 refused (%3): it goes under a new key next")
                                 .arg(_table)
                                 .arg(_localId)
                                 .arg(refusal->status());
    } catch (const std::exception& storeError) {
        NestedTransaction::raiseIfLost(DatabaseService::db(), storeError);
        qWarning().noquote() << QStringLiteral("No new key for %1 %2: ").arg(_table).arg(_localId) +
                                    AppError::messageOf(storeError);
    }
}

// The server's own words are preferred to the general message. Trailing full stops are cut so that
// the status can follow: "Name too long." with status 422 is kept as "Name too long (422)".
void CreateRule::keepReason(const ServerRefusal& refusal) const {
    QString said = refusal.serverMessage().isEmpty() ? refusal.message() : refusal.serverMessage();
    while (said.endsWith(QLatin1Char('.'))) {
        said.chop(1);
    }
    try {
        IdempotencyKey::noteRefusal(_table, _localId, QStringLiteral("%1 (%2)").arg(said).arg(refusal.status()));
    } catch (const std::exception& storeError) {
        NestedTransaction::raiseIfLost(DatabaseService::db(), storeError);
        qWarning().noquote() << QStringLiteral("The server's reason for %1 %2 is not kept: ").arg(_table).arg(_localId) +
                                    AppError::messageOf(storeError);
    }
}

void CreateRule::forgetReason() const {
    try {
        IdempotencyKey::forgetRefusal(_table, _localId);
    } catch (const std::exception& storeError) {
        NestedTransaction::raiseIfLost(DatabaseService::db(), storeError);
        qWarning().noquote()
            << QStringLiteral("The server's earlier reason for %1 %2 stays: ").arg(_table).arg(_localId) +
                   AppError::messageOf(storeError);
    }
}

// To be called once the server has answered for the row. A key that cannot be let go is no reason
// to report the create as failed, so the error stays in the log.
void CreateRule::confirmed() const {
    try {
        IdempotencyKey::forget(_table, _localId);
    } catch (const std::exception& error) {
        NestedTransaction::raiseIfLost(DatabaseService::db(), error);
        qWarning().noquote() << QStringLiteral("Key of %1 %2 not let go: ").arg(_table).arg(_localId) +
                                    AppError::messageOf(error);
    }
}

// Answers take when the id has no queued deletion, createAgain once that deletion went through,
// and wait when it did not. With 42 queued, an answer of 42 names a row about to vanish, so
// linking the local row to it would lose it on the server.
QCoro::Task<CreateRule::Adoption> CreateRule::adopt(QString entity, qint64 serverId, QString token) {
    LocalPendingDeleteService& queue = LocalPendingDeleteService::instance();
    if (!queue.serverIdsQueuedFor(entity).contains(serverId)) {
        co_return Adoption::take;
    }
    qInfo().noquote() << QStringLiteral(
                             "The server answered %1 %2, whose deletion is queued here: it goes first")
                             .arg(entity)
                             .arg(serverId);
    QueuedDeletion::Outcome outcome = QueuedDeletion::Outcome::refused;
    try {
        outcome = co_await QueuedDeletion::send(entity, serverId, token);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Pending delete (%1:%2) failed: ").arg(entity).arg(serverId) +
                                    AppError::messageOf(error);
        co_return Adoption::wait;
    }
    if (outcome != QueuedDeletion::Outcome::done) {
        co_return Adoption::wait;
    }
    // The entry leaves the queue only after the server's deletion is done; both wait paths above
    // return with it still queued, for a later attempt.
    queue.removeQueued(entity, serverId);
    co_return Adoption::createAgain;
}
