#pragma once

#include "models/shift_model.h"

#include <QDateTime>
#include <QList>
#include <optional>

// Cash-register shifts in the local database, and the summary of a user's sales within a shift,
// computed from the orders table. One process-wide instance; every operation takes the shared
// connection afresh.
namespace SQLite {
class Database;
}

class LocalShiftService {
public:
    static LocalShiftService& instance();

    // Opens the database if it is not open yet.
    void init();

    // Stores the shift as not yet synced; answers its local id.
    qint64 startShift(const ShiftModel& shift);
    // The user's active shift that started last; nothing when there is none.
    std::optional<ShiftModel> getActiveShift(qint64 userId);
    // The user's orders from the start to the end (now when none is given), both ends included, of
    // every status: their number, their total and the total of those paid "Cash", added as money; and
    // the drawer's cash in and cash out of the same window (of any user), the cash handed out for
    // "Cash In" transfers included. A total that is not a number fails the summary.
    ShiftSummary getShiftSummary(const QDateTime& startTime, qint64 userId,
                                 const std::optional<QDateTime>& endTime = std::nullopt);
    // Closes the shift now with its totals and the cash counted (nothing when none was counted) and
    // marks it as changed. Answers the rows changed.
    int closeShift(qint64 id, Money totalSales, qint64 totalOrders, std::optional<Money> closingCash = std::nullopt);
    // Latest start first.
    QList<ShiftModel> getAllShifts();
    // The same on the connection given (the database reader's), read whole (OrderedSlices::read).
    QList<ShiftModel> readAllShifts(SQLite::Database& db);
    // Earliest start first, so that a push opens and closes them on the server in the order they ran.
    QList<ShiftModel> getUnsyncedShifts();
    std::optional<ShiftModel> getShiftById(qint64 id);
    void updateSyncStatus(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);
    // The server has the shift as it was sent with this status: its server id is stored when given,
    // and the row is marked synced only while it still has that status, so that a shift closed while
    // its opening was on the way stays unsynced for the close. Answers whether it was marked.
    bool markSyncedAs(qint64 id, std::optional<qint64> serverId, const QString& sentStatus);
    // Stores the server's history as synced rows, in one transaction: all or none.
    void insertFullShifts(const QList<ShiftModel>& shifts);

private:
    LocalShiftService() = default;
};
