#pragma once

#include "core/values/money.h"
#include "models/settings.h"

#include <optional>

// The tax one sale is charged. Only the goods are taxed (the lines of catalogue products): mobile
// load, digital transfers and the till's other services never are. The order discount comes off
// before the tax, shared between the goods and the services in proportion to their line totals, so
// a sale discounted to nothing carries no tax.
//
//   taxable goods = goods − discount × goods ÷ subtotal (the goods' share, rounded once), never below 0
//   tax           = taxable goods × rate ÷ 100, rounded once
class SaleTax {
public:
    // The settings' rate while tax is on (enabled, with a percentage); nothing otherwise.
    static std::optional<double> rateOf(const std::optional<Settings>& settings);

    // goods: the goods' line totals; subtotal: every line total; discount: the order discount as
    // charged (between 0 and the subtotal).
    static Money taxableGoods(Money goods, Money subtotal, Money discount);
    static Money of(Money goods, Money subtotal, Money discount, std::optional<double> rate);
};
