#pragma once

#include "core/values/money.h"

#include <QString>
#include <optional>

// The amounts the till and its dialogs take: a line's price and discount, the order discount, the
// cash received, a shift's opening and counted cash, a cash in or out. No amount at one shop's till
// reaches 10,000,000, the smallest figure of eight digits: such a figure is a barcode (labels are 8
// to 13 digits) that reached an amount field, never money. The holders refuse it rather than store
// it, whatever typed it.
class TillAmount {
public:
    static constexpr Money ceiling = Money::fromWhole(10'000'000);

    // Whether the till takes the amount: below the ceiling, of either sign.
    static constexpr bool isTaken(Money amount) { return amount.abs() < ceiling; }
    // Nothing for an amount the till takes; else why not, in words for the cashier (translated).
    static std::optional<QString> refusal(Money amount);
};
