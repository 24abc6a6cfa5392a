/*
 * Binds the local store and the remote service into two synchronised lists, one of SIMs and one of
 * packages, and offers them through one provider. SimRows and PackageRows fill in the hooks of
 * SyncedList; the provider's methods mostly forward to those lists and pass their change signals
 * on. A SIM id has two forms: rows here carry the local id, requests about packages carry the
 * server id, and PackageRows translates in both directions. That gives the order of work: SIMs
 * have to be in the store before pulled packages can be linked, and have to own a server id before
 * their packages can be sent.
 */
#include "providers/service_module_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/iso_date_time.h"
#include "core/values/server_id.h"
#include "core/security/log_redaction.h"
#include "services/local_service_module_service.h"
#include "services/server_side_services/remote_service_module_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

// Where what a package's create sent keeps the server id of its SIM: the create of a package deleted
// here with its SIM goes again as it went, though the SIM is no longer here to name it.
const QString sentSimKey = QStringLiteral("serverSimId");

// Both lists and the provider work on this one instance, so what SimRows stores is what
// PackageRows finds when it looks up a SIM.
LocalServiceModuleService& serviceModuleStore() {
    return LocalServiceModuleService::instance();
}

// Log text for an id that may be missing: 57 gives "57", no id gives "none".
QString idText(const std::optional<qint64>& id) {
    return id ? QString::number(*id) : QStringLiteral("none");
}

// The push of every unsent row of the list (its failure logged), then the list read again.
template <typename Row> QCoro::Task<void> pushThenReadRows(SyncedList<Row>* rows, QString failureLabel) {
    // The list may be destroyed while the push is awaited. The guarded pointer is null then, and
    // both the log line and the reload are skipped.
    QPointer<SyncedList<Row>> self(rows);
    try {
        co_await rows->push();
    } catch (const std::exception& error) {
        if (self) {
            qWarning().noquote() << failureLabel + LogRedaction::failureForLog(error);
        }
    }
    if (self) {
        // Runs after a failed push too, because the write is already in the local store and the
        // list has to show it. It stands outside the try, so an exception from the reading itself
        // goes on to the awaiting caller.
        co_await rows->load();
    }
}

// The SIMs as a synchronised list: sent with whatever token is stored (no network test); a write
// pushes the SIMs and reads the list again. Log lines name SIMs by their ids only.
class SimRows final : public SyncedList<Sim> {
public:
    explicit SimRows(QObject* parent)
        : SyncedList({QString::fromLatin1(ServiceModuleProvider::simEntity), QStringLiteral("SIM"),
                      QStringLiteral("SIM"), QStringLiteral("SIMs"), QStringLiteral("sims")},
                     parent) {}

protected:
    // A failed first-run pull leaves the list as the table holds it (a row deleted here goes from it).
    bool showsTableAfterFailedPull() const override { return true; }
    bool tableEmpty() override { return readAllNow().isEmpty(); }
    // The read is handed over as a function that captures nothing and takes its database as an
    // argument, so it depends neither on this list still existing nor on a particular connection.
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return serviceModuleStore().readAllSims(db);
        };
    }
    std::optional<Sim> readOne(qint64 id) override { return serviceModuleStore().getSimById(id); }
    // The store is initialised here and in storeNew, so that a push or an add does not depend on
    // ServiceModuleProvider::init having run before.
    QList<Sim> readUnsent() override {
        serviceModuleStore().init();
        return serviceModuleStore().getUnsyncedSims();
    }
    qint64 storeNew(Sim& sim) override {
        serviceModuleStore().init();
        const qint64 id = serviceModuleStore().addSim(sim);
        qInfo().noquote() << QStringLiteral("SIM %1 stored").arg(id);
        return id;
    }
    // The balance is the till's: a sale may have lowered it since this copy was read.
    void storeEdit(Sim& sim) override {
        const std::optional<Sim> stored = serviceModuleStore().getSimById(*sim.id);
        if (!stored) {
            throw AppError(QStringLiteral("The SIM no longer exists"));
        }
        // If the edited copy still says 500 and a sale has brought the stored balance to 450, the
        // row is written with 450. The parameter is a reference, so the caller's SIM takes on this
        // balance and the unsent flag as well.
        sim.balance = stored->balance;
        // Without this the edited row would not count as unsent, and the push after the write
        // would pass it over.
        sim.isSynced = 0;
        // Zero means that no row was changed: the SIM went between the read above and this write,
        // and the edit fails just as if the read had not found it.
        if (serviceModuleStore().updateSim(sim) == 0) {
            throw AppError(QStringLiteral("The SIM no longer exists"));
        }
        qInfo().noquote() << QStringLiteral("SIM %1 updated").arg(*sim.id);
    }
    void deleteHere(qint64 id) override { serviceModuleStore().deleteSim(id); }
    std::optional<QString> missingRow(qint64) const override { return QStringLiteral("SIM not found"); }
    bool markSent(const Sim& sent, std::optional<qint64> serverId) override {
        return serviceModuleStore().markSimSent(sent, serverId);
    }

    SyncedRows::TokenSource tokenSource() const override { return SyncedRows::TokenSource::stored; }
    QCoro::Task<QList<Sim>> fetchFromServer(QString token) override {
        const QJsonArray list = co_await RemoteServiceModuleService::getSims(token);
        co_return SyncedRows::rowsOf<Sim>(list);
    }
    void storePulled(const QList<Sim>& rows) override { serviceModuleStore().insertFullSims(rows); }
    QCoro::Task<QJsonObject> createOnServer(Sim row, QString token) override {
        return RemoteServiceModuleService::createSim(row, token);
    }
    QCoro::Task<bool> updateOnServer(Sim row, QString token) override {
        return RemoteServiceModuleService::updateSim(row, token);
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        const bool deleted = co_await RemoteServiceModuleService::deleteSim(serverId, token);
        // A plain "no" becomes an exception, so that a deletion the server did not carry out
        // cannot pass for a finished one.
        if (!deleted) {
            throw AppError(QStringLiteral("The server did not delete SIM %1").arg(serverId));
        }
    }

    // The id and the flag are not needed: the push takes the unsent rows, whichever row was just
    // written, and the list is then read as a whole.
    QCoro::Task<void> afterWrite(qint64 id, bool added) override {
        Q_UNUSED(id);
        Q_UNUSED(added);
        co_await pushThenReadRows<Sim>(this, pushFailureLabel());
    }
    // Shows the write from the local table alone; unlike afterWrite it does not push.
    QCoro::Task<void> showWrite(qint64 id) override {
        Q_UNUSED(id);
        co_await load();
    }
    // A SIM without a local id is logged as SIM 0.
    QString rowFailureLabel(const Sim& sim) const override {
        return QStringLiteral("SIM sync error: SIM %1: ").arg(sim.id.value_or(0));
    }
    QString pushFailureLabel() const override { return QStringLiteral("SIM sync error: "); }
    QString failureForLog(const std::exception& error) const override {
        return LogRedaction::failureForLog(error);
    }
};

// The packages as a synchronised list. A package travels under its SIM's server id and waits while
// its SIM has none; a pulled package names its SIM by that id too.
class PackageRows final : public SyncedList<SimPackage> {
public:
    explicit PackageRows(QObject* parent)
        : SyncedList({QString::fromLatin1(ServiceModuleProvider::packageEntity), QStringLiteral("Package"),
                      QStringLiteral("package"), QStringLiteral("packages"), QStringLiteral("sim_packages")},
                     parent) {}

protected:
    // A failed first-run pull leaves the list as the table holds it (a row deleted here goes from it).
    bool showsTableAfterFailedPull() const override { return true; }
    bool tableEmpty() override { return readAllNow().isEmpty(); }
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return serviceModuleStore().readAllPackages(db);
        };
    }
    std::optional<SimPackage> readOne(qint64 id) override { return serviceModuleStore().getPackageById(id); }
    QList<SimPackage> readUnsent() override {
        serviceModuleStore().init();
        return serviceModuleStore().getUnsyncedPackages();
    }
    qint64 storeNew(SimPackage& package) override {
        serviceModuleStore().init();
        const qint64 id = serviceModuleStore().addPackage(package);
        qInfo().noquote()
            << QStringLiteral("Package %1 stored for SIM %2").arg(id).arg(idText(package.simId));
        return id;
    }
    void deleteHere(qint64 id) override { serviceModuleStore().deletePackage(id); }
    std::optional<QString> missingRow(qint64) const override { return QStringLiteral("Package not found"); }
    bool markSent(const SimPackage& sent, std::optional<qint64> serverId) override {
        return serviceModuleStore().markPackageSent(sent, serverId);
    }

    SyncedRows::TokenSource tokenSource() const override { return SyncedRows::TokenSource::stored; }
    // The SIMs are looked up in the local store as it is when the answer arrives, so they have to
    // be pulled first; a package that names a SIM not stored yet is left out.
    QCoro::Task<QList<SimPackage>> fetchFromServer(QString token) override {
        const QJsonArray list = co_await RemoteServiceModuleService::getPackages(token);
        co_return withLocalSims(SyncedRows::rowsOf<SimPackage>(list));
    }
    void storePulled(const QList<SimPackage>& rows) override {
        serviceModuleStore().insertFullPackages(rows);
    }
    // asSent runs before the request is built, so a package whose SIM has no server id throws here
    // and nothing goes out.
    QCoro::Task<QJsonObject> createOnServer(SimPackage row, QString token) override {
        return RemoteServiceModuleService::createPackage(asSent(row), token);
    }
    // Adds the SIM's server id as it stands now to the base content. A package on local SIM 3,
    // known to the server as 41, records 41.
    QJsonObject sentContentOf(const SimPackage& row) const override {
        QJsonObject sent = SyncedList::sentContentOf(row);
        std::optional<qint64> simServerId;
        if (row.simId) {
            if (const std::optional<Sim> sim = serviceModuleStore().getSimById(*row.simId)) {
                simServerId = sim->serverId;
            }
        }
        // The key is written even when there is no server id, then as null. createAgainOfDeleted
        // can so tell "no SIM id was known" from content that lacks the key altogether.
        sent.insert(sentSimKey, simServerId ? QJsonValue(*simServerId) : QJsonValue(QJsonValue::Null));
        return sent;
    }
    QCoro::Task<QJsonObject> createAgainOfDeleted(IdempotencyKey::Unanswered create, QString token) override {
        // Content without the key says nothing about the SIM's server id, so the base class
        // repeats the create in its own way.
        if (!create.sent.contains(sentSimKey)) {
            return SyncedList::createAgainOfDeleted(std::move(create), std::move(token));
        }
        // The package's row is gone from the table, so it is rebuilt from the recorded content. It
        // gets its former local id back and no server id, since it is sent as a create.
        SimPackage gone = rowOfSentContent(create.sent, SimPackage::fromMap(create.sent.toVariantMap()));
        gone.id = create.localId;
        gone.serverId.reset();
        // Under the SIM it went under, as the server knows it.
        gone.simId = ServerId::read(create.sent.value(sentSimKey));
        // Goes to the service directly and not through asSent: simId already holds a server id
        // here, and asSent would look it up as a local one.
        return RemoteServiceModuleService::createPackage(gone, std::move(token));
    }
    QCoro::Task<bool> updateOnServer(SimPackage row, QString token) override {
        return RemoteServiceModuleService::updatePackage(asSent(row), token);
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        const bool deleted = co_await RemoteServiceModuleService::deletePackage(serverId, token);
        if (!deleted) {
            throw AppError(QStringLiteral("The server did not delete package %1").arg(serverId));
        }
    }

    // Packages whose SIM was deleted before they reached the server can never be sent: they go.
    QCoro::Task<void> beforePush(QList<SimPackage> unsent, QString token) override {
        Q_UNUSED(unsent);
        Q_UNUSED(token);
        // Works on the table, not on the list passed in, which is a copy. A package dropped here
        // may still be in the rows being pushed; waits() finds no SIM for it and holds it back.
        const int dropped = serviceModuleStore().deleteUnsentPackagesOfDeletedSims();
        if (dropped > 0) {
            qInfo().noquote() << QStringLiteral(
                                     "%1 unsent package(s) of deleted SIMs deleted: they can never be sent")
                                     .arg(dropped);
        }
        co_return;
    }
    // Answers true for a package that has to stay behind in this push. The two cases held back,
    // SIM not found and SIM without a server id, are the ones in which asSent would throw, so they
    // are sorted out before a request is tried.
    bool waits(const SimPackage& package) override {
        // A package linked to no SIM has nothing to wait for.
        if (!package.simId) {
            return false;
        }
        const std::optional<Sim> sim = serviceModuleStore().getSimById(*package.simId);
        if (!sim) {
            // Deleted with its SIM, or known to the server already (then never changed here).
            if (serviceModuleStore().getPackageById(package.id.value_or(0))) {
                // Logged just for a package that is still in the table; one that beforePush has
                // deleted is held back without a warning.
                qWarning().noquote() << QStringLiteral("Package %1: its SIM %2 is deleted; not sent")
                                            .arg(package.id.value_or(0))
                                            .arg(*package.simId);
            }
            return true;
        }
        if (!sim->serverId) {
            qInfo().noquote() << QStringLiteral("Package %1 waits for SIM %2 to reach the server")
                                     .arg(package.id.value_or(0))
                                     .arg(*package.simId);
            return true;
        }
        return false;
    }
    // Pushes packages only. A new package on a SIM that has no server id yet stays unsent, and a
    // later package push takes it once the SIM has one.
    QCoro::Task<void> afterWrite(qint64 id, bool added) override {
        Q_UNUSED(id);
        Q_UNUSED(added);
        co_await pushThenReadRows<SimPackage>(this, pushFailureLabel());
    }
    QCoro::Task<void> showWrite(qint64 id) override {
        Q_UNUSED(id);
        co_await load();
    }
    QString rowFailureLabel(const SimPackage& package) const override {
        return QStringLiteral("Package sync error: package %1: ").arg(package.id.value_or(0));
    }
    QString pushFailureLabel() const override { return QStringLiteral("Package sync error: "); }
    QString failureForLog(const std::exception& error) const override {
        return LogRedaction::failureForLog(error);
    }

private:
    // The package as the server knows it: under its SIM's server id.
    static SimPackage asSent(SimPackage package) {
        // Swaps the local SIM id for the server's: local SIM 3 with server id 41 leaves as 41. The
        // parameter is a copy, so the caller's row keeps the local id. A package without a SIM
        // passes unchanged.
        if (package.simId) {
            const std::optional<Sim> sim = serviceModuleStore().getSimById(*package.simId);
            // Sending the local id instead would name a different SIM, or none, on the server.
            if (!sim || !sim->serverId) {
                throw AppError(QStringLiteral("its SIM has not reached the server"));
            }
            package.simId = sim->serverId;
        }
        return package;
    }
    // The server names a package's SIM by the SIM's server id; here it is the SIM's local id.
    static QList<SimPackage> withLocalSims(const QList<SimPackage>& fresh) {
        // Server id to local id, built once for the whole pull so that each package costs one
        // lookup. With 41 mapped to 3, a pulled package naming SIM 41 is stored under SIM 3.
        QHash<qint64, qint64> localSimIds;
        for (const Sim& sim : serviceModuleStore().getAllSims()) {
            // A SIM without a server id cannot be named by a pulled package and is left out of the
            // map.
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
                    qWarning().noquote()
                        << QStringLiteral("Pulled package %1 names SIM %2, unknown here: not stored")
                               .arg(idText(package.serverId), QString::number(*package.simId));
                    continue;
                }
                package.simId = local.value();
            }
            // Reached by packages whose SIM was found and by those that name no SIM, which stay
            // linked to none.
            pulled.append(package);
        }
        return pulled;
    }
};

} // namespace

// Both lists get the provider as their parent, so they live as long as it does. _failedLast is
// initialised from _sims and therefore has to stay declared after it; starting there,
// errorMessage() has a list to ask before anything has failed.
ServiceModuleProvider::ServiceModuleProvider(QObject* parent)
    : QObject(parent)
    , _sims(new SimRows(this))
    , _packages(new PackageRows(this))
    , _failedLast(_sims) {
    for (SyncedListBase* family :
         {static_cast<SyncedListBase*>(_sims), static_cast<SyncedListBase*>(_packages)}) {
        connect(family, &SyncedListBase::changed, this, [this, family] {
            // Set before the signal goes out, so that a listener calling errorMessage() from its
            // slot reads the text of the list that has just failed. A change without an error
            // leaves the pointer where it was.
            if (family->error()) {
                _failedLast = family;
            }
            emit changed();
        });
    }
}

QCoro::Task<void> ServiceModuleProvider::init() {
    serviceModuleStore().init();
    co_return;
}

QCoro::Task<void> ServiceModuleProvider::loadSims() {
    co_await _sims->load();
}

QCoro::Task<void> ServiceModuleProvider::loadPackages() {
    // The provider may be destroyed while the packages load; calling syncPackages afterwards would
    // then use a dead object. A load that answers false is not followed by a push.
    QPointer<ServiceModuleProvider> self(this);
    bool loaded = false;
    loaded = co_await _packages->load();
    // The list is ready before the push: nothing that reads it waits for the server.
    if (self && loaded) {
        co_await syncPackages();
    }
}

bool ServiceModuleProvider::reloadFromStore() {
    // Both results are taken before they are combined: written as one && expression, a failed SIM
    // reload would skip the packages.
    const bool sims = _sims->reload();
    const bool packages = _packages->reload();
    return sims && packages;
}

bool ServiceModuleProvider::refreshSims(const QList<qint64>& ids) {
    return _sims->refresh(ids);
}

QList<SimPackage> ServiceModuleProvider::getPackagesForSim(qint64 simId) const {
    QList<SimPackage> offered;
    for (const SimPackage& package : packages()) {
        // For SIM 3, packages linked to none, 3 and 5 give the first two.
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
    ownCounts.reserve(sims().size());
    // Each listed SIM starts at 0, so a SIM with no packages still gets an entry, an empty list,
    // in the answer.
    for (const Sim& sim : sims()) {
        if (sim.id) {
            ownCounts.insert(*sim.id, 0);
        }
    }
    // A package whose SIM is not in the SIM list is counted nowhere and gets no entry of its own.
    for (const SimPackage& package : packages()) {
        if (!package.simId) {
            ++offeredOnAll;
        } else if (const auto own = ownCounts.find(*package.simId); own != ownCounts.end()) {
            ++own.value();
        }
    }
    QHash<qint64, QList<SimPackage>> offered;
    offered.reserve(ownCounts.size());
    for (auto it = ownCounts.cbegin(); it != ownCounts.cend(); ++it) {
        // With 2 packages offered on all SIMs and 4 of its own, a SIM's list gets room for 6.
        offered[it.key()].reserve(it.value() + offeredOnAll);
    }
    // Shared and own packages are appended in one walk in list order, so each SIM's list comes out
    // in the order getPackagesForSim gives. Adding the shared ones separately would break that.
    for (const SimPackage& package : packages()) {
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
    for (const Sim& sim : sims()) {
        // A SIM without an id does not match, since an empty optional is unequal to every number.
        // The search covers the rows in memory, not the store, and the caller gets a copy.
        if (sim.id == id) {
            return sim;
        }
    }
    return std::nullopt;
}

std::optional<SimPackage> ServiceModuleProvider::packageById(qint64 id) const {
    for (const SimPackage& package : packages()) {
        if (package.id == id) {
            return package;
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> ServiceModuleProvider::addSim(QString name, std::optional<QString> number, Money loadAmount,
                                                Money margin, Money salePrice) {
    Sim sim;
    sim.name = name;
    sim.number = number;
    sim.balance = loadAmount;
    sim.loadAmount = loadAmount;
    sim.salePrice = salePrice;
    sim.margin = margin;
    sim.createdOn = IsoDateTime::now();
    // Marks the row as unsent for the push that follows the write.
    sim.isSynced = 0;
    std::optional<qint64> id;
    id = co_await _sims->add(sim);
    // The answer rests on the local id alone. A failed push is caught and logged in
    // pushThenReadRows, so it does not turn a stored SIM into a failure.
    co_return id.has_value();
}

// Whatever balance and sync flag the given SIM carries, storeEdit replaces both before writing.
QCoro::Task<bool> ServiceModuleProvider::updateSim(Sim sim) {
    return _sims->update(sim);
}

QCoro::Task<bool> ServiceModuleProvider::addPackage(QString name, std::optional<qint64> simId, Money price) {
    // simId is the local id and is stored as such; asSent translates it only when the package is
    // sent.
    SimPackage package;
    package.name = name;
    package.price = price;
    package.simId = simId;
    package.createdOn = IsoDateTime::now();
    package.isSynced = 0;
    std::optional<qint64> id;
    id = co_await _packages->add(package);
    co_return id.has_value();
}

QCoro::Task<bool> ServiceModuleProvider::deleteSim(qint64 id) {
    QPointer<ServiceModuleProvider> self(this);
    bool deleted = false;
    deleted = co_await _sims->remove(id);
    // Its packages that never reached the server went with it.
    if (self && deleted && _packages->loaded()) {
        // The self check comes first because _packages belongs to the provider, which may be gone
        // after the await. A package list not loaded yet is left alone, as its first load will
        // read the table without those rows.
        _packages->reload();
    }
    // Tells about the SIM's removal only; the result of the package reload is not part of it.
    co_return deleted;
}

QCoro::Task<bool> ServiceModuleProvider::deletePackage(qint64 id) {
    return _packages->remove(id);
}

// Uses nothing of this object after the await, which is why it needs no guarded pointer as
// loadPackages does.
QCoro::Task<void> ServiceModuleProvider::syncSims() {
    try {
        co_await _sims->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "SIM sync error: " + LogRedaction::failureForLog(error);
    }
}

// The caller gets no sign of a failed push; syncSims has logged it by then.
void ServiceModuleProvider::sendDebitedSims() {
    DetachedTask::start(syncSims(), QStringLiteral("SIM sync"));
}

// Does not push the SIMs first. Packages held back by waits() need another call after syncSims has
// brought their SIM a server id.
QCoro::Task<void> ServiceModuleProvider::syncPackages() {
    try {
        co_await _packages->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Package sync error: " + LogRedaction::failureForLog(error);
    }
}
