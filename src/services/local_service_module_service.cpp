#include "services/local_service_module_service.h"

#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {
SQLite::Database& database() {
    return DatabaseService::instance().database();
}

template <typename Record> QList<Record> readAll(const QString& sql) {
    QList<Record> records;
    for (const RowMap& row : SqlRows::query(database(), sql)) {
        records.append(Record::fromMap(row));
    }
    return records;
}

const QString sims = QStringLiteral("sims");
const QString packages = QStringLiteral("sim_packages");
} // namespace

LocalServiceModuleService& LocalServiceModuleService::instance() {
    static LocalServiceModuleService service;
    return service;
}

void LocalServiceModuleService::init() {
    StoreErrors::wrap({}, [] { database(); });
}

QList<Sim> LocalServiceModuleService::getAllSims() {
    return StoreErrors::wrap(
        {}, [] { return readAll<Sim>(QStringLiteral("SELECT * FROM sims ORDER BY name ASC")); });
}

QList<Sim> LocalServiceModuleService::getUnsyncedSims() {
    return StoreErrors::wrap(
        {}, [] { return readAll<Sim>(QStringLiteral("SELECT * FROM sims WHERE isSynced = 0 ORDER BY id")); });
}

std::optional<Sim> LocalServiceModuleService::getSimById(qint64 id) {
    return StoreErrors::wrap({}, [id]() -> std::optional<Sim> {
        const auto row =
            SqlRows::queryOne(database(), QStringLiteral("SELECT * FROM sims WHERE id = ?"), {id});
        if (!row) {
            return std::nullopt;
        }
        return Sim::fromMap(*row);
    });
}

qint64 LocalServiceModuleService::addSim(const Sim& sim) {
    return StoreErrors::wrap({}, [&sim] {
        RowMap row = sim.toMap();
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::insert(database(), sims, row);
    });
}

int LocalServiceModuleService::updateSim(const Sim& sim) {
    if (!sim.id) {
        throw AppError(QStringLiteral("A SIM without an id cannot be updated"));
    }
    return StoreErrors::wrap({}, [this, &sim] {
        const std::optional<Sim> stored = getSimById(*sim.id);
        RowMap row = sim.toMap();
        row.remove(QStringLiteral("id"));
        if (!sim.serverId && stored && stored->serverId) {
            row.insert(QStringLiteral("serverId"), *stored->serverId);
        }
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::update(database(), sims, row, QStringLiteral("id = ?"), {*sim.id});
    });
}

int LocalServiceModuleService::deleteSim(qint64 id) {
    return StoreErrors::wrap({}, [id] {
        return SqlRows::execute(database(), QStringLiteral("DELETE FROM sims WHERE id = ?"), {id});
    });
}

void LocalServiceModuleService::updateSimSyncStatus(qint64 id, int isSynced) {
    StoreErrors::wrap({}, [id, isSynced] {
        SqlRows::execute(database(), QStringLiteral("UPDATE sims SET isSynced = ? WHERE id = ?"),
                         {isSynced, id});
    });
}

void LocalServiceModuleService::updateSimServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] {
        SqlRows::execute(database(), QStringLiteral("UPDATE sims SET serverId = ? WHERE id = ?"),
                         {serverId, id});
    });
}

void LocalServiceModuleService::insertFullSims(const QList<Sim>& list) {
    StoreErrors::wrap({}, [&list] {
        SQLite::Database& db = database();
        SQLite::Transaction transaction(db);
        for (const Sim& sim : list) {
            RowMap row = sim.toMap();
            row.remove(QStringLiteral("id"));
            row.insert(QStringLiteral("isSynced"), 1);
            try {
                SqlRows::insert(db, sims, row);
            } catch (const std::exception&) {
                // One bad row does not keep the others out.
            }
        }
        transaction.commit();
    });
}

QList<SimPackage> LocalServiceModuleService::getAllPackages() {
    return StoreErrors::wrap({}, [] {
        return readAll<SimPackage>(QStringLiteral("SELECT * FROM sim_packages ORDER BY price ASC"));
    });
}

QList<SimPackage> LocalServiceModuleService::getUnsyncedPackages() {
    return StoreErrors::wrap({}, [] {
        return readAll<SimPackage>(
            QStringLiteral("SELECT * FROM sim_packages WHERE isSynced = 0 ORDER BY id"));
    });
}

qint64 LocalServiceModuleService::addPackage(const SimPackage& package) {
    return StoreErrors::wrap({}, [&package] {
        RowMap row = package.toMap();
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::insert(database(), packages, row);
    });
}

int LocalServiceModuleService::deletePackage(qint64 id) {
    return StoreErrors::wrap({}, [id] {
        return SqlRows::execute(database(), QStringLiteral("DELETE FROM sim_packages WHERE id = ?"), {id});
    });
}

void LocalServiceModuleService::updatePackageSyncStatus(qint64 id) {
    StoreErrors::wrap({}, [id] {
        SqlRows::execute(database(), QStringLiteral("UPDATE sim_packages SET isSynced = 1 WHERE id = ?"),
                         {id});
    });
}

void LocalServiceModuleService::updatePackageServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] {
        SqlRows::execute(database(), QStringLiteral("UPDATE sim_packages SET serverId = ? WHERE id = ?"),
                         {serverId, id});
    });
}

void LocalServiceModuleService::insertFullPackages(const QList<SimPackage>& list) {
    StoreErrors::wrap({}, [&list] {
        SQLite::Database& db = database();
        SQLite::Transaction transaction(db);
        for (const SimPackage& package : list) {
            RowMap row = package.toMap();
            row.remove(QStringLiteral("id"));
            row.insert(QStringLiteral("isSynced"), 1);
            try {
                SqlRows::insert(db, packages, row);
            } catch (const std::exception&) {
                // One bad row does not keep the others out.
            }
        }
        transaction.commit();
    });
}

qint64 LocalServiceModuleService::addTransaction(const ServiceTransaction& transaction) {
    return StoreErrors::wrap({}, [&transaction] {
        RowMap row = transaction.toMap();
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::insert(database(), QStringLiteral("service_transactions"), row);
    });
}
