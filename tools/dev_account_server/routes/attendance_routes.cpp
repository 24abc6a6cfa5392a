/*
 * Serves the attendance calls from one collection that holds two kinds of rows, told apart by
 * whether they carry "employeeId" or "userId". Staff rows are set by others, one at a time or for
 * the whole staff, and are read back as a register; a user's own rows come from checking in and
 * out. Writers look for the row of that person and day first, which keeps it to one row per day.
 * Rows are stored and read under the shop owner's id, so the users of a shop share them.
 */
#include "dev_account_server.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using namespace FieldValues;

namespace {
// Attendance lives on the server only: one row per marked day, of a staff member ("employeeId") or
// of a signed-in user's own check-in ("userId").
const QString attendance = QStringLiteral("attendance");
const QString employees = QStringLiteral("employees");
// The accepted values are compared exactly, so "present" is refused. The month total in
// staffRegister depends on the spelling of "Present" and "Half".
const QStringList statuses{QStringLiteral("Present"), QStringLiteral("Absent"), QStringLiteral("Leave"),
                           QStringLiteral("Half")};

// The working day follows the server's local calendar, while nowUtc() stamps the moment in UTC;
// the date inside a check-in time can therefore differ from workDate.
QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString nowUtc() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Gives an invalid QDate for text that is no real day, such as "2024-02-30"; callers test
// isValid() on what a client sent.
QDate dateOf(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// Finds the row of one person on one day by a linear search. The key chooses the kind of row,
// "employeeId" or "userId", and the day is compared as text, so it has to be in the same
// yyyy-MM-dd form as the stored workDate. The first match wins.
std::optional<QJsonObject> rowWhere(DevAccountServer& server, qint64 owner, const QString& key, qint64 id,
                                    const QString& day) {
    for (const QJsonValue& value : server.store().list(owner, attendance)) {
        const QJsonObject row = value.toObject();
        // The isDouble() test is needed because toInteger() gives 0 for a missing key: a row of
        // the other kind would otherwise match an id of 0.
        if (row.value(key).isDouble() && row.value(key).toInteger() == id &&
            row.value(QStringLiteral("workDate")).toString() == day) {
            return row;
        }
    }
    return std::nullopt;
}

// Builds one entry per employee, with the marks of the asked period and a count for the current
// month. Employees without marks are listed too, with empty days and an mtd of 0.
DevResponse staffRegister(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    const QDate from = dateOf(request.query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded));
    const QDate to = dateOf(request.query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
    // Both ends are included, so from and to may be the same day.
    if (!from.isValid() || !to.isValid() || to < from) {
        return DevResponse::failure(422, QStringLiteral("from and to must be days given as yyyy-MM-dd."));
    }
    const QDate monthStart(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // The marks are fetched once, ahead of the loop, and then filtered in memory for each
    // employee.
    const QJsonArray marks = server.store().list(owner, attendance);
    QJsonArray members;
    for (const QJsonValue& value : server.store().list(owner, employees)) {
        const QJsonObject employee = value.toObject();
        const qint64 id = employee.value(QStringLiteral("id")).toInteger();
        QJsonObject days;
        double mtd = 0;
        for (const QJsonValue& markValue : marks) {
            const QJsonObject mark = markValue.toObject();
            // Skips the check-in rows of signed-in users, which have no employeeId, as well as the
            // marks of other employees.
            if (!mark.value(QStringLiteral("employeeId")).isDouble() ||
                mark.value(QStringLiteral("employeeId")).toInteger() != id) {
                continue;
            }
            const QDate day = dateOf(mark.value(QStringLiteral("workDate")).toString());
            const QString status = mark.value(QStringLiteral("status")).toString();
            if (day >= from && day <= to) {
                // Days are keyed by date, so a day without a mark has no key at all rather than an
                // empty status.
                days.insert(day.toString(QStringLiteral("yyyy-MM-dd")), status);
            }
            // The month total runs from the 1st to today whatever period was asked for: on 10 May,
            // a request for 1 to 30 April lists April days but counts the marks of 1 to 10 May.
            if (day >= monthStart && day <= QDate::currentDate()) {
                // A Present counts 1, a Half 0.5, and Absent and Leave nothing: two Present, one
                // Half and one Leave give 2.5.
                mtd += status == QLatin1String("Present") ? 1.0 : status == QLatin1String("Half") ? 0.5 : 0.0;
            }
        }
        members.append(
            QJsonObject{{QStringLiteral("employeeId"), id},
                        {QStringLiteral("name"), employee.value(QStringLiteral("firstName")).toString() +
                                                     QLatin1Char(' ') +
                                                     employee.value(QStringLiteral("lastName")).toString()},
                        {QStringLiteral("designation"), employee.value(QStringLiteral("designation"))},
                        {QStringLiteral("days"), days},
                        {QStringLiteral("mtd"), mtd}});
    }
    return DevResponse::json(
        200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("members"), members}});
}

DevResponse ownHistory(DevAccountServer& server, DevRequest& request) {
    QJsonArray days;
    const QJsonArray rows = server.store().list(request.account->ownerId(), attendance);
    // Walks backwards, so the answer is in the reverse of the store's order.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QJsonObject row = rows.at(i).toObject();
        if (row.value(QStringLiteral("userId")).isDouble() &&
            row.value(QStringLiteral("userId")).toInteger() == request.account->id) {
            days.append(row);
        }
    }
    return DevResponse::json(
        200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("attendance"), days}});
}

DevResponse ownToday(DevAccountServer& server, DevRequest& request) {
    const auto row =
        rowWhere(server, request.account->ownerId(), QStringLiteral("userId"), request.account->id, today());
    // Without a check-in today the answer is still a success, with "attendance" present as JSON
    // null.
    return DevResponse::json(
        200, QJsonObject{{QStringLiteral("success"), true},
                         {QStringLiteral("attendance"), row ? QJsonValue(*row) : QJsonValue()}});
}

// Opens the caller's row for today. The row remains after checking out, so a second check-in on
// the same day is refused as well.
DevResponse checkIn(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    if (rowWhere(server, owner, QStringLiteral("userId"), request.account->id, today())) {
        return DevResponse::failure(409, QStringLiteral("You have already checked in today."));
    }
    // The name and role are written into the row as they are at this moment. checkOut is stored as
    // an explicit null, which checkOut() below reads as "still checked in".
    const QJsonObject row =
        server.store().insert(owner, attendance,
                              QJsonObject{{QStringLiteral("userId"), request.account->id},
                                          {QStringLiteral("memberName"), request.account->name},
                                          {QStringLiteral("memberRole"), request.account->role},
                                          {QStringLiteral("workDate"), today()},
                                          {QStringLiteral("checkIn"), nowUtc()},
                                          {QStringLiteral("checkOut"), QJsonValue()},
                                          {QStringLiteral("status"), QStringLiteral("Present")},
                                          {QStringLiteral("note"), QJsonValue()}});
    return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("message"), QStringLiteral("Checked in")},
                                              {QStringLiteral("attendance"), row}});
}

DevResponse checkOut(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    const auto row = rowWhere(server, owner, QStringLiteral("userId"), request.account->id, today());
    if (!row) {
        return DevResponse::failure(409, QStringLiteral("You have not checked in today."));
    }
    // A missing key would give an undefined value, for which isNull() is false; the test relies on
    // the null that checkIn() stored.
    if (!row->value(QStringLiteral("checkOut")).isNull()) {
        return DevResponse::failure(409, QStringLiteral("You have already checked out today."));
    }
    const auto updated =
        server.store().update(owner, attendance, row->value(QStringLiteral("id")).toInteger(),
                              QJsonObject{{QStringLiteral("checkOut"), nowUtc()}});
    return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("message"), QStringLiteral("Checked out")},
                                              {QStringLiteral("attendance"), *updated}});
}

// Fills the gaps of today's register. An employee who already has a mark keeps it, even an Absent
// or a Leave, so calling this twice adds nothing the second time.
DevResponse markAllToday(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    int marked = 0;
    for (const QJsonValue& value : server.store().list(owner, employees)) {
        const qint64 id = value.toObject().value(QStringLiteral("id")).toInteger();
        if (!rowWhere(server, owner, QStringLiteral("employeeId"), id, today())) {
            server.store().insert(owner, attendance,
                                  QJsonObject{{QStringLiteral("employeeId"), id},
                                              {QStringLiteral("workDate"), today()},
                                              {QStringLiteral("status"), QStringLiteral("Present")}});
            // Counts new rows only: with 5 employees of whom 2 are marked, the message says 3.
            ++marked;
        }
    }
    return DevResponse::json(
        200, QJsonObject{{QStringLiteral("success"), true},
                         {QStringLiteral("message"), QStringLiteral("%1 staff marked present").arg(marked)}});
}

// Sets, changes or clears the mark of one employee on one day. An empty status clears it; another
// one updates the row of that day or inserts it. The input is checked in full before the store is
// changed.
DevResponse mark(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    const QJsonObject body = request.fields();
    const QJsonValue employeeValue = body.value(QStringLiteral("employeeId"));
    if (!employeeValue.isDouble()) {
        return DevResponse::failure(422, QStringLiteral("employeeId is required."));
    }
    const qint64 employeeId = employeeValue.toInteger();
    // The search is made under the caller's shop, so an employee id from elsewhere is answered as
    // not found.
    if (!server.store().find(owner, employees, employeeId)) {
        return DevResponse::failure(404, QStringLiteral("Employee not found."));
    }
    const QString day = text(body.value(QStringLiteral("workDate")));
    if (!dateOf(day).isValid()) {
        return DevResponse::failure(422, QStringLiteral("workDate must be a day given as yyyy-MM-dd."));
    }
    const QString status = text(body.value(QStringLiteral("status")));
    // The empty status has to pass here, since it is the request to clear the mark.
    if (!status.isEmpty() && !statuses.contains(status)) {
        return DevResponse::failure(422,
                                    QStringLiteral("The status must be Present, Absent, Leave or Half."));
    }
    // Looking up the existing row first decides between update and insert; a plain insert would
    // leave two rows for the same day.
    const auto existing = rowWhere(server, owner, QStringLiteral("employeeId"), employeeId, day);
    if (status.isEmpty()) {
        // Clearing a day that has no mark is no error and gets the same answer.
        if (existing) {
            server.store().remove(owner, attendance, existing->value(QStringLiteral("id")).toInteger());
        }
        return DevResponse::json(200,
                                 QJsonObject{{QStringLiteral("success"), true},
                                             {QStringLiteral("message"), QStringLiteral("Mark cleared")}});
    }
    if (existing) {
        server.store().update(owner, attendance, existing->value(QStringLiteral("id")).toInteger(),
                              QJsonObject{{QStringLiteral("status"), status}});
    } else {
        server.store().insert(owner, attendance,
                              QJsonObject{{QStringLiteral("employeeId"), employeeId},
                                          {QStringLiteral("workDate"), day},
                                          {QStringLiteral("status"), status}});
    }
    return DevResponse::json(200,
                             QJsonObject{{QStringLiteral("success"), true},
                                         {QStringLiteral("message"), QStringLiteral("Attendance saved")}});
}
} // namespace

// The handlers dereference request.account without a test, so these routes need SignedIn access.
// The lambdas hold the server by reference, so it has to outlive its routes.
void registerAttendanceRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/attendance/register"),
                    DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return staffRegister(server, request); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/attendance/me"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return ownHistory(server, request); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/attendance/today"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return ownToday(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/attendance/check-in"),
                    DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return checkIn(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/attendance/check-out"),
                    DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return checkOut(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/attendance/mark-all-today"),
                    DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return markAllToday(server, request); });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/attendance/mark"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return mark(server, request); });
}
