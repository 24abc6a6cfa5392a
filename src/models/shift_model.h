#pragma once

#include "core/values/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class ValueSource;

// One cashier's stint at the cash register: opened with the cash in the drawer, closed with the
// totals of the user's sales.
struct ShiftModel {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 userId = 0;
    QString userName;
    Money cashInHand;
    QDateTime startTime;
    std::optional<QDateTime> endTime;
    Money totalSales;
    qint64 totalOrders = 0;
    QString status = QStringLiteral("active");
    QDateTime createdOn; // an unset time is written as the moment of writing
    qint64 isSynced = 0;
    // The cash counted in the drawer when the shift was closed; nothing when it was closed without a
    // count (the expected cash then stands for it) or is still open.
    std::optional<Money> closingCash;

    // The row, times as canonical local text, amounts as REAL numbers.
    QVariantMap toMap() const;

    // Reads a row strictly: a value of another kind than its column's fails the read.
    static ShiftModel fromMap(const QVariantMap& map);
    static ShiftModel fromSource(const ValueSource& source);
    // Reads one shift of the server's history (snake-case keys, the counted cash under
    // "closing_cash", none when "cash_counted" is false); times with a zone are turned into local
    // time. The server's "id" becomes the server id; the shift counts as synced.
    static ShiftModel fromJson(const QJsonObject& object);

    // A copy with the ids and the sync flag replaced where given.
    struct Changes {
        std::optional<std::optional<qint64>> id;
        std::optional<std::optional<qint64>> serverId;
        std::optional<qint64> isSynced;
    };
    ShiftModel copyWith(const Changes& changes) const;
};

// The totals of one user's orders within a shift's window, and the drawer's cash in and out of the
// same window: the cash entries, and the cash handed to customers for their "Cash In" transfers.
struct ShiftSummary {
    Money totalSales;
    Money cashSales;
    qint64 totalOrders = 0;
    Money cashIn;
    Money cashOut;
    Money transferPayouts;

    // The cash the drawer should hold: the opening cash, the cash sales and the cash put in, less the
    // cash taken out and the cash handed out for transfers.
    Money expectedCash(Money cashInHand) const;

    // {"totalSales", "cashSales", "totalOrders", "cashIn", "cashOut", "transferPayouts"}
    QVariantMap toMap() const;
};
