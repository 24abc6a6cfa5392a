#include "dev_account_server.h"
#include "routes/dev_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <utility>
#include <variant>

namespace {
const QString shifts = QStringLiteral("shifts");

// Shift times are given in UTC, as the server keeps them.
QString utcNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

std::optional<QJsonObject> openShiftOf(DevAccountServer& server, const DevAccount& account) {
    const QJsonArray rows = server.store().list(account.ownerId(), shifts);
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QJsonObject shift = rows.at(i).toObject();
        if (shift.value(QStringLiteral("user_id")).toInteger() == account.id &&
            shift.value(QStringLiteral("status")).toString() == QLatin1String("active")) {
            return shift;
        }
    }
    return std::nullopt;
}

// A time a request gives ("startTime", "endTime": ISO-8601 with its zone), in UTC; the server's own
// time when the request gives none.
QString givenTimeOrNow(const QJsonValue& given) {
    const QDateTime moment = QDateTime::fromString(given.toString(), Qt::ISODateWithMs);
    if (!given.isString() || !moment.isValid()) {
        return utcNow();
    }
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject closed(double closingCash, double cashSales) {
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("closed")},
                       {QStringLiteral("closed_by_open"), false},
                       {QStringLiteral("end_time"), utcNow()},
                       {QStringLiteral("closing_cash"), closingCash},
                       {QStringLiteral("cash_sales"), cashSales}};
}

// A close as its request gives it: its cash, and the shift's end and totals where the request says
// them (a close made offline is sent later than it happened).
QJsonObject closedAs(const QJsonObject& fields) {
    QJsonObject shift = closed(fields.value(QStringLiteral("closingCash")).toDouble(),
                               fields.value(QStringLiteral("cashSales")).toDouble());
    shift.insert(QStringLiteral("end_time"), givenTimeOrNow(fields.value(QStringLiteral("endTime"))));
    for (const auto& [given, stored] : {std::pair{"totalSales", "total_sales"}, std::pair{"totalOrders", "total_orders"}}) {
        const QJsonValue value = fields.value(QLatin1String(given));
        if (value.isDouble()) {
            shift.insert(QLatin1String(stored), value);
        }
    }
    // Whether the closing cash was counted or is what the drawer should hold.
    const QJsonValue counted = fields.value(QStringLiteral("cashCounted"));
    if (counted.isBool()) {
        shift.insert(QStringLiteral("cash_counted"), counted);
    }
    return shift;
}

// Opens a shift for the signed-in user; a shift the user left open is closed first.
DevResponse openShift(DevAccountServer& server, DevRequest& request) {
    const DevAccount& account = *request.account;
    const QJsonValue cash = request.fields().value(QStringLiteral("cashInHand"));
    if (!cash.isDouble() || cash.toDouble() < 0) {
        return DevResponse::failure(422, QStringLiteral("\"cashInHand\" must be an amount of 0 or more."));
    }
    if (const auto previous = openShiftOf(server, account)) {
        // Closed without figures: its own close, when it comes, still sets them.
        QJsonObject autoClosed = closed(0, 0);
        autoClosed.insert(QStringLiteral("closed_by_open"), true);
        server.store().update(account.ownerId(), shifts, previous->value(QStringLiteral("id")).toInteger(),
                              autoClosed);
    }
    const QString now = utcNow();
    const QString started = givenTimeOrNow(request.fields().value(QStringLiteral("startTime")));
    QJsonObject shift{{QStringLiteral("user_id"), account.id},
                      {QStringLiteral("user_name"), account.name},
                      {QStringLiteral("cash_in_hand"), cash.toDouble()},
                      {QStringLiteral("total_sales"), 0},
                      {QStringLiteral("total_orders"), 0},
                      {QStringLiteral("start_time"), started},
                      {QStringLiteral("end_time"), QJsonValue::Null},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("created_at"), now}};
    QJsonObject stored = server.store().insert(account.ownerId(), shifts, shift);
    stored.insert(QStringLiteral("success"), true);
    return DevResponse::json(200, stored);
}

// The shift a close names by "shiftId" (open, or closed only because a later shift was opened);
// without one, the signed-in user's open shift.
std::variant<QJsonObject, DevResponse> shiftToClose(DevAccountServer& server, const DevAccount& account,
                                                    const QJsonValue& shiftId) {
    if (shiftId.isUndefined() || shiftId.isNull()) {
        if (auto open = openShiftOf(server, account)) {
            return *open;
        }
        return DevResponse::failure(404, QStringLiteral("No open shift."));
    }
    const double number = shiftId.toDouble(-1);
    if (!shiftId.isDouble() || number < 1 || number != static_cast<double>(static_cast<qint64>(number))) {
        return DevResponse::failure(422, QStringLiteral("\"shiftId\" must be a shift's id."));
    }
    const auto named = server.store().find(account.ownerId(), shifts, static_cast<qint64>(number));
    if (!named || named->value(QStringLiteral("user_id")).toInteger() != account.id) {
        return DevResponse::failure(404, QStringLiteral("No such shift."));
    }
    if (named->value(QStringLiteral("status")).toString() != QLatin1String("active") &&
        !named->value(QStringLiteral("closed_by_open")).toBool()) {
        return DevResponse::failure(409, QStringLiteral("This shift is already closed."));
    }
    return *named;
}

// Closes the shift named by "shiftId" (else the signed-in user's open shift) with the counted cash
// and the cash sales; a shift that is already closed stays as it was.
DevResponse closeShift(DevAccountServer& server, DevRequest& request) {
    const DevAccount& account = *request.account;
    const QJsonObject fields = request.fields();
    const QJsonValue closingCash = fields.value(QStringLiteral("closingCash"));
    const QJsonValue cashSales = fields.value(QStringLiteral("cashSales"));
    if (!closingCash.isDouble() || !cashSales.isDouble()) {
        return DevResponse::failure(422,
                                    QStringLiteral("\"closingCash\" and \"cashSales\" must be amounts."));
    }
    auto target = shiftToClose(server, account, fields.value(QStringLiteral("shiftId")));
    if (auto* refusal = std::get_if<DevResponse>(&target)) {
        return *refusal;
    }
    const QJsonObject* open = std::get_if<QJsonObject>(&target);
    QJsonObject stored =
        *server.store().update(account.ownerId(), shifts, open->value(QStringLiteral("id")).toInteger(),
                               closedAs(fields));
    stored.insert(QStringLiteral("success"), true);
    return DevResponse::json(200, stored);
}

// The shop's shifts, latest first.
DevResponse history(DevAccountServer& server, DevRequest& request) {
    const QJsonArray rows = server.store().list(request.account->ownerId(), shifts);
    QJsonArray latestFirst;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        latestFirst.append(rows.at(i));
    }
    return DevResponse::json(200, latestFirst);
}
} // namespace

void registerShiftRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/shifts/open"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return openShift(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/shifts/close"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return closeShift(server, request); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/shifts/history"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return history(server, request); });
}
