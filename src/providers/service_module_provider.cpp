#include "providers/service_module_provider.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/security/log_redaction.h"
#include "providers/serial_run.h"
#include "providers/synced_rows.h"
#include "services/local_service_module_service.h"
#include "services/server_side_services/remote_service_module_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

LocalServiceModuleService& serviceModuleStore() {
    return LocalServiceModuleService::instance();
}

QString simEntityWord() {
    return QString::fromLatin1(ServiceModuleProvider::simEntity);
}

QString packageEntityWord() {
    return QString::fromLatin1(ServiceModuleProvider::packageEntity);
}

QString idText(const std::optional<qint64>& id) {
    return id ? QString::number(*id) : QStringLiteral("none");
}

bool simTableEmpty() {
    serviceModuleStore().init();
    return serviceModuleStore().getAllSims().isEmpty();
}

bool packageTableEmpty() {
    serviceModuleStore().init();
    return serviceModuleStore().getAllPackages().isEmpty();
}

// The server deletions PendingDeleteRule tries: a refusal raises, so that the deletion is queued.
QCoro::Task<void> deleteSimOnServer(qint64 serverId, QString token) {
    const bool deleted = co_await RemoteServiceModuleService::deleteSim(serverId, token);
    if (!deleted) {
        throw AppError(QStringLiteral("The server did not delete SIM %1").arg(serverId));
    }
}

QCoro::Task<void> deletePackageOnServer(qint64 serverId, QString token) {
    const bool deleted = co_await RemoteServiceModuleService::deletePackage(serverId, token);
    if (!deleted) {
        throw AppError(QStringLiteral("The server did not delete package %1").arg(serverId));
    }
}

} // namespace

ServiceModuleProvider::ServiceModuleProvider(QObject* parent)
    : QObject(parent)
    , _simPush(new SerialRun(this))
    , _packagePush(new SerialRun(this))
    , _simPull(new SerialRun(this))
    , _packagePull(new SerialRun(this)) {}

QCoro::Task<void> ServiceModuleProvider::init() {
    serviceModuleStore().init();
    co_return;
}

void ServiceModuleProvider::_fail(const QString& prefix, const std::exception& error) {
    _errorMessage = prefix + AppError::messageOf(error);
    qWarning().noquote() << "❌ " + prefix + LogRedaction::failureForLog(error);
    emit changed();
}

QCoro::Task<void> ServiceModuleProvider::loadSims() {
    ++_loading;
    _errorMessage.reset();
    emit changed();
    SyncedRows::ListLoad load;
    load.tableEmpty = simTableEmpty;
    load.pull = _simPull;
    load.pullRound = [this] { return _pullSims(); };
    load.readList = [this] { _sims = serviceModuleStore().getAllSims(); };
    load.failurePrefix = QStringLiteral("Failed to load SIMs: ");
    load.setError = [this](const QString& message) { _errorMessage = message; };
    SyncedRows::LoadOutcome outcome = SyncedRows::LoadOutcome::failed;
    outcome = co_await SyncedRows::loadList(this, load);
    if (outcome == SyncedRows::LoadOutcome::holderGone) {
        co_return;
    }
    --_loading;
    emit changed();
}

QCoro::Task<void> ServiceModuleProvider::_pullSims() {
    std::optional<QJsonArray> list;
    list = co_await SyncedRows::pulledList(this, simTableEmpty, RemoteServiceModuleService::getSims);
    if (!list) {
        co_return;
    }
    const QList<Sim> pulled = SyncedRows::rowsToStore(simEntityWord(), serviceModuleStore().getAllSims(), *list);
    if (!pulled.isEmpty()) {
        serviceModuleStore().insertFullSims(pulled);
    }
    qInfo().noquote() << QStringLiteral("✅ Pulled %1 SIM(s) from the server").arg(pulled.size());
}

QCoro::Task<void> ServiceModuleProvider::loadPackages() {
    co_await _loadPackages(true);
}

QCoro::Task<void> ServiceModuleProvider::_loadPackages(bool push) {
    ++_loading;
    emit changed();
    SyncedRows::ListLoad load;
    load.tableEmpty = packageTableEmpty;
    load.pull = _packagePull;
    load.pullRound = [this] { return _pullPackages(); };
    load.readList = [this] { _packages = serviceModuleStore().getAllPackages(); };
    load.failurePrefix = QStringLiteral("Failed to load packages: ");
    load.setError = [this](const QString& message) { _errorMessage = message; };
    SyncedRows::LoadOutcome outcome = SyncedRows::LoadOutcome::failed;
    outcome = co_await SyncedRows::loadList(this, load);
    if (outcome == SyncedRows::LoadOutcome::holderGone) {
        co_return;
    }
    // The list is ready before the push: nothing that reads it waits for the server.
    --_loading;
    emit changed();
    if (outcome != SyncedRows::LoadOutcome::loaded || !push) {
        co_return;
    }
    co_await syncPackages();
}

QCoro::Task<void> ServiceModuleProvider::_pullPackages() {
    std::optional<QJsonArray> list;
    list = co_await SyncedRows::pulledList(this, packageTableEmpty, RemoteServiceModuleService::getPackages);
    if (!list) {
        co_return;
    }
    const QList<SimPackage> fresh =
        SyncedRows::rowsToStore(packageEntityWord(), serviceModuleStore().getAllPackages(), *list);
    // The server names a package's SIM by the SIM's server id; here it is the SIM's local id.
    QHash<qint64, qint64> localSimIds;
    for (const Sim& sim : serviceModuleStore().getAllSims()) {
        if (sim.serverId && sim.id) {
            localSimIds.insert(*sim.serverId, *sim.id);
        }
    }
    QList<SimPackage> pulled;
    for (SimPackage package : fresh) {
        if (package.simId) {
            const auto local = localSimIds.constFind(*package.simId);
            if (local == localSimIds.cend()) {
                // Stored without its SIM it would be offered on every SIM.
                qWarning().noquote() << QStringLiteral("⚠️ Pulled package %1 names SIM %2, unknown here: not stored")
                                            .arg(idText(package.serverId), QString::number(*package.simId));
                continue;
            }
            package.simId = local.value();
        }
        pulled.append(package);
    }
    if (!pulled.isEmpty()) {
        serviceModuleStore().insertFullPackages(pulled);
    }
    qInfo().noquote() << QStringLiteral("✅ Pulled %1 package(s) from the server").arg(pulled.size());
}

bool ServiceModuleProvider::reloadFromStore() {
    try {
        serviceModuleStore().init();
        QList<Sim> sims = serviceModuleStore().getAllSims();
        QList<SimPackage> packages = serviceModuleStore().getAllPackages();
        _sims = std::move(sims);
        _packages = std::move(packages);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to load SIMs: "), error);
        return false;
    }
    emit changed();
    return true;
}

bool ServiceModuleProvider::refreshSims(const QList<qint64>& ids) {
    if (ids.isEmpty()) {
        return true;
    }
    try {
        serviceModuleStore().init();
        QList<Sim> sims = _sims;
        for (const qint64 id : QSet<qint64>(ids.cbegin(), ids.cend())) {
            const auto listed = std::find_if(sims.begin(), sims.end(), [id](const Sim& sim) { return sim.id == id; });
            const std::optional<Sim> stored = serviceModuleStore().getSimById(id);
            if (listed == sims.end() && stored) {
                // The list is older than the store: read it whole.
                sims = serviceModuleStore().getAllSims();
                break;
            }
            if (listed != sims.end() && stored) {
                *listed = *stored;
            } else if (listed != sims.end()) {
                sims.erase(listed);
            }
        }
        _sims = std::move(sims);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to refresh SIMs: "), error);
        return false;
    }
    emit changed();
    return true;
}

QList<SimPackage> ServiceModuleProvider::getPackagesForSim(qint64 simId) const {
    QList<SimPackage> offered;
    for (const SimPackage& package : _packages) {
        if (!package.simId || *package.simId == simId) {
            offered.append(package);
        }
    }
    return offered;
}

QHash<qint64, QList<SimPackage>> ServiceModuleProvider::packagesBySim() const {
    // Counted first, so that every list is allocated once at its size.
    qsizetype offeredOnAll = 0;
    QHash<qint64, qsizetype> ownCounts;
    ownCounts.reserve(_sims.size());
    for (const Sim& sim : _sims) {
        if (sim.id) {
            ownCounts.insert(*sim.id, 0);
        }
    }
    for (const SimPackage& package : _packages) {
        if (!package.simId) {
            ++offeredOnAll;
        } else if (const auto own = ownCounts.find(*package.simId); own != ownCounts.end()) {
            ++own.value();
        }
    }
    QHash<qint64, QList<SimPackage>> offered;
    offered.reserve(ownCounts.size());
    for (auto it = ownCounts.cbegin(); it != ownCounts.cend(); ++it) {
        offered[it.key()].reserve(it.value() + offeredOnAll);
    }
    for (const SimPackage& package : _packages) {
        if (!package.simId) {
            for (auto it = offered.begin(); it != offered.end(); ++it) {
                it.value().append(package);
            }
        } else if (const auto own = offered.find(*package.simId); own != offered.end()) {
            own.value().append(package);
        }
    }
    return offered;
}

std::optional<Sim> ServiceModuleProvider::simById(qint64 id) const {
    for (const Sim& sim : _sims) {
        if (sim.id == id) {
            return sim;
        }
    }
    return std::nullopt;
}

std::optional<SimPackage> ServiceModuleProvider::packageById(qint64 id) const {
    for (const SimPackage& package : _packages) {
        if (package.id == id) {
            return package;
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> ServiceModuleProvider::addSim(QString name, std::optional<QString> number, double loadAmount,
                                                double margin, double salePrice) {
    QPointer<ServiceModuleProvider> self(this);
    qint64 id = 0;
    try {
        Sim sim;
        sim.name = name;
        sim.number = number;
        sim.balance = loadAmount;
        sim.loadAmount = loadAmount;
        sim.salePrice = salePrice;
        sim.margin = margin;
        sim.createdOn = IsoDateTime::now();
        sim.isSynced = 0;
        serviceModuleStore().init();
        id = serviceModuleStore().addSim(sim);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to add SIM: "), error);
        co_return false;
    }
    qInfo().noquote() << QStringLiteral("✅ SIM %1 stored").arg(id);
    co_await syncSims();
    if (!self) {
        co_return true;
    }
    co_await loadSims();
    co_return true;
}

QCoro::Task<bool> ServiceModuleProvider::updateSim(Sim sim) {
    QPointer<ServiceModuleProvider> self(this);
    try {
        if (!sim.id) {
            throw AppError(QStringLiteral("The SIM has no local id"));
        }
        // The balance is the till's: a sale may have lowered it since this copy was read.
        const std::optional<Sim> stored = serviceModuleStore().getSimById(*sim.id);
        if (!stored) {
            throw AppError(QStringLiteral("The SIM no longer exists"));
        }
        sim.balance = stored->balance;
        sim.isSynced = 0;
        if (serviceModuleStore().updateSim(sim) == 0) {
            throw AppError(QStringLiteral("The SIM no longer exists"));
        }
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to update SIM: "), error);
        co_return false;
    }
    qInfo().noquote() << QStringLiteral("✅ SIM %1 updated").arg(*sim.id);
    co_await syncSims();
    if (!self) {
        co_return true;
    }
    try {
        _sims = serviceModuleStore().getAllSims();
        emit changed();
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Failed to load SIMs: " + LogRedaction::failureForLog(error);
    }
    co_return true;
}

QCoro::Task<bool> ServiceModuleProvider::addPackage(QString name, std::optional<qint64> simId, double price) {
    QPointer<ServiceModuleProvider> self(this);
    try {
        SimPackage package;
        package.name = name;
        package.price = price;
        package.simId = simId;
        package.createdOn = IsoDateTime::now();
        package.isSynced = 0;
        serviceModuleStore().init();
        const qint64 id = serviceModuleStore().addPackage(package);
        qInfo().noquote() << QStringLiteral("✅ Package %1 stored for SIM %2").arg(id).arg(idText(simId));
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to add package: "), error);
        co_return false;
    }
    co_await loadPackages();
    co_return true;
}

QCoro::Task<bool> ServiceModuleProvider::deleteSim(qint64 id) {
    QPointer<ServiceModuleProvider> self(this);
    const std::optional<Sim> sim = simById(id);
    if (!sim) {
        _fail(QStringLiteral("Failed to delete SIM: "), AppError(QStringLiteral("SIM not found")));
        co_return false;
    }
    SyncedRows::ListedDeletion deletion;
    deletion.row = {QStringLiteral("SIM"), simEntityWord(), id, sim->serverId};
    deletion.deleteOnServer = deleteSimOnServer;
    deletion.deleteLocally = [id] { serviceModuleStore().deleteSim(id); };
    deletion.fail = [this](const std::exception& error) { _fail(QStringLiteral("Failed to delete SIM: "), error); };
    bool deleted = false;
    deleted = co_await SyncedRows::deleteListedRow(this, deletion);
    if (!deleted || !self) {
        co_return deleted;
    }
    co_await loadSims();
    co_return true;
}

QCoro::Task<bool> ServiceModuleProvider::deletePackage(qint64 id) {
    QPointer<ServiceModuleProvider> self(this);
    const std::optional<SimPackage> package = packageById(id);
    if (!package) {
        _fail(QStringLiteral("Failed to delete package: "), AppError(QStringLiteral("Package not found")));
        co_return false;
    }
    SyncedRows::ListedDeletion deletion;
    deletion.row = {QStringLiteral("Package"), packageEntityWord(), id, package->serverId};
    deletion.deleteOnServer = deletePackageOnServer;
    deletion.deleteLocally = [id] { serviceModuleStore().deletePackage(id); };
    deletion.fail = [this](const std::exception& error) { _fail(QStringLiteral("Failed to delete package: "), error); };
    bool deleted = false;
    deleted = co_await SyncedRows::deleteListedRow(this, deletion);
    if (!deleted || !self) {
        co_return deleted;
    }
    co_await _loadPackages(false);
    co_return true;
}

QCoro::Task<void> ServiceModuleProvider::syncSims() {
    bool present = false;
    present = co_await SyncedRows::runPush(this, _simPush, [this] { return _pushSimsRound(); },
                                           QStringLiteral("❌ SIM SYNC ERROR: "));
    if (present && _simsSent) {
        // The badges follow what reached the server.
        _simsSent = false;
        try {
            _sims = serviceModuleStore().getAllSims();
            emit changed();
        } catch (const std::exception& error) {
            qWarning().noquote() << "❌ Failed to load SIMs: " + LogRedaction::failureForLog(error);
        }
    }
}

QCoro::Task<void> ServiceModuleProvider::syncPackages() {
    bool present = false;
    present = co_await SyncedRows::runPush(this, _packagePush, [this] { return _pushPackagesRound(); },
                                           QStringLiteral("❌ PACKAGE SYNC ERROR: "));
    if (present && _packagesSent) {
        _packagesSent = false;
        try {
            _packages = serviceModuleStore().getAllPackages();
            emit changed();
        } catch (const std::exception& error) {
            qWarning().noquote() << "❌ Failed to load packages: " + LogRedaction::failureForLog(error);
        }
    }
}

QCoro::Task<void> ServiceModuleProvider::_pushSimsRound() {
    QPointer<ServiceModuleProvider> self(this);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!self || !token) {
        co_return;
    }
    serviceModuleStore().init();
    const QList<Sim> unsynced = serviceModuleStore().getUnsyncedSims();
    for (const Sim& sim : unsynced) {
        const qint64 id = sim.id.value_or(0);
        SyncedRows::RowSend send;
        send.row = {QStringLiteral("SIM"), simEntityWord(), id, sim.serverId};
        send.failureLabel = QStringLiteral("❌ SIM SYNC ERROR: SIM %1: ").arg(id);
        send.create = [sim, bearer = *token] { return RemoteServiceModuleService::createSim(sim, bearer); };
        send.update = [sim, bearer = *token] { return RemoteServiceModuleService::updateSim(sim, bearer); };
        send.stillStored = [id] { return serviceModuleStore().getSimById(id).has_value(); };
        send.markSent = [sim](std::optional<qint64> serverId) { return serviceModuleStore().markSimSent(sim, serverId); };
        SyncedRows::SendOutcome outcome = SyncedRows::SendOutcome::unsent;
        outcome = co_await SyncedRows::sendRow(this, send);
        if (outcome == SyncedRows::SendOutcome::holderGone) {
            co_return;
        }
        if (outcome == SyncedRows::SendOutcome::sent) {
            _simsSent = true;
        }
    }
}

QCoro::Task<void> ServiceModuleProvider::_pushPackagesRound() {
    QPointer<ServiceModuleProvider> self(this);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!self || !token) {
        co_return;
    }
    serviceModuleStore().init();
    const QList<SimPackage> unsynced = serviceModuleStore().getUnsyncedPackages();
    if (unsynced.isEmpty()) {
        co_return;
    }
    QHash<qint64, std::optional<qint64>> simServerIds;
    for (const Sim& sim : serviceModuleStore().getAllSims()) {
        if (sim.id) {
            simServerIds.insert(*sim.id, sim.serverId);
        }
    }
    for (const SimPackage& package : unsynced) {
        const qint64 id = package.id.value_or(0);
        // The server knows the package's SIM by the SIM's server id.
        SimPackage sent = package;
        if (package.simId) {
            const auto sim = simServerIds.constFind(*package.simId);
            if (sim == simServerIds.cend()) {
                qWarning().noquote() << QStringLiteral("⚠️ Package %1: its SIM %2 is deleted; not sent")
                                            .arg(id)
                                            .arg(*package.simId);
                continue;
            }
            if (!sim.value()) {
                qInfo().noquote() << QStringLiteral("⚠️ Package %1 waits for SIM %2 to reach the server")
                                         .arg(id)
                                         .arg(*package.simId);
                continue;
            }
            sent.simId = *sim.value();
        }
        SyncedRows::RowSend send;
        send.row = {QStringLiteral("Package"), packageEntityWord(), id, package.serverId};
        send.failureLabel = QStringLiteral("❌ PACKAGE SYNC ERROR: package %1: ").arg(id);
        send.create = [sent, bearer = *token] { return RemoteServiceModuleService::createPackage(sent, bearer); };
        send.update = [sent, bearer = *token] { return RemoteServiceModuleService::updatePackage(sent, bearer); };
        send.stillStored = [id] { return serviceModuleStore().getPackageById(id).has_value(); };
        send.markSent = [package](std::optional<qint64> serverId) {
            return serviceModuleStore().markPackageSent(package, serverId);
        };
        SyncedRows::SendOutcome outcome = SyncedRows::SendOutcome::unsent;
        outcome = co_await SyncedRows::sendRow(this, send);
        if (outcome == SyncedRows::SendOutcome::holderGone) {
            co_return;
        }
        if (outcome == SyncedRows::SendOutcome::sent) {
            _packagesSent = true;
        }
    }
}
