#pragma once

#include "core/values/money.h"

// A supplier's account figures, computed from the purchases, payments and credit notes.
struct SupplierBalance {
    Money purchased; // sum of the supplier's purchase totals
    Money due;       // sum of their unpaid amounts
    Money paid;      // sum of every payment to the supplier, on a bill or on account
    Money credit;    // sum of the supplier's Open credit notes

    // What the shop owes the supplier (negative when the supplier owes the shop): every bill, less
    // every payment once and every Open credit note once. A payment larger than its bill therefore
    // leaves the supplier owing the difference. A balance is settled exactly when it comes to 0.00, and
    // owing when it comes to a paisa or more either way.
    Money netAmount() const { return purchased - paid - credit; }
    bool weOwe() const { return netAmount().isPositive(); }
    bool theyOwe() const { return netAmount().isNegative(); }
    bool settled() const { return netAmount().isZero(); }
};
