#pragma once

#include "models/shift_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

// The account server's shift endpoints. Every request sends the JSON content type.
class RemoteShiftService {
public:
    // The answer object; its integer "id" is the shift's server id. Raises "Failed to open shift".
    static QCoro::Task<QJsonObject> openShift(double cashInHand, QString token, QString idempotencyKey = {});
    // Closes the shift with that server id ("shiftId"), and that one only. A shift the server has
    // closed already (409) counts as closed. Raises "Failed to close shift".
    static QCoro::Task<QJsonObject> closeShift(qint64 shiftServerId, double closingCash, double cashSales,
                                               QString token, QString idempotencyKey = {});
    // The keys of a local shift's open and close: the same for every send of them.
    static QString openKey(const ShiftModel& shift);
    static QString closeKey(const ShiftModel& shift);
    // Raises "Failed to fetch shift history"; one entry that cannot be read fails the whole list.
    static QCoro::Task<QList<ShiftModel>> getShiftHistory(QString token);
};
