#pragma once

#include "core/values/money.h"

// A supplier's account figures, computed from the purchases, payments and credit notes.
struct SupplierBalance {
    double purchased = 0; // sum of the supplier's purchase totals
    double due = 0;       // sum of their unpaid amounts
    double paid = 0;      // sum of every payment to the supplier, on a bill or on account
    double credit = 0;    // sum of the supplier's Open credit notes

    // What the shop owes the supplier (negative when the supplier owes the shop): every bill, less
    // every payment once and every Open credit note once. A payment larger than its bill therefore
    // leaves the supplier owing the difference. Worked out in money, so a balance is settled exactly
    // when it comes to 0.00, and owing when it comes to a paisa or more either way.
    Money netAmount() const {
        return Money::fromDouble(purchased) - Money::fromDouble(paid) - Money::fromDouble(credit);
    }
    double net() const { return netAmount().toDouble(); }
    bool weOwe() const { return netAmount().isPositive(); }
    bool theyOwe() const { return netAmount().isNegative(); }
    bool settled() const { return netAmount().isZero(); }
};
