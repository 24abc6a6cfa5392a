#pragma once

#include "core/values/money.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// A digital transfer's own figures on the order line that sold it: its type, the amount its account
// moved and the fee, as the transfer's transaction records them. They stay on this computer (the
// server gets the line without them), so that a receipt can say what was handed out: a "Cash In"
// line itself charges only its fee. OrderLine writes and reads them.
struct OrderLineTransfer {
    static inline const QString typeKey = QStringLiteral("transferType");
    static inline const QString amountKey = QStringLiteral("transferAmount");
    static inline const QString feeKey = QStringLiteral("transferFee");

    QString type;
    Money amount;
    Money fee;

    bool operator==(const OrderLineTransfer&) const = default;

    // A stored line's fields as the server gets them.
    static void removeFrom(QVariantMap& line);

    // What a receipt prints under the line: "Cash paid out: <amount> | Fee: <fee>" for a "Cash In",
    // "Transfer: <amount> | Fee: <fee>" for any other transfer, each amount written by `money`.
    QString note(const std::function<QString(Money)>& money) const;
};
