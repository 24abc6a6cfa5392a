#include "services/local_shift_service.h"

#include "core/app_error.h"
#include "core/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {

const SyncedTable shiftsTable(QStringLiteral("shifts"));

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
        const QString end = endTime ? IsoDateTime::format(*endTime) : IsoDateTime::now();
        // Times are canonical local text, so the window is a text comparison. A total that is not a
        // number (text in the column) fails the summary rather than counting as 0.
        const auto row = SqlRows::queryOne(
            DatabaseService::db(),
            QStringLiteral(
                "SELECT COUNT(*) AS totalOrders, "
                "TOTAL(CASE WHEN typeof(totalAmount) IN ('integer', 'real') THEN totalAmount END) "
                "AS totalSales, "
                "TOTAL(CASE WHEN paymentMethod = 'Cash' AND typeof(totalAmount) IN ('integer', 'real') "
                "THEN totalAmount END) AS cashSales, "
                "TOTAL(CASE WHEN typeof(totalAmount) IN ('text', 'blob') THEN 1 END) AS unreadable "
                "FROM orders WHERE userId = ? AND createdOn >= ? AND createdOn <= ?"),
            {SqlRows::id(userId), IsoDateTime::format(startTime), end});
        ShiftSummary summary;
        if (!row) {
            return summary;
        }
        if (row->value(QStringLiteral("unreadable")).toDouble() > 0) {
            throw AppError(QStringLiteral("an order's total amount is not a number"));
        }
        summary.totalOrders = row->value(QStringLiteral("totalOrders")).toLongLong();
        summary.totalSales = row->value(QStringLiteral("totalSales")).toDouble();
        summary.cashSales = row->value(QStringLiteral("cashSales")).toDouble();
        return summary;
    });
}

int LocalShiftService::closeShift(qint64 shiftId, double totalSales, qint64 totalOrders) {
    return StoreErrors::wrap(QStringLiteral("Close shift failed: "), [&] {
        return SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("UPDATE shifts SET status = ?, endTime = ?, totalSales = ?, "
                           "totalOrders = ?, isSynced = 0 WHERE id = ?"),
            {QStringLiteral("closed"), IsoDateTime::now(), totalSales, SqlRows::id(totalOrders), SqlRows::id(shiftId)});
    });
}

QList<ShiftModel> LocalShiftService::getAllShifts() {
    return StoreErrors::wrap(QStringLiteral("Get shifts failed: "), [] {
        return readShifts(QStringLiteral("SELECT * FROM shifts ORDER BY startTime DESC"));
    });
}

QList<ShiftModel> LocalShiftService::getUnsyncedShifts() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced shifts failed: "), [] {
        return readShifts(QStringLiteral("SELECT * FROM shifts WHERE isSynced = 0"));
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

void LocalShiftService::insertFullShifts(const QList<ShiftModel>& shifts) {
    StoreErrors::wrap({}, [&shifts] {
        SQLite::Database& database = DatabaseService::db();
        SQLite::Transaction transaction(database);
        for (const ShiftModel& shift : shifts) {
            QVariantMap row = shift.toMap();
            row.insert(QStringLiteral("isSynced"), 1);
            SqlRows::insert(database, QStringLiteral("shifts"), row, SqlRows::Conflict::Replace);
        }
        transaction.commit();
    });
}
