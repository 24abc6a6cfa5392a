#pragma once

#include "models/sim.h"
#include "models/sim_package.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The account server's SIMs ("/finance/sims") and packages ("/finance/sim-packages"). Every value of
// a SIM or package body is sent as a JSON text or null: amounts in their shortest decimal form
// (500 as "500.0"), a package's SIM as the decimal text of the local SIM id. A time-out or a
// transport failure reaches the caller as raised.
class RemoteServiceModuleService {
public:
    // The server's list (each element read with Sim::fromMap); raises "Failed to fetch sims" on a
    // status other than 200.
    static QCoro::Task<QJsonArray> getSims(QString token);
    // The answer object whatever the status; its integer "id" is the new server id when it has one.
    static QCoro::Task<QJsonObject> createSim(Sim sim, QString token);
    // True on status 200. Raises when the SIM has no server id.
    static QCoro::Task<bool> updateSim(Sim sim, QString token);
    static QCoro::Task<bool> deleteSim(qint64 serverId, QString token);

    static QCoro::Task<QJsonArray> getPackages(QString token);
    static QCoro::Task<QJsonObject> createPackage(SimPackage package, QString token);
    static QCoro::Task<bool> updatePackage(SimPackage package, QString token);
    static QCoro::Task<bool> deletePackage(qint64 serverId, QString token);

    static QJsonObject simBody(const Sim& sim);
    static QJsonObject packageBody(const SimPackage& package);
};
