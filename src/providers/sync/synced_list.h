#pragma once

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/server_id.h"
#include "providers/sync/create_rule.h"
#include "providers/sync/listed_rows.h"
#include "providers/sync/row_refused.h"
#include "providers/sync/sync_report.h"
#include "providers/sync/synced_list_base.h"
#include "providers/sync/synced_rows.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/sql_rows.h"
#include "services/idempotency_key.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"
#include "services/store_errors.h"

#include <QCoroTask>
#include <QDebug>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// The moment a row was made, which names its create's key with its table and id.
template <typename Row> auto creationOf(const Row& row) {
    if constexpr (requires { row.createdOn; }) {
        return row.createdOn;
    } else {
        return row.generatedAt;
    }
}

// The one shape of a state holder's synchronised table: its rows as stored here (ListedRows: the
// load, with the first-run pull), add, update and delete, the push and the sync badges. A family
// (categories, customers, SIMs, ...) derives from it and gives only its table's specifics through the
// hooks below and those of ListedRows: its words, its store and server calls, and where it departs on
// purpose from the common way. The holder owns the family (as a child), keeps its own views of the
// rows and forwards its signals.
//
// The common way:
//  - load: see ListedRows.
//  - add and update: the checks and the write here (the row unsynced); then the row's own send when a
//    token is at hand (an update only of a row the server knows: a new row goes with the push); then
//    the row is shown. A send that fails is logged: the write still succeeds and the row waits.
//    addBehind (the till's writes) shows the row and leaves its send to the push it starts.
//  - delete: through PendingDeleteRule, the row's server id read after the wait for the token.
//  - push: one runner per family; rows whose own send is under way are left to it; each row is read
//    again before it goes (a row sent or deleted meanwhile is skipped). A row is marked synced only when
//    the server confirmed it (a create with the row's new id, read by ServerId) and it was not changed
//    here meanwhile; a row deleted while its create travelled has the server's new copy queued for
//    deletion. A refusal of one row leaves it unsynced and the push goes on; a request that gets no
//    answer ends the push. Afterwards the badges of the rows sent are shown.
template <typename Row, typename List = QList<Row>> class SyncedList : public ListedRows<Row, List> {
    using Base = ListedRows<Row, List>;

public:
    using typename Base::Words;
    using Base::load;
    using Base::loaded;
    using Base::patch;
    using Base::words;

    enum class SendOutcome { sent, unsent, holderGone };

    // The writes. add answers the new row's local id (nothing on a failure, with the error text set);
    // update and remove whether they were done.
    QCoro::Task<std::optional<qint64>> add(Row row);
    QCoro::Task<bool> update(Row row);
    QCoro::Task<bool> remove(qint64 id);
    // An add that never waits for the server (the till's): the row stored and shown, then the
    // family's push started behind it through its runner (a push already running takes the row on its
    // next round). Answers as add does, at once.
    std::optional<qint64> addBehind(Row row);
    // A write's own send of one row when a token is at hand: a create only when mayCreate, else an
    // update of a row the server knows. A failure is logged after failureLead.
    QCoro::Task<void> sendNow(qint64 id, bool mayCreate, QString failureLead);

    QCoro::Task<SyncReport> push() override;
    int unsentCount() override { return countUnsent(); }

protected:
    SyncedList(Words words, QObject* parent)
        : Base(std::move(words), parent) {}

    using Base::changed;
    using Base::clearError;
    using Base::failureForLog;
    using Base::inFlight;
    using Base::nameInLog;
    using Base::pushRun;
    using Base::pushWaitsForRestore;
    using Base::readOne;
    using Base::setError;
    using Base::token;
    using Base::_pushedOnline;
    using typename Base::Flight;

    // ---- the local table ----
    virtual QList<Row> readUnsent() = 0;
    // The unsent rows a push sends in one round, after the last row of the round before (none: the
    // first); an empty page ends the push. The common way: all of them at once.
    virtual QList<Row> readUnsentPage(std::optional<qint64> afterId) {
        return afterId ? QList<Row>() : readUnsent();
    }
    // How many rows wait to be sent: the family's rows with isSynced 0 (every family's unsent rows),
    // counted in its table rather than read (the count reads the index of those rows only).
    int countUnsent() const {
        const QString table = words().table;
        return StoreErrors::wrap({}, [&table] {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + SqlRows::identifier(table) +
                                QStringLiteral(" WHERE isSynced = 0");
            return static_cast<int>(SqlRows::scalar(DatabaseService::db(), sql));
        });
    }
    // The checks and the write of a new row (unsynced, without ids); answers its local id. A check that
    // fails raises RowRefused.
    virtual qint64 storeNew(Row& row) {
        Q_UNUSED(row);
        throw AppError(QStringLiteral("%1 rows are not added here").arg(words().noun));
    }
    // The checks and the write of an edited row over the stored one (unsynced); the row keeps what the
    // write must keep of the stored one (its server id). Raises RowRefused for a check that fails.
    virtual void storeEdit(Row& row) {
        Q_UNUSED(row);
        throw AppError(QStringLiteral("%1 rows are not edited here").arg(words().noun));
    }
    // Deletes the row here; the common way: the family's rows are never deleted.
    virtual void deleteHere(qint64 id) {
        Q_UNUSED(id);
        throw AppError(QStringLiteral("%1 rows are never deleted").arg(words().noun));
    }
    // Why a deletion of a row that is not stored fails ("SIM not found"); the common way deletes nothing
    // and succeeds.
    virtual std::optional<QString> missingRow(qint64 id) const {
        Q_UNUSED(id);
        return std::nullopt;
    }
    // Marks a sent row synced (with the server id a create answered) unless it changed here meanwhile;
    // answers whether it is marked.
    virtual bool markSent(const Row& sent, std::optional<qint64> serverId) = 0;

    // ---- the account server ----
    // The server's answer to a create, holding the new row's "id". The create goes under the row's
    // key (IdempotencyKey::forRow of the family's table, the row's id and creation time).
    virtual QCoro::Task<QJsonObject> createOnServer(Row row, QString token) = 0;
    // Whether the server took a create, by its answer: the common way, when it gives the row's id.
    // A family whose answer confirms without an id marks the row sent without one.
    virtual bool tookCreate(const QJsonObject& answer) const { return ServerId::of(answer).has_value(); }
    // What a create sends of the row, kept while its answer is not in (CreateRule); the common way:
    // the row as stored.
    virtual QJsonObject sentContentOf(const Row& row) const {
        return QJsonObject::fromVariantMap(row.toMap());
    }
    // The row as a create sent it, its identity taken from the row now.
    virtual Row rowOfSentContent(const QJsonObject& content, const Row& now) const {
        Row sent = Row::fromMap(content.toVariantMap());
        sent.id = now.id;
        sent.serverId = now.serverId;
        if constexpr (requires { sent.createdOn; }) {
            sent.createdOn = now.createdOn;
        } else {
            sent.generatedAt = now.generatedAt;
        }
        sent.isSynced = now.isSynced;
        return sent;
    }
    // The create of a row deleted here sent again as it went under its key (the server answers the id
    // it made then, or makes it now): the common way rebuilds the row of what went.
    virtual QCoro::Task<QJsonObject> createAgainOfDeleted(IdempotencyKey::Unanswered create, QString token) {
        Row gone = Row::fromMap(create.sent.toVariantMap());
        gone.id = create.localId;
        gone.serverId.reset();
        return createOnServer(rowOfSentContent(create.sent, gone), std::move(token));
    }
    // Whether the server took the update (a refusal may raise instead). The common way: the family's
    // rows are never changed on the server.
    virtual QCoro::Task<bool> updateOnServer(Row row, QString token) {
        Q_UNUSED(row);
        Q_UNUSED(token);
        throw AppError(QStringLiteral("%1 rows are never changed on the server").arg(words().noun));
    }
    // The server's deletion; a refusal raises, so that the deletion is queued. The common way: the
    // family's rows are never deleted.
    virtual QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) {
        Q_UNUSED(serverId);
        Q_UNUSED(token);
        throw AppError(QStringLiteral("%1 rows are never deleted on the server").arg(words().noun));
    }
    // Whether the server's deletion of the row waits in the queue for the next push rather than
    // going at once (rows still to be sent under its server id go first); the common way: it goes.
    virtual bool deletionWaitsForPush(const Row& row) {
        Q_UNUSED(row);
        return false;
    }

    // ---- the push ----
    // Runs once before the rows of a round are sent (what they wait for goes first).
    virtual QCoro::Task<void> beforePush(QList<Row> unsent, QString token) {
        Q_UNUSED(unsent);
        Q_UNUSED(token);
        co_return;
    }
    // Whether the row waits for a later push (its reason logged here).
    virtual bool waits(const Row& row) {
        Q_UNUSED(row);
        return false;
    }
    // After one row failed (not a failure that ends the push): whether the push goes on to the next.
    virtual QCoro::Task<bool> goesOnAfterFailure() { co_return true; }
    // Sends the rows of a round and appends the local id of each one the server took to sent. The
    // common way sends them one at a time through sendRow.
    virtual QCoro::Task<void> sendRows(QList<Row> rows, QString token, QList<qint64>* sent);
    // Sends one row: a create without a server id (by CreateRule, and followed by an update when the
    // row differs from what went), else an update; marks it by the answer. A failure raises.
    virtual QCoro::Task<SendOutcome> sendRow(Row row, QString token);
    // The create of a row without a server id, and what follows it.
    QCoro::Task<SendOutcome> sendCreate(Row row, QString token);
    // The update of a row the server knows.
    QCoro::Task<SendOutcome> sendUpdate(Row row, QString token);
    // The server's confirmation of a create kept: the row marked (markSent) and its key let go in one
    // commit, so that a push costs the disk one sync a row rather than two. Answers whether the row is
    // marked; raises what the marking raises, and then neither is kept.
    bool markConfirmed(const Row& sent, std::optional<qint64> serverId, const CreateRule& rule) {
        NestedTransaction unit(DatabaseService::db());
        const bool marked = markSent(sent, serverId);
        rule.confirmed();
        unit.commit();
        return marked;
    }

    // ---- how the rows are shown ----
    // What a write shows when it is done: the common way patches the row.
    virtual QCoro::Task<void> showWrite(qint64 id) {
        patch(id);
        co_return;
    }
    // Whether a write shows its row before its send too (at once, without waiting for the server).
    virtual bool showsBeforeSend() const { return false; }
    // After the write here: the row's own send and its showing. A family that pushes instead says so.
    virtual QCoro::Task<void> afterWrite(qint64 id, bool added);
    // The badges of the rows a push sent: the common way patches each of a few, and loads the table
    // again for many.
    virtual QCoro::Task<void> showSent(QList<qint64> ids);

    // ---- words of messages and log lines ----
    virtual QString writeFailurePrefix(const char* verb) const {
        return QStringLiteral("Failed to %1 %2: ").arg(QLatin1String(verb), words().one);
    }
    // How a failure of one row of a push is logged, before its cause.
    virtual QString rowFailureLabel(const Row& row) const {
        return QStringLiteral("Sync failed for %1: ").arg(nameInLog(row));
    }
    // How the failure that ended a push is logged, before its cause.
    virtual QString pushFailureLabel() const { return QStringLiteral("%1 sync failed: ").arg(words().noun); }
    // Sets the error text of a failed write and logs it.
    void writeFailed(const char* verb, const std::exception& error) {
        if (const auto* refused = dynamic_cast<const RowRefused*>(&error)) {
            if (!refused->message().isEmpty()) {
                setError(refused->message());
            }
            return;
        }
        setError(writeFailurePrefix(verb) + AppError::messageOf(error));
        qWarning().noquote() << writeFailurePrefix(verb) + failureForLog(error);
    }

private:
    QCoro::Task<void> pushRound();
    // The checks and the write of an add: the new row's local id, or nothing with the error text set.
    std::optional<qint64> storeAdded(Row& row);
    // The rows deleted here whose create went without an answer: each create goes again under its key
    // and the id answered is deleted there (queued); a refusal made nothing. Raises what ends the push.
    QCoro::Task<void> withdrawUnansweredCreates(QString token);
};

// ---------------------------------------------------------------------------------------------------

template <typename Row, typename List> std::optional<qint64> SyncedList<Row, List>::storeAdded(Row& row) {
    clearError();
    emit changed();
    try {
        return storeNew(row);
    } catch (const std::exception& error) {
        writeFailed("add", error);
    }
    return std::nullopt;
}

template <typename Row, typename List>
QCoro::Task<std::optional<qint64>> SyncedList<Row, List>::add(Row row) {
    const std::optional<qint64> id = storeAdded(row);
    if (id) {
        co_await afterWrite(*id, true);
    }
    co_return id;
}

template <typename Row, typename List> std::optional<qint64> SyncedList<Row, List>::addBehind(Row row) {
    const std::optional<qint64> id = storeAdded(row);
    if (id) {
        DetachedTask::start(showWrite(*id), QStringLiteral("%1 shown").arg(words().noun));
        DetachedTask::start(push(), QStringLiteral("%1 push").arg(words().noun));
    }
    return id;
}

template <typename Row, typename List> QCoro::Task<bool> SyncedList<Row, List>::update(Row row) {
    clearError();
    emit changed();
    try {
        if (!row.id) {
            throw AppError(QStringLiteral("the %1 has no id").arg(words().one));
        }
        storeEdit(row);
    } catch (const std::exception& error) {
        writeFailed("update", error);
        co_return false;
    }
    co_await afterWrite(*row.id, false);
    co_return true;
}

template <typename Row, typename List>
QCoro::Task<void> SyncedList<Row, List>::afterWrite(qint64 id, bool added) {
    QPointer<SyncedListBase> self(this);
    if (showsBeforeSend()) {
        patch(id);
    }
    const QString lead = added ? QStringLiteral("%1 sync failed: ").arg(words().noun)
                               : QStringLiteral("%1 update sync failed: ").arg(words().noun);
    co_await sendNow(id, added, lead);
    if (self) {
        co_await showWrite(id);
    }
}

template <typename Row, typename List> QCoro::Task<bool> SyncedList<Row, List>::remove(qint64 id) {
    QPointer<SyncedListBase> self(this);
    clearError();
    emit changed();
    std::optional<qint64> serverId;
    std::optional<QString> bearer;
    try {
        const std::optional<Row> stored = readOne(id);
        if (!stored) {
            if (const std::optional<QString> refusal = missingRow(id)) {
                throw AppError(*refusal);
            }
        }
        if (stored && stored->serverId && !deletionWaitsForPush(*stored)) {
            bearer = co_await token();
            if (!self) {
                co_return true;
            }
        }
        // Read after the wait, so that a server id stored meanwhile is seen, and a row written
        // meanwhile that the deletion waits for keeps it in the queue.
        const std::optional<Row> now = readOne(id);
        serverId = now ? now->serverId : std::nullopt;
        if (now && deletionWaitsForPush(*now)) {
            bearer.reset();
        }
        const qint64 knownServerId = serverId.value_or(0);
        PendingDeleteRule::ServerDelete serverDelete = [this, knownServerId](QString bearerToken) {
            return deleteOnServer(knownServerId, bearerToken);
        };
        PendingDeleteRule::LocalDelete localDelete = [this, id] {
            deleteHere(id);
        };
        bool queued = false;
        queued =
            co_await PendingDeleteRule::deleteRow(words().entity, serverId, bearer, serverDelete, localDelete);
        if (self && now) {
            qInfo().noquote() << QStringLiteral("%1 %2 deleted (server id %3, server deletion %4)")
                                     .arg(words().noun, QString::number(id),
                                          serverId ? QString::number(*serverId) : QStringLiteral("none"),
                                          queued ? QStringLiteral("queued")
                                                 : QStringLiteral("not needed or done"));
        }
    } catch (const std::exception& error) {
        if (self) {
            writeFailed("delete", error);
        }
        co_return false;
    }
    if (!self) {
        co_return true;
    }
    co_await showWrite(id);
    co_return true;
}

template <typename Row, typename List>
QCoro::Task<void> SyncedList<Row, List>::sendNow(qint64 id, bool mayCreate, QString failureLead) {
    QPointer<SyncedListBase> self(this);
    try {
        if (inFlight(id)) {
            co_return; // the send under way leaves the row unsynced if it changed: the push takes it
        }
        const std::optional<QString> bearer = co_await token();
        if (!self || !bearer || inFlight(id) || pushWaitsForRestore(words().noun)) {
            co_return;
        }
        // Read after the wait: a push may have sent the row meanwhile.
        const std::optional<Row> row = readOne(id);
        if (!row || row->isSynced == 1 || (!row->serverId && !mayCreate) || waits(*row)) {
            co_return;
        }
        const Flight flight(this, id);
        co_await sendRow(*row, *bearer);
    } catch (const std::exception& error) {
        qWarning().noquote() << failureLead + failureForLog(error);
    }
}

template <typename Row, typename List> QCoro::Task<SyncReport> SyncedList<Row, List>::push() {
    QPointer<SyncedListBase> self(this);
    co_await pushRun()->run([this] { return pushRound(); });
    SyncReport report;
    if (self) {
        report.online = _pushedOnline;
        report.pending = countUnsent();
    }
    co_return report;
}

template <typename Row, typename List> QCoro::Task<void> SyncedList<Row, List>::pushRound() {
    QPointer<SyncedListBase> self(this);
    _pushedOnline = false;
    const std::optional<QString> bearer = co_await token();
    if (!self || !bearer || pushWaitsForRestore(words().noun)) {
        co_return;
    }
    _pushedOnline = true;
    try {
        co_await withdrawUnansweredCreates(*bearer);
    } catch (const std::exception& error) {
        if (self) {
            qWarning().noquote() << pushFailureLabel() + failureForLog(error);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    QList<qint64> sent;
    std::optional<qint64> afterId;
    for (bool goesOn = true; goesOn && self;) {
        const QList<Row> unsent = readUnsentPage(afterId);
        if (unsent.isEmpty()) {
            break;
        }
        afterId = unsent.constLast().id.value_or(0);
        co_await beforePush(unsent, *bearer);
        if (!self) {
            co_return;
        }
        QList<Row> ready;
        for (const Row& row : unsent) {
            if (row.id && !inFlight(*row.id) && !waits(row)) {
                ready.append(row);
            }
        }
        try {
            co_await sendRows(ready, *bearer, &sent);
        } catch (const std::exception& error) {
            goesOn = false;
            if (self && dynamic_cast<const PushEnded*>(&error) == nullptr) {
                qWarning().noquote() << pushFailureLabel() + failureForLog(error);
            }
        }
    }
    if (self && !sent.isEmpty()) {
        co_await showSent(sent);
    }
}

template <typename Row, typename List>
QCoro::Task<void> SyncedList<Row, List>::withdrawUnansweredCreates(QString token) {
    QPointer<SyncedListBase> self(this);
    for (const IdempotencyKey::Unanswered& create : IdempotencyKey::unansweredOfDeleted(words().table)) {
        if (inFlight(create.localId)) {
            continue; // its own send ends it
        }
        const Flight flight(this, create.localId);
        QJsonObject answer;
        bool again = false;
        try {
            answer = co_await createAgainOfDeleted(create, token);
        } catch (const std::exception& error) {
            if (SyncedRows::endsThePush(error)) {
                throw;
            }
            const auto* refusal = dynamic_cast<const ServerRefusal*>(&error);
            // A refusal of the content made nothing under the key; any other failure (a refusal of
            // the session or its rights included) is tried again next push.
            again = refusal == nullptr || !refusal->refusesTheContent();
            if (self && again) {
                qWarning().noquote() << pushFailureLabel() + failureForLog(error);
            }
        }
        if (!self) {
            co_return;
        }
        if (again) {
            continue;
        }
        // An answer marked "existing" names a row the server had before (a product adopted by its
        // SKU), not one made under the key.
        std::optional<qint64> made = ServerId::of(answer);
        if (answer.value(QStringLiteral("existing")).toBool()) {
            made.reset();
        }
        if (made) {
            LocalPendingDeleteService::instance().add(words().entity, *made);
        }
        IdempotencyKey::forget(words().table, create.localId);
        qInfo().noquote() << QStringLiteral("%1 %2 was deleted before its create was answered: %3")
                                 .arg(words().noun, QString::number(create.localId),
                                      made ? QStringLiteral("server id %1 queued for deletion").arg(*made)
                                           : QStringLiteral("nothing of it on the server"));
    }
}

template <typename Row, typename List>
QCoro::Task<void> SyncedList<Row, List>::sendRows(QList<Row> rows, QString token, QList<qint64>* sent) {
    QPointer<SyncedListBase> self(this);
    for (const Row& listed : rows) {
        const qint64 id = *listed.id;
        if (inFlight(id)) {
            continue;
        }
        // As stored now: a row sent or deleted since the list was read is skipped.
        const std::optional<Row> row = readOne(id);
        if (!row || row->isSynced == 1) {
            continue;
        }
        const Flight flight(this, id);
        SendOutcome outcome = SendOutcome::unsent;
        bool failed = false;
        try {
            outcome = co_await sendRow(*row, token);
        } catch (const std::exception& error) {
            if (SyncedRows::endsThePush(error)) {
                throw;
            }
            failed = true;
            if (self) {
                qWarning().noquote() << rowFailureLabel(*row) + failureForLog(error);
            }
        }
        if (!self || outcome == SendOutcome::holderGone) {
            co_return;
        }
        if (failed) {
            const bool goesOn = co_await goesOnAfterFailure();
            if (!self || !goesOn) {
                throw PushEnded();
            }
        }
        if (outcome == SendOutcome::sent) {
            sent->append(id);
        }
    }
}

template <typename Row, typename List>
QCoro::Task<typename SyncedList<Row, List>::SendOutcome> SyncedList<Row, List>::sendRow(Row row,
                                                                                        QString token) {
    if (!row.serverId) {
        return sendCreate(std::move(row), std::move(token));
    }
    return sendUpdate(std::move(row), std::move(token));
}

template <typename Row, typename List>
QCoro::Task<typename SyncedList<Row, List>::SendOutcome> SyncedList<Row, List>::sendCreate(Row row,
                                                                                           QString token) {
    QPointer<SyncedListBase> self(this);
    const qint64 id = *row.id;
    const CreateRule rule(words().table, id, creationOf(row));
    const Row sending = rowOfSentContent(rule.content(sentContentOf(row)), row);
    std::optional<qint64> serverId;
    // Once more at most: when the id answered was queued for deletion here and is deleted now.
    for (int round = 0; round < 2 && !serverId; ++round) {
        QJsonObject answer;
        try {
            answer = co_await createOnServer(sending, token);
        } catch (const std::exception& error) {
            if (self) {
                rule.failed(error);
            }
            throw;
        }
        if (!self) {
            co_return SendOutcome::holderGone;
        }
        serverId = ServerId::of(answer);
        if (!tookCreate(answer)) {
            qWarning().noquote() << QStringLiteral("%1 %2 %3 by the server: stays unsynced")
                                        .arg(words().noun)
                                        .arg(id)
                                        .arg(serverId ? QStringLiteral("not taken")
                                                      : QStringLiteral("not given an id"));
            co_return SendOutcome::unsent;
        }
        if (!serverId) {
            // Taken without an id: the row is the server's, which names it no other way.
            markConfirmed(sending, std::nullopt, rule);
            co_return SendOutcome::sent;
        }
        const CreateRule::Adoption adoption = co_await CreateRule::adopt(words().entity, *serverId, token);
        if (!self) {
            co_return SendOutcome::holderGone;
        }
        if (adoption == CreateRule::Adoption::wait) {
            co_return SendOutcome::unsent;
        }
        if (adoption == CreateRule::Adoption::createAgain) {
            serverId.reset();
        }
    }
    if (!serverId) {
        co_return SendOutcome::unsent;
    }
    if (!readOne(id)) {
        // Deleted here while it was on its way: the server's copy goes too.
        NestedTransaction unit(DatabaseService::db());
        LocalPendingDeleteService::instance().add(words().entity, *serverId);
        rule.confirmed();
        unit.commit();
        qInfo().noquote() << QStringLiteral("%1 %2 was deleted while sent: server id %3 queued for deletion")
                                 .arg(words().noun)
                                 .arg(id)
                                 .arg(*serverId);
        co_return SendOutcome::unsent;
    }
    const bool marked = markConfirmed(sending, serverId, rule);
    qInfo().noquote() << QStringLiteral("%1 %2 created on the server as %3 (isSynced %4)")
                             .arg(words().noun)
                             .arg(id)
                             .arg(*serverId)
                             .arg(marked ? 1 : 0);
    if (marked) {
        co_return SendOutcome::sent;
    }
    // The row differs from what went (it changed on the way, or it went as it first went before an
    // edit): the server gets it as it is now.
    const std::optional<Row> now = readOne(id);
    if (!now || !now->serverId) {
        co_return SendOutcome::unsent;
    }
    co_return co_await sendUpdate(*now, token);
}

template <typename Row, typename List>
QCoro::Task<typename SyncedList<Row, List>::SendOutcome> SyncedList<Row, List>::sendUpdate(Row row,
                                                                                           QString token) {
    QPointer<SyncedListBase> self(this);
    const qint64 id = *row.id;
    bool taken = false;
    taken = co_await updateOnServer(row, token);
    if (!self) {
        co_return SendOutcome::holderGone;
    }
    if (!taken) {
        qWarning().noquote() << QStringLiteral("%1 %2 (server %3) refused by the server: stays unsynced")
                                    .arg(words().noun)
                                    .arg(id)
                                    .arg(*row.serverId);
        co_return SendOutcome::unsent;
    }
    const bool marked = markSent(row, std::nullopt);
    qInfo().noquote() << QStringLiteral("%1 %2 updated on the server (isSynced %3)")
                             .arg(words().noun)
                             .arg(id)
                             .arg(marked ? 1 : 0);
    co_return SendOutcome::sent;
}

template <typename Row, typename List> QCoro::Task<void> SyncedList<Row, List>::showSent(QList<qint64> ids) {
    if (!loaded()) {
        co_return; // nothing shown yet
    }
    constexpr qsizetype fewRows = 64;
    if (ids.size() <= fewRows) {
        for (const qint64 id : ids) {
            patch(id);
        }
        co_return;
    }
    co_await load();
}
