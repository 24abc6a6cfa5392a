#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// One staff member's line of the weekly attendance register, as the account server answers it.
struct RegisterMember {
    qint64 employeeId = 0;
    QString name;
    QString designation;
    QMap<QString, QString> days; // "yyyy-MM-dd" to that day's status word; unmarked days are absent
    double mtd = 0;              // present days of this month

    // Raises AppError when "employeeId" is no server id (ServerId), or "days" is not an object.
    static RegisterMember fromJson(const QJsonObject& object);
};
