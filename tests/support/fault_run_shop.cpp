/*
 * Sets up a shop on a test server, makes its requests fail at random and brings it back to rest,
 * so that what the server holds can be read. A case runs from startCase through failRandomly and
 * recover to endCase.
 */
#include "support/fault_run_shop.h"

#include "core/network/api_client.h"
#include "core/network/connectivity_monitor.h"
#include "core/security/token_store.h"
#include "providers/sync/sync_manager.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <chrono>

FaultRunShop::FaultRunShop(QString accountPrefix)
    : _accountPrefix(std::move(accountPrefix)) {}

void FaultRunShop::install() {
    ConnectivityMonitor::setInstance(_monitor);
}

// The counter gives each case its own server account, so rows left from an earlier case belong to
// another owner.
void FaultRunShop::startCase() {
    _env.resetDatabase();
    _server.faults().clear();
    _owner = _server.createAccount(QStringLiteral("%1%2@shop.test").arg(_accountPrefix).arg(++_accounts),
                                   QStringLiteral("secret1"));
    runTask(TokenStore::setToken(_owner.token));
}

void FaultRunShop::endCase() {
    _server.faults().clear();
    ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
}

// The 400 ms delay is longer than the 250 ms limit set in failRandomly, so the client gives up
// while the server still carries out the request.
DevFault FaultRunShop::lateAnswer() {
    DevFault late;
    late.delayMs = 400;
    return late;
}

void FaultRunShop::failRandomly(quint32 seed, double share) {
    ApiClient::setTimeLimit(std::chrono::milliseconds(250));
    DevFault failing;
    failing.status = 503;
    DevFault dropped;
    dropped.dropAfterWrite = true;
    _server.faults().setRandomShare(seed, share, {lateAnswer(), failing, dropped});
}

void FaultRunShop::recover(SyncManager& manager) {
    // Every request the run made has ended (answered or given up), and the server has carried out
    // every one it received, the late ones included.
    QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
    // Late writes must finish before flushing, or they could land during it.
    _server.finishReceived();
    _server.faults().clear();
    ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    runTask(manager.flush());
    runTask(manager.flush());
}

QSet<qint64> FaultRunShop::serverIds(const QString& collection) {
    QSet<qint64> ids;
    for (const QJsonValue& row : _server.inServerRows(_owner.id, collection)) {
        ids.insert(row.toObject().value(QStringLiteral("id")).toInteger());
    }
    return ids;
}

// A QSet has no fixed order, so the ids are sorted first: 11, 2 and 5 give "{2,5,11}".
QString FaultRunShop::idsText(const QSet<qint64>& ids) {
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (const qint64 id : sorted) {
        texts << QString::number(id);
    }
    return QLatin1Char('{') + texts.join(QLatin1Char(',')) + QLatin1Char('}');
}
