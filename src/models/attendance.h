#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

// One working day of the signed-in user, as the account server keeps it (attendance is never stored
// on this computer).
struct Attendance {
    std::optional<QDateTime> workDate;
    std::optional<QDateTime> checkIn;  // local time
    std::optional<QDateTime> checkOut; // local time
    QString status = QStringLiteral("Present");

    // Check-out less check-in, once both are known.
    std::optional<std::chrono::milliseconds> worked() const;

    // Raises AppError when "id" or "userId" is not an integer, or "memberName", "memberRole" or
    // "note" not a text (null is accepted for each).
    static Attendance fromJson(const QJsonObject& object);
};
