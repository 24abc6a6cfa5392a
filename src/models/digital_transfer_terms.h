#pragma once

#include "core/values/money.h"
#include "models/digital_transaction.h"

#include <QString>

struct CartItem;

// What one digital transfer sold at the till moves, in the three places money lies: the shop's
// account, the sale's total and the cash drawer. The account moves by its stored balance rule
// (DigitalTransaction::balanceChange); the till charges and pays out so that the cash agrees with it:
//
// - "Cash In" raises the account by the amount: the customer sent it to the shop's account, and the
//   shop hands the customer that amount in cash from the drawer.
// - "Cash Out" (and any other type) lowers the account by the amount: the shop sends it to the
//   customer's account, and the customer pays it at the till.
// - The customer pays the fee once: through the account where the balance rule credits it there (a
//   "Cash Out" whose fee is paid from the account: the shop sends the amount less the fee), else at
//   the till. A "Cash In" fee taken from the account lowers the shop's account (the rule's charge on
//   the account); the customer still pays it at the till.
struct DigitalTransferTerms {
    static constexpr const char* cashIn = "Cash In";
    static constexpr const char* cashOut = "Cash Out";
    static constexpr const char* viaAccount = "Account";
    static constexpr const char* viaCash = "Cash";

    QString type;
    Money amount; // the amount transferred
    Money fee;
    QString feePaymentMethod = QString::fromLatin1(viaCash);

    // The terms of a transfer line of the cart, for its whole quantity; a line without a transfer
    // amount counts the old way (its unit price was the amount and the fee together).
    static DigitalTransferTerms ofLine(const CartItem& line);
    // Gives a transfer line its transfer amount (the old way when it has none) and, as its price, what
    // the till charges for it. A line that is not a transfer stays as it is.
    static void settleLine(CartItem& line);

    // What the till charges the customer for the transfer.
    Money charged() const;
    // The cash the drawer hands the customer.
    Money cashHandedOut() const;
    // The transfer as its account records it (the account and the rest are the caller's): the amount,
    // the fee, the method of the fee and the total that a "Cash Out" needs on the account.
    DigitalTransaction transaction() const;

private:
    // The terms of one unit of the line.
    static DigitalTransferTerms unitOf(const CartItem& line);
    bool raisesAccount() const { return type == QLatin1String(cashIn); }
    bool feeReachesAccount() const;
};
