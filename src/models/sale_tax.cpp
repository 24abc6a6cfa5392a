/*
 * Works out a sale's tax from its goods, order discount and rate.
 */
#include "models/sale_tax.h"

std::optional<double> SaleTax::rateOf(const std::optional<Settings>& settings) {
    if (!settings || !settings->enableTax.value_or(false) || !settings->taxPercent) {
        return std::nullopt;
    }
    return settings->taxPercent;
}

Money SaleTax::taxableGoods(Money goods, Money subtotal, Money discount) {
    const Money goodsShare = discount.shareOf(goods, subtotal);
    // Goods 800 of subtotal 1000 with discount 100 bear 80 of it, leaving 720; at 10 percent the
    // tax is 72.
    return Money::max(goods - goodsShare, Money());
}

Money SaleTax::of(Money goods, Money subtotal, Money discount, std::optional<double> rate) {
    if (!rate) {
        return Money();
    }
    return taxableGoods(goods, subtotal, discount).percent(*rate);
}
