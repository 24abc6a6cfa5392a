#pragma once

// A supplier's account figures, computed from the purchases, payments and credit notes.
struct SupplierBalance {
    double purchased = 0; // sum of the supplier's purchase totals
    double due = 0;       // sum of their unpaid amounts
    double paid = 0;      // sum of every payment to the supplier, on a bill or on account
    double credit = 0;    // sum of the supplier's Open credit notes

    // What the shop owes the supplier (negative when the supplier owes the shop): every bill, less
    // every payment once and every Open credit note once. A payment larger than its bill therefore
    // leaves the supplier owing the difference.
    double net() const { return purchased - paid - credit; }
    bool weOwe() const { return net() > tolerance; }
    bool theyOwe() const { return net() < -tolerance; }
    bool settled() const { return !weOwe() && !theyOwe(); }

    static constexpr double tolerance = 0.005;
};
