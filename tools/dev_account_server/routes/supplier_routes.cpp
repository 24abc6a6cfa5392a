/*
 * Keeps a shop's suppliers and the ledger rows booked against them: payments, credit notes and
 * returns. Listing, saving and removing suppliers go through CollectionRoutes, with saveSupplier
 * as the handler for both new and changed ones. The three ledger routes meet in addLedgerRow,
 * which picks a builder by collection name, checks the row, stores it and, for a return, stores
 * its lines as rows of their own. The checks come before the first insert, so a refused request
 * leaves nothing behind.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/contact_fields.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include "core/values/money.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace FieldValues;

namespace {
const QString suppliers = QStringLiteral("suppliers");

// Without an id the supplier is created, with one it is updated. Both pass the same checks first,
// so an update must also send a first name that is more than spaces.
DevResponse saveSupplier(DevAccountServer& server, DevRequest& request, std::optional<qint64> id) {
    const qint64 owner = request.account->ownerId();
    const QJsonObject row = contactFrom(request.fields());
    if (row.value(QStringLiteral("firstName")).toString().trimmed().isEmpty()) {
        return DevResponse::failure(422, QStringLiteral("The first name is required."));
    }
    // The id goes along with the email so that the check knows which supplier is being saved.
    if (taken(server.store().list(owner, suppliers), QStringLiteral("email"),
              row.value(QStringLiteral("email")).toString(), id)) {
        return DevResponse::failure(422, QStringLiteral("The email has already been taken."));
    }
    if (!id) {
        // The image and the creation time are set here only for a new supplier; the update below
        // hands the store just the contact fields.
        QJsonObject created = row;
        created.insert(QStringLiteral("image"), QString());
        created.insert(QStringLiteral("createdOn"), DevStore::now());
        return DevResponse::json(200, server.store().insert(owner, suppliers, created));
    }
    const auto updated = server.store().update(owner, suppliers, *id, row);
    if (!updated) {
        return DevResponse::failure(404, QStringLiteral("Supplier not found"));
    }
    return DevResponse::json(200, *updated);
}

// The default "Cash" stands in when "method" is missing or not a string; an empty string is kept
// as sent.
QJsonObject paymentFrom(const QJsonObject& body) {
    return QJsonObject{
        {QStringLiteral("purchaseId"), integerOrNull(body.value(QStringLiteral("purchaseId")))},
        {QStringLiteral("amount"), numberOrZero(body.value(QStringLiteral("amount")))},
        {QStringLiteral("paymentDate"), text(body.value(QStringLiteral("paymentDate")))},
        {QStringLiteral("method"), body.value(QStringLiteral("method")).toString(QStringLiteral("Cash"))},
        {QStringLiteral("reference"), textOrNull(body.value(QStringLiteral("reference")))},
        {QStringLiteral("note"), textOrNull(body.value(QStringLiteral("note")))}};
}

// A note with no "status" string starts as "Open". A "returnId" that comes out null marks a note
// that belongs to no return, which addLedgerRow relies on.
QJsonObject creditNoteFrom(const QJsonObject& body) {
    return QJsonObject{
        {QStringLiteral("returnId"), integerOrNull(body.value(QStringLiteral("returnId")))},
        {QStringLiteral("amount"), numberOrZero(body.value(QStringLiteral("amount")))},
        {QStringLiteral("noteDate"), text(body.value(QStringLiteral("noteDate")))},
        {QStringLiteral("reason"), textOrNull(body.value(QStringLiteral("reason")))},
        {QStringLiteral("reference"), textOrNull(body.value(QStringLiteral("reference")))},
        {QStringLiteral("status"), body.value(QStringLiteral("status")).toString(QStringLiteral("Open"))}};
}

// A returned line's cost, quantity × unit cost, in money.
Money returnLineCost(const QJsonObject& line) {
    // The unit cost becomes Money before it is multiplied, so the line is worked out in money and
    // not in raw doubles: 3 at 2.50 gives 7.50. A missing cost or quantity counts as 0.
    return Money::fromDouble(line.value(QStringLiteral("unitCost")).toDouble())
        .times(line.value(QStringLiteral("quantity")).toDouble());
}

// The status is fixed, whatever the body says. The total is not taken from the body either:
// addLedgerRow works it out from the lines.
QJsonObject returnFrom(const QJsonObject& body) {
    return QJsonObject{
        {QStringLiteral("purchaseId"), integerOrNull(body.value(QStringLiteral("purchaseId")))},
        {QStringLiteral("reference"), textOrNull(body.value(QStringLiteral("reference")))},
        {QStringLiteral("returnDate"), text(body.value(QStringLiteral("returnDate")))},
        {QStringLiteral("settlement"),
         body.value(QStringLiteral("settlement")).toString(QStringLiteral("credit_note"))},
        {QStringLiteral("note"), textOrNull(body.value(QStringLiteral("note")))},
        {QStringLiteral("status"), QStringLiteral("Completed")}};
}

// A ledger row of one supplier: the supplier must be the shop's, the day a "yyyy-MM-dd" date.
DevResponse addLedgerRow(DevAccountServer& server, DevRequest& request, const QString& collection,
                         const QString& dateKey) {
    const qint64 owner = request.account->ownerId();
    const auto supplierId = request.idParam();
    if (!supplierId || !server.store().find(owner, suppliers, *supplierId)) {
        return DevResponse::failure(404, QStringLiteral("Supplier not found"));
    }
    const QJsonObject body = request.fields();
    QJsonObject row;
    if (collection == QLatin1String("supplier_payments")) {
        row = paymentFrom(body);
        // The test is made on the Money value, not on the number as sent. Zero and negative
        // amounts are refused.
        if (!Money::fromDouble(row.value(QStringLiteral("amount")).toDouble()).isPositive()) {
            return DevResponse::failure(422, QStringLiteral("The amount must be greater than 0."));
        }
    } else if (collection == QLatin1String("supplier_credit_notes")) {
        row = creditNoteFrom(body);
        // The note of a return is made once: sent again (its answer was lost), it answers the first.
        const QJsonValue returnId = row.value(QStringLiteral("returnId"));
        // Notes without a return are not compared, so two of them with equal fields are both
        // stored.
        if (!returnId.isNull()) {
            for (const QJsonValue& stored : server.store().list(owner, collection)) {
                const QJsonObject note = stored.toObject();
                // The supplier must match as well as the return. The first note is answered as it
                // was stored, even if the amount sent now differs.
                if (note.value(QStringLiteral("returnId")).toInteger() == returnId.toInteger() &&
                    note.value(QStringLiteral("supplierId")).toInteger() == *supplierId) {
                    // The flag goes into a copy for the answer; the stored note is not touched.
                    QJsonObject answer = note;
                    answer.insert(QStringLiteral("success"), true);
                    return DevResponse::json(200, answer);
                }
            }
        }
    } else {
        row = returnFrom(body);
    }
    // This one check serves all three collections, since dateKey names the field the builder
    // filled. An empty text or a day that doesn't exist, such as 2023-02-30, is refused here,
    // before anything is stored.
    if (!QDate::fromString(row.value(dateKey).toString(), QStringLiteral("yyyy-MM-dd")).isValid()) {
        return DevResponse::failure(422, QStringLiteral("The date must be given as yyyy-MM-dd."));
    }
    // The supplier comes from the path, where it was checked above, and not from the body.
    row.insert(QStringLiteral("supplierId"), *supplierId);
    row.insert(QStringLiteral("createdOn"), DevStore::now());
    const QJsonArray lines = body.value(QStringLiteral("items")).toArray();
    // The total has to be in the row before it is inserted. Lines of 2 at 1.50 and 1 at 4.00 give
    // 7.00; a return without lines gets 0.
    if (collection == QLatin1String("supplier_returns")) {
        Money total;
        for (const QJsonValue& line : lines) {
            total += returnLineCost(line.toObject());
        }
        row.insert(QStringLiteral("totalAmount"), total.toDouble());
    }
    // The row is replaced by what the store answers, because the "id" it then holds is what ties
    // the return's lines to it below.
    row = server.store().insert(owner, collection, row);
    if (collection == QLatin1String("supplier_returns")) {
        for (const QJsonValue& line : lines) {
            const QJsonObject item = line.toObject();
            server.store().insert(
                owner, QStringLiteral("supplier_return_items"),
                QJsonObject{
                    {QStringLiteral("returnId"), row.value(QStringLiteral("id"))},
                    {QStringLiteral("productId"), item.value(QStringLiteral("productId"))},
                    {QStringLiteral("productName"), item.value(QStringLiteral("productName"))},
                    {QStringLiteral("quantity"), item.value(QStringLiteral("quantity"))},
                    {QStringLiteral("unitCost"), item.value(QStringLiteral("unitCost"))},
                    {QStringLiteral("totalCost"), returnLineCost(item).toDouble()}});
        }
    }
    // Added only after the insert, so the flag is part of the answer and not of the stored row.
    row.insert(QStringLiteral("success"), true);
    return DevResponse::json(200, row);
}
} // namespace

void registerSupplierRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/suppliers"), suppliers);
    CollectionRoutes::addSave(server, QStringLiteral("/suppliers"), saveSupplier,
                              QStringLiteral("Supplier not found"));
    CollectionRoutes::addRemove(server, QStringLiteral("/suppliers"), suppliers,
                                QStringLiteral("Supplier not found"));
    // In each ledger route the date key must be the one its builder writes ("paymentDate",
    // "noteDate", "returnDate"). With another key the date would read as empty and every request
    // would get a 422.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/payments"),
                    DevRouter::Access::SignedIn, [&server](DevRequest& request) {
                        return addLedgerRow(server, request, QStringLiteral("supplier_payments"),
                                            QStringLiteral("paymentDate"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/credit-notes"),
                    DevRouter::Access::SignedIn, [&server](DevRequest& request) {
                        return addLedgerRow(server, request, QStringLiteral("supplier_credit_notes"),
                                            QStringLiteral("noteDate"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/returns"),
                    DevRouter::Access::SignedIn, [&server](DevRequest& request) {
                        return addLedgerRow(server, request, QStringLiteral("supplier_returns"),
                                            QStringLiteral("returnDate"));
                    });
}
