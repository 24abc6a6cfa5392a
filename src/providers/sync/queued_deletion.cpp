/*
 * Sends one queued deletion as a single DELETE request and turns the result into an Outcome or an
 * exception. A static table, keyed by the family's word, holds the path, the failure text, whether
 * failures stay quiet, and an optional test for rows that must go first. The send looks up the
 * route, runs that test, then makes the request and judges the status. Nothing is removed from the
 * queue here: the caller acts on the outcome.
 */
#include "providers/sync/queued_deletion.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "services/local_product_service.h"

#include <QHash>

namespace {
struct DeletionRoute {
    QString path;
    QString failure; // empty: the server's answer is the failure's text
    bool quiet = false;
    // Whether the deletion of this server id waits for rows still to be sent under it.
    bool (*waits)(qint64 serverId) = nullptr;
};

bool productWaitsForMovements(qint64 serverId) {
    return LocalProductService::instance().movementsWaitForDeletedProduct(serverId);
}

// Built on first use and kept for the program's life, so iterators into it stay valid. Fields left
// out of an entry keep their defaults: not quiet and no waiting test.
const QHash<QString, DeletionRoute>& deletionRoutes() {
    static const QHash<QString, DeletionRoute> routes{
        {QStringLiteral("product"),
         {QStringLiteral("/products"), QStringLiteral("Failed to delete product"), false,
          &productWaitsForMovements}},
        {QStringLiteral("customer"),
         {QStringLiteral("/customers"), QStringLiteral("Failed to delete customer")}},
        {QStringLiteral("supplier"),
         {QStringLiteral("/suppliers"), QStringLiteral("Failed to delete supplier")}},
        {QStringLiteral("employee"), {QStringLiteral("/employees"), QString()}},
        {QStringLiteral("category"),
         {QStringLiteral("/categories"), QStringLiteral("Failed to delete category")}},
        {QStringLiteral("order"), {QStringLiteral("/orders"), QStringLiteral("Failed to delete order")}},
        {QStringLiteral("purchase"),
         {QStringLiteral("/purchases"), QStringLiteral("Failed to delete purchase")}},
        {QStringLiteral("cash"), {QStringLiteral("/finance/cash"), QString(), true}},
        {QStringLiteral("digital_account"), {QStringLiteral("/finance/accounts"), QString(), true}},
        {QStringLiteral("sim"), {QStringLiteral("/finance/sims"), QString(), true}},
        {QStringLiteral("sim_package"), {QStringLiteral("/finance/sim-packages"), QString(), true}},
        {QStringLiteral("barcode"),
         {QStringLiteral("/barcodes"), QStringLiteral("Failed to delete barcode")}},
    };
    return routes;
}
} // namespace

// An unknown word gives false, as does a quiet one such as "cash"; "employee" gives true although
// its failure text is empty.
bool QueuedDeletion::reportsFailures(const QString& entity) {
    const auto route = deletionRoutes().constFind(entity);
    return route != deletionRoutes().cend() && !route->quiet;
}

QCoro::Task<QueuedDeletion::Outcome> QueuedDeletion::send(QString entity, qint64 serverId, QString token) {
    const auto found = deletionRoutes().constFind(entity);
    if (found == deletionRoutes().cend()) {
        co_return Outcome::done;
    }
    const DeletionRoute route = found.value();
    // Tested before any request, so a product whose movements are unsent still exists on the
    // server when they arrive. Families without a test hold a null pointer, hence the check before
    // the call.
    if (route.waits && route.waits(serverId)) {
        co_return Outcome::waits;
    }
    ApiResponse response;
    try {
        // For example, "customer" with server id 42 goes to the path /customers/42.
        const QString url = ApiConstants::url(route.path + QLatin1Char('/') + QString::number(serverId));
        response = co_await ApiClient::send(ApiRequest::remove(url).bearer(token).jsonContentType());
    } catch (const std::exception&) {
        // No answer counts as a refusal for a quiet family; the others pass the exception on to
        // the caller.
        if (route.quiet) {
            co_return Outcome::refused;
        }
        throw;
    }
    // Not there (404): as deleted as it will ever be.
    if (response.status == 200 || response.status == 404) {
        co_return Outcome::done;
    }
    if (route.quiet) {
        co_return Outcome::refused;
    }
    // Reached for, say, a 500 on a family that is not quiet. Employees have no fixed text, so
    // theirs comes from the answer's body, passed through LogRedaction.
    throw AppError(route.failure.isEmpty() ? LogRedaction::answerBody(response.body) : route.failure);
}
