#include "providers/sync/sync_manager.h"

#include "core/network/network_helper.h"
#include "core/network/server_reachability.h"
#include "core/security/log_redaction.h"
#include "core/security/token_events.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "providers/sync/family_pushes.h"
#include "providers/sync/queued_deletion.h"
#include "providers/sync/synced_list_base.h"
#include "services/database/commit_signal.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/local_pending_delete_service.h"

#include <QCoroSignal>
#include <QDebug>
#include <QMap>
#include <QPointer>
#include <QSet>

const QStringList& SyncManager::familyOrder() {
    static const QStringList order = FamilyPushes::order();
    return order;
}

SyncManager::SyncManager(QObject* parent)
    : QObject(parent)
    , _clock([] { return std::chrono::steady_clock::now(); })
    , _alarm(RunAlarm::timer())
    , _countTimer(new QTimer(this)) {
    connect(&TokenEvents::instance(), &TokenEvents::stored, this, &SyncManager::tokenStored);
    _countTimer->setSingleShot(true);
    _countTimer->setInterval(countAfterCommit);
    connect(&CommitSignal::instance(), &CommitSignal::committed, _countTimer, qOverload<>(&QTimer::start));
    connect(_countTimer, &QTimer::timeout, this, [this] {
        if (!_inProgress) {
            refreshPendingCountOnReader();
        }
    });
}

void SyncManager::setNeedsSignIn(bool needed) {
    if (_needsSignIn == needed) {
        return;
    }
    _needsSignIn = needed;
    emit signInNeededChanged();
}

void SyncManager::tokenStored() {
    setNeedsSignIn(false);
    // A run testing the token now sees the token came meanwhile and sends after it (flush); one past
    // the test sends with the token it has.
    if (_inProgress || _sendsForToken) {
        return;
    }
    _sendsForToken = true;
    DetachedTask::start(sendWhatWaitsForToken(), QStringLiteral("Sync after sign-in"));
}

QCoro::Task<void> SyncManager::sendWhatWaitsForToken() {
    QPointer<SyncManager> self(this);
    const quint64 runsBefore = _runsWithToken;
    // A count that fails says nothing about what waits: the run finds out.
    const std::optional<Waiting> waiting = co_await waitingOnReader();
    if (!self) {
        co_return;
    }
    _sendsForToken = false;
    // A run with a token since (the sign-in's own) sent what waited.
    if (_runsWithToken != runsBefore || (waiting && waiting->count == 0)) {
        co_return;
    }
    // The sign-in's run, finished now that the token is here: not an automatic one, so the spacing
    // after the last run does not hold it back.
    qInfo().noquote() << "Sync: a token was stored while changes wait";
    co_await flush(false);
}

void SyncManager::addPushStep(const QString& family, PushStep step) {
    for (Step& existing : _steps) {
        if (existing.family == family) {
            existing.push = std::move(step);
            return;
        }
    }
    const auto rank = [](const QString& name) {
        const qsizetype at = familyOrder().indexOf(name);
        return at < 0 ? familyOrder().size() : at;
    };
    qsizetype position = _steps.size();
    for (qsizetype i = 0; i < _steps.size(); ++i) {
        if (rank(_steps.at(i).family) > rank(family)) {
            position = i;
            break;
        }
    }
    _steps.insert(position, Step{family, std::move(step)});
}

QStringList SyncManager::registeredFamilies() const {
    QStringList families;
    for (const Step& step : _steps) {
        families.append(step.family);
    }
    return families;
}

void SyncManager::setClock(Clock clock) {
    _clock = std::move(clock);
}

void SyncManager::setAlarm(std::unique_ptr<RunAlarm> alarm) {
    _alarm->cancel();
    _alarm = std::move(alarm);
}

void SyncManager::holdBackForSpacing() {
    const auto sinceLast = _lastEnded ? _clock() - *_lastEnded : std::chrono::steady_clock::duration::zero();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(automaticGap - sinceLast);
    QPointer<SyncManager> self(this);
    _alarm->arm(wait, [self] {
        if (self) {
            qInfo().noquote() << "Automatic sync (held back for the spacing)";
            DetachedTask::start(self->flush(true), QStringLiteral("Automatic sync"));
        }
    });
}

QCoro::Task<bool> SyncManager::flush(bool automatic) {
    if (_held) {
        co_return false;
    }
    if (_inProgress || _isSyncing) {
        // What an automatic run came for may have been written after the running one read it.
        _waitsForRun = _waitsForRun || automatic;
        co_return false;
    }
    if (automatic && _lastEnded && _clock() - *_lastEnded < automaticGap) {
        // Run when the spacing ends, not at the next trigger (which may be minutes away).
        holdBackForSpacing();
        co_return false;
    }
    // Set before the first wait: a second run asked for while this one tests the network is skipped.
    _inProgress = true;
    QPointer<SyncManager> self(this);
    const quint64 tokensBefore = TokenEvents::instance().storedCount();
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self) {
        co_return false;
    }
    if (!token) {
        _inProgress = false;
        // Offline or signed out: a run held back behind this one would find the same.
        _waitsForRun = false;
        if (TokenEvents::instance().storedCount() != tokensBefore) {
            // A token stored while this run tested (a sign-in finishing on the server): what waits
            // goes now, not at the next trigger.
            tokenStored();
        } else if (NetworkHelper::isConnected()) {
            // Online, and no token to send with: the run says why it sends nothing.
            qWarning().noquote() << "Sync: this session has no sign-in token; sign in again to send changes";
            setNeedsSignIn(true);
        }
        co_return false;
    }
    ++_runsWithToken;
    setNeedsSignIn(false);
    _isSyncing = true;
    // This run sends what a held-back one would have.
    _alarm->cancel();
    _waitsForRun = false;
    emit changed();
    ServerReachability::instance().startRun();
    const auto finish = [this] {
        ServerReachability::instance().endRun();
        _isSyncing = false;
        _inProgress = false;
        _lastSyncAt = QDateTime::currentDateTime();
        _lastEnded = _clock();
        if (_waitsForRun) {
            _waitsForRun = false;
            holdBackForSpacing();
        }
        refreshPendingCount();
        emit changed();
        emit runFinished();
    };
    try {
        prepareStores();
    } catch (...) {
        finish();
        throw;
    }
    for (qsizetype i = 0; i < _steps.size(); ++i) {
        const Step step = _steps.at(i);
        co_await safe(step.family, step.push);
        if (!self) {
            co_return false;
        }
    }
    const QString deletionToken = *token;
    co_await drainPendingDeletes(deletionToken);
    if (!self) {
        co_return false;
    }
    finish();
    if (_pendingCount > 0) {
        qInfo().noquote() << QStringLiteral("Sync: %1 change(s) still wait").arg(_pendingCount);
    }
    co_return true;
}

QCoro::Task<void> SyncManager::waitForRun() {
    QPointer<SyncManager> self(this);
    while (self && _inProgress) {
        co_await qCoro(this, &SyncManager::runFinished);
    }
}

QCoro::Task<void> SyncManager::safe(QString family, PushStep step) {
    try {
        co_await step();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Sync step failed: " + family + ": " + LogRedaction::failureForLog(error);
    }
}

void SyncManager::prepareStores() {
    DatabaseService::instance().database();
    for (const FamilyPush& family : FamilyPushes::all()) {
        try {
            family.prepareStore();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Sync step failed: " + LogRedaction::failureForLog(error);
        }
    }
}

QCoro::Task<void> SyncManager::drainPendingDeletes(QString token) {
    QPointer<SyncManager> self(this);
    QList<PendingDelete> queued;
    try {
        queued = LocalPendingDeleteService::instance().getAll();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Sync step failed: " + LogRedaction::failureForLog(error);
        co_return;
    }
    for (const PendingDelete& entry : queued) {
        try {
            const QueuedDeletion::Outcome outcome =
                co_await QueuedDeletion::send(entry.entity, entry.serverId, token);
            if (!self) {
                co_return;
            }
            if (outcome == QueuedDeletion::Outcome::done) {
                LocalPendingDeleteService::instance().remove(entry.id);
            } else if (outcome == QueuedDeletion::Outcome::waits) {
                qInfo().noquote() << QStringLiteral(
                                         "Pending delete (%1:%2) waits for the rows still to go under it")
                                         .arg(entry.entity)
                                         .arg(entry.serverId);
            }
        } catch (const std::exception& error) {
            qWarning().noquote()
                << QStringLiteral("Pending delete (%1:%2) failed: ").arg(entry.entity).arg(entry.serverId) +
                       LogRedaction::failureForLog(error);
        }
        if (!self) {
            co_return;
        }
    }
}

SyncManager::Waiting SyncManager::waitingOn(SQLite::Database& db) {
    Waiting waiting;
    waiting.count = DatabaseService::pendingSyncCountOn(db);
    if (waiting.count > 0) {
        waiting.refused = RefusedRows::on(db);
    }
    return waiting;
}

bool SyncManager::keep(Waiting waiting) {
    QStringList before;
    for (const RefusedRows::Row& row : _refused) {
        before.append(row.name);
    }
    QStringList now;
    for (const RefusedRows::Row& row : waiting.refused) {
        now.append(row.name);
    }
    const bool differs = waiting.count != _pendingCount || now != before;
    _pendingCount = waiting.count;
    _refused = std::move(waiting.refused);
    return differs;
}

void SyncManager::refreshPendingCount() {
    ++_countsAsked;
    try {
        _pendingCount = DatabaseService::instance().pendingSyncCount();
        if (_pendingCount == 0) {
            _refused.clear();
        }
    } catch (const std::exception& error) {
        // A count that failed says nothing about what is sent: the last one known stays shown.
        qWarning().noquote() << "Sync: cannot count the unsent changes: " + AppError::messageOf(error);
    }
    emit changed();
    if (_pendingCount > 0 || !_refused.isEmpty()) {
        // The refused changes among them are named on the reader: that reads every row waiting for
        // one (each unsent sale of a refused product), more than a frame can hold.
        refreshPendingCountOnReader();
    }
}

void SyncManager::refreshPendingCountOnReader() {
    DetachedTask::start(countOnReader(), QStringLiteral("Sync count"));
}

QCoro::Task<std::optional<SyncManager::Waiting>> SyncManager::waitingOnReader() {
    try {
        std::function<Waiting(SQLite::Database&)> read = [](SQLite::Database& db) { return waitingOn(db); };
        co_return co_await DatabaseReader::read(std::move(read));
    } catch (const std::exception& error) {
        qWarning().noquote() << "Sync: cannot count the unsent changes: " + AppError::messageOf(error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> SyncManager::countOnReader() {
    QPointer<SyncManager> self(this);
    const quint64 asked = ++_countsAsked;
    std::optional<Waiting> waiting = co_await waitingOnReader();
    if (!self || !waiting || asked != _countsAsked) {
        co_return;
    }
    if (keep(std::move(*waiting))) {
        emit changed();
    }
}

std::optional<QString> SyncManager::giveUpRefusal(const QList<RefusedRows::Row>& rows) const {
    return GiveUpRights::refusal(_permissions, rows);
}

int SyncManager::giveUp(const QList<RefusedRows::Row>& rows) {
    QSet<std::pair<QString, qint64>> chosen;
    for (const RefusedRows::Row& row : rows) {
        chosen.insert({row.table, row.localId});
    }
    SQLite::Database& db = DatabaseService::instance().database();
    int dropped = 0;
    QMap<QString, QList<qint64>> givenUp;
    {
        NestedTransaction unit(db);
        QList<RefusedRows::Row> going;
        for (const RefusedRows::Row& row : RefusedRows::on(db)) {
            if (chosen.contains({row.table, row.localId})) {
                givenUp[row.table].append(row.localId);
                going.append(row);
                ++dropped;
            }
        }
        // What goes is judged as it stands now, whoever listed it and whenever.
        if (const std::optional<QString> refusal = giveUpRefusal(going)) {
            qWarning().noquote() << "Sync: refused changes not given up: " + *refusal;
            throw AppError(*refusal);
        }
        RefusedRows::drop(db, givenUp);
        unit.commit();
        _refused.removeIf([&givenUp](const RefusedRows::Row& row) { return givenUp.value(row.table).contains(row.localId); });
        qWarning().noquote() << QStringLiteral("Sync: %1 change(s) the server refused were given up").arg(dropped);
        for (auto it = givenUp.constBegin(); it != givenUp.constEnd(); ++it) {
            SyncedListBase::rowsDeletedHere(it.key(), it.value());
        }
    }
    refreshPendingCount();
    if (!givenUp.isEmpty()) {
        emit changesGivenUp(givenUp);
    }
    return dropped;
}
