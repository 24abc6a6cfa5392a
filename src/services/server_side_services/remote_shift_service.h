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
    static QCoro::Task<QJsonObject> openShift(double cashInHand, QString token);
    // Closes the account's open shift; the request names no shift. Raises "Failed to close shift".
    static QCoro::Task<QJsonObject> closeShift(double closingCash, double cashSales, QString token);
    // Raises "Failed to fetch shift history"; one entry that cannot be read fails the whole list.
    static QCoro::Task<QList<ShiftModel>> getShiftHistory(QString token);
};
