/*
 * Keeps the shifts table and works out what a user sold during a shift. A shift is inserted as
 * active and unsent, closeShift puts in its totals and marks it unsent again, and markSyncedAs
 * settles each send against the status that was sent. The summary is only computed, from orders,
 * drawer movements and transfers; storing its figures is left to the caller of closeShift.
 * Database work runs inside StoreErrors::wrap, mostly with a text that names the failed operation.
 */
#include "services/local_shift_service.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "models/row_values.h"
#include "services/database/database_service.h"
#include "services/database/money_totals.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_digital_banking_service.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

const SyncedTable shiftsTable(QStringLiteral("shifts"));

// Has no error wrapping of its own, so callers run it inside StoreErrors::wrap.
QList<ShiftModel> readShifts(const QString& sql, const QVariantList& arguments = {}) {
    return RowCursor::readAll<ShiftModel>(DatabaseService::db(), sql, arguments, &ShiftModel::fromSource);
}
} // namespace

LocalShiftService& LocalShiftService::instance() {
    static LocalShiftService service;
    return service;
}

void LocalShiftService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

qint64 LocalShiftService::startShift(const ShiftModel& shift) {
    return StoreErrors::wrap(QStringLiteral("Start shift failed: "),
                             [&shift] { return shiftsTable.insertUnsent(shift.toMap()); });
}

std::optional<ShiftModel> LocalShiftService::getActiveShift(qint64 userId) {
    return StoreErrors::wrap(QStringLiteral("Get active shift failed: "), [userId] {
        // Should a user have several active shifts, the one with the latest startTime wins and the
        // others stay untouched.
        return RowCursor::readOne<ShiftModel>(
            DatabaseService::db(),
            QStringLiteral("SELECT * FROM shifts WHERE userId = ? AND status = ? "
                           "ORDER BY startTime DESC LIMIT 1"),
            {SqlRows::id(userId), QStringLiteral("active")}, &ShiftModel::fromSource);
    });
}

ShiftSummary LocalShiftService::getShiftSummary(const QDateTime& startTime, qint64 userId,
                                                const std::optional<QDateTime>& endTime) {
    return StoreErrors::wrap(QStringLiteral("Shift summary failed: "), [&] {
        // The end is settled once, so that orders, drawer and transfers are all measured over the
        // same window even when it defaults to the current time.
        const QDateTime windowEnd = endTime.value_or(QDateTime::currentDateTime());
        const QString end = IsoDateTime::format(windowEnd);
        // Times are canonical local text, so the window is a text comparison. Each order's total is
        // read as money and added exactly; a total that is not a number (text in the column) fails
        // the summary rather than counting as 0.
        const MoneyTotals totals = MoneyTotals::of(
            DatabaseService::db(),
            QStringLiteral("SELECT totalAmount, CASE WHEN paymentMethod = 'Cash' THEN totalAmount END "
                           "FROM orders WHERE userId = ? AND createdOn >= ? AND createdOn <= ?"),
            {SqlRows::id(userId), IsoDateTime::format(startTime), end},
            QStringLiteral("an order's total amount is not a number"));
        // The drawer's cash in and out within the same window, recorded by the shift's user (two
        // cashiers' shifts on one computer may overlap); an entry of no known user counts in each.
        const CashMovementTotals drawer =
            LocalCashTransactionService::instance().getTotals(startTime, windowEnd, userId);
        ShiftSummary summary;
        // The CASE has no ELSE, so an order not paid in cash gives NULL in the second column and
        // adds nothing to the cash sum. A Cash order of 100 and a card order of 50 give 2 rows,
        // sums.at(0) of 150 and sums.at(1) of 100.
        summary.totalOrders = totals.rows;
        summary.totalSales = totals.sums.at(0);
        summary.cashSales = totals.sums.at(1);
        summary.cashIn = drawer.cashIn;
        summary.cashOut = drawer.cashOut;
        // Goes into a field of its own; it is not added to cashOut here.
        summary.transferPayouts = LocalDigitalBankingService::instance().transferPayouts(startTime, windowEnd, userId);
        return summary;
    });
}

int LocalShiftService::closeShift(qint64 shiftId, Money totalSales, qint64 totalOrders,
                                  std::optional<Money> closingCash) {
    return StoreErrors::wrap(QStringLiteral("Close shift failed: "), [&] {
        // Status, totals and isSynced = 0 change in one statement, so a stored close is always
        // waiting to be sent. An uncounted drawer is written as NULL, which keeps it apart from a
        // drawer counted at 0. The answer is 0 when no row has the id.
        return SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("UPDATE shifts SET status = ?, endTime = ?, totalSales = ?, "
                           "totalOrders = ?, closingCash = ?, isSynced = 0 WHERE id = ?"),
            {QStringLiteral("closed"), IsoDateTime::now(), totalSales.toDouble(), SqlRows::id(totalOrders),
             closingCash ? QVariant(closingCash->toDouble()) : QVariant(), SqlRows::id(shiftId)});
    });
}

QList<ShiftModel> LocalShiftService::getAllShifts() {
    // Not wrapped here, because readAllShifts already wraps and a second wrap would handle the
    // same error twice.
    return readAllShifts(DatabaseService::db());
}

QList<ShiftModel> LocalShiftService::readAllShifts(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get shifts failed: "), [&db] {
        // The true asks for descending order, which puts the latest start first.
        return OrderedSlices::read<ShiftModel>(db, QStringLiteral("shifts"), QStringLiteral("startTime"),
                                               true, &ShiftModel::fromSource);
    });
}

QList<ShiftModel> LocalShiftService::getUnsyncedShifts() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced shifts failed: "), [] {
        // The id settles the order of shifts that share a start time.
        return readShifts(QStringLiteral("SELECT * FROM shifts WHERE isSynced = 0 ORDER BY startTime, id"));
    });
}

std::optional<ShiftModel> LocalShiftService::getShiftById(qint64 shiftId) {
    return StoreErrors::wrap(QStringLiteral("Get shift failed: "), [shiftId] {
        return RowCursor::readOne<ShiftModel>(DatabaseService::db(), QStringLiteral("SELECT * FROM shifts WHERE id = ?"),
                                              {SqlRows::id(shiftId)}, &ShiftModel::fromSource);
    });
}

void LocalShiftService::updateSyncStatus(qint64 shiftId) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "),
                      [shiftId] { shiftsTable.markSynced(shiftId); });
}

void LocalShiftService::updateServerId(qint64 shiftId, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "),
                      [shiftId, serverId] { shiftsTable.setServerId(shiftId, serverId); });
}

bool LocalShiftService::markSyncedAs(qint64 shiftId, std::optional<qint64> serverId, const QString& sentStatus) {
    return StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [&] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        // The server id is stored whether or not the status still matches, since it stays true for
        // a shift that has been closed in the meantime.
        if (serverId) {
            shiftsTable.setServerId(shiftId, *serverId);
        }
        // If a shift was sent as active and closed before the answer came, its status is now
        // closed, no row matches and isSynced stays 0. The commit still follows, so the server id
        // is kept and the method answers false.
        const int marked =
            SqlRows::execute(database, QStringLiteral("UPDATE shifts SET isSynced = 1 WHERE id = ? AND status = ?"),
                             {SqlRows::id(shiftId), sentStatus});
        transaction.commit();
        return marked > 0;
    });
}

void LocalShiftService::insertFullShifts(const QList<ShiftModel>& shifts) {
    StoreErrors::wrap({}, [&shifts] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        for (const ShiftModel& shift : shifts) {
            QVariantMap row = shift.toMap();
            // Replaces whatever sync mark toMap gave; pulled history must not be queued for
            // sending.
            row.insert(QStringLiteral("isSynced"), 1);
            // With Replace, a row that clashes with a stored one on a unique key takes its place
            // instead of failing the whole pull.
            SqlRows::insert(database, QStringLiteral("shifts"), row, SqlRows::Conflict::Replace);
        }
        transaction.commit();
    });
}
