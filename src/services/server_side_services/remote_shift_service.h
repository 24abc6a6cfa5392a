#pragma once

#include "models/shift_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The account server's shift endpoints. Every request sends the JSON content type.
class RemoteShiftService {
public:
    // Opens a shift that started at startTime ("startTime", sent in UTC; the server's own time when
    // it is not valid). The answer object; its integer "id" is the shift's server id. Raises
    // ServerRefusal "Failed to open shift".
    static QCoro::Task<QJsonObject> openShift(double cashInHand, QString token, QString idempotencyKey = {},
                                              QDateTime startTime = {});
    // What a close says of the shift beside its cash: when it ended and its sales.
    struct Totals {
        QDateTime endTime;
        double totalSales = 0;
        qint64 totalOrders = 0;
        // False when the closing cash is the expected cash, nothing having been counted.
        bool cashCounted = true;
    };
    // Closes the shift with that server id ("shiftId"), and that one only, with its totals when given
    // ("endTime" in UTC, "totalSales", "totalOrders", "cashCounted"). A shift the server has closed already (409)
    // counts as closed. Raises ServerRefusal "Failed to close shift".
    static QCoro::Task<QJsonObject> closeShift(qint64 shiftServerId, double closingCash, double cashSales,
                                               QString token, QString idempotencyKey = {},
                                               std::optional<Totals> totals = std::nullopt);
    // The keys of a local shift's open and close: the same for every send of them.
    static QString openKey(const ShiftModel& shift);
    static QString closeKey(const ShiftModel& shift);
    // Raises "Failed to fetch shift history"; one entry that cannot be read fails the whole list.
    static QCoro::Task<QList<ShiftModel>> getShiftHistory(QString token);
};
