/*
 * Keeps SIMs and SIM packages in step with the account server through two parallel sets of list,
 * create, update and delete coroutines. simBody and packageBody build the JSON that create and
 * update share, and arrayOf checks the answers of both lists. Lists and creates raise on a status
 * other than 200, while updates and deletes return false. A record has to have its server id
 * before it can be updated, so create comes first and the caller has to keep the id it is given.
 */
#include "services/server_side_services/remote_service_module_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/values/decimal_text.h"
#include "models/row_values.h"
#include "services/idempotency_key.h"

namespace {
QString simPath(qint64 serverId) {
    return ApiConstants::url(QStringLiteral("/finance/sims/%1").arg(serverId));
}

QString packagePath(qint64 serverId) {
    return ApiConstants::url(QStringLiteral("/finance/sim-packages/%1").arg(serverId));
}

// Callers test the status first, so this judges only accepted answers. The check matters because
// toArray returns an empty array for any other type, which would read as "no records" instead of
// as an error.
QJsonArray arrayOf(const ApiResponse& response) {
    const QJsonValue value = response.json();
    if (!value.isArray()) {
        throw AppError(QStringLiteral("The server's answer is not a list."));
    }
    return value.toArray();
}
} // namespace

// The same body serves create and update, so an update sends all six values and not just the
// changed ones. Amounts go out as decimal text, not as JSON numbers.
QJsonObject RemoteServiceModuleService::simBody(const Sim& sim) {
    return QJsonObject{{QStringLiteral("name"), sim.name},
                       {QStringLiteral("number"), RowValues::jsonOrNull(sim.number)},
                       {QStringLiteral("balance"), DecimalText::of(sim.balance)},
                       {QStringLiteral("loadAmount"), DecimalText::of(sim.loadAmount)},
                       {QStringLiteral("salePrice"), DecimalText::of(sim.salePrice)},
                       {QStringLiteral("margin"), DecimalText::of(sim.margin)}};
}

// The key "simId" is present even for a package without a SIM: a simId of 5 is sent as "5", an
// absent one as an explicit null.
QJsonObject RemoteServiceModuleService::packageBody(const SimPackage& package) {
    return QJsonObject{{QStringLiteral("name"), package.name},
                       {QStringLiteral("price"), DecimalText::of(package.price)},
                       {QStringLiteral("description"), RowValues::jsonOrNull(package.description)},
                       {QStringLiteral("simId"), package.simId ? QJsonValue(QString::number(*package.simId))
                                                               : QJsonValue(QJsonValue::Null)}};
}

// The two failures differ in their text: a refused request names the SIMs, while an answer that is
// not a list raises arrayOf's general message.
QCoro::Task<QJsonArray> RemoteServiceModuleService::getSims(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/finance/sims"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch sims"));
    }
    co_return arrayOf(response);
}

// The idempotency key comes from the SIM's id and creation time, so the row needs both before it
// is sent, and a retry has to pass them unchanged.
QCoro::Task<QJsonObject> RemoteServiceModuleService::createSim(Sim sim, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(ApiConstants::url(QStringLiteral("/finance/sims")))
            .bearer(token)
            .idempotencyKey(IdempotencyKey::forRow(QStringLiteral("sims"), sim.id, sim.createdOn))
            .json(simBody(sim)));
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to create SIM"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteServiceModuleService::updateSim(Sim sim, QString token) {
    // Has to run before the optional is dereferenced for the path. A SIM without a server id
    // raises, unlike a refused update, which returns false.
    if (!sim.serverId) {
        throw AppError(QStringLiteral("The SIM has not reached the server yet"));
    }
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::put(simPath(*sim.serverId)).bearer(token).json(simBody(sim)));
    // Any status but 200 gives false without a reason, so the caller has to test the result to
    // notice a refused update.
    co_return response.status == 200;
}

// Only the server id is needed, so this also works when the local SIM is no longer at hand.
QCoro::Task<bool> RemoteServiceModuleService::deleteSim(qint64 serverId, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::remove(simPath(serverId)).bearer(token));
    co_return response.status == 200;
}

QCoro::Task<QJsonArray> RemoteServiceModuleService::getPackages(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/finance/sim-packages"))).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch packages"));
    }
    co_return arrayOf(response);
}

// The table name is part of what the key is made from, which sets a package apart from a SIM with
// the same id and creation time.
QCoro::Task<QJsonObject> RemoteServiceModuleService::createPackage(SimPackage package, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/finance/sim-packages")))
                                     .bearer(token)
                                     .idempotencyKey(IdempotencyKey::forRow(QStringLiteral("sim_packages"),
                                                                            package.id, package.createdOn))
                                     .json(packageBody(package)));
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to create package"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteServiceModuleService::updatePackage(SimPackage package, QString token) {
    // Same rule as for a SIM: without a server id there is no address to put to, so this raises
    // before anything is sent.
    if (!package.serverId) {
        throw AppError(QStringLiteral("The package has not reached the server yet"));
    }
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(packagePath(*package.serverId)).bearer(token).json(packageBody(package)));
    co_return response.status == 200;
}

QCoro::Task<bool> RemoteServiceModuleService::deletePackage(qint64 serverId, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::remove(packagePath(serverId)).bearer(token));
    // As with deleteSim, a refusal is a plain false; only failures raised while sending reach the
    // caller as exceptions.
    co_return response.status == 200;
}
