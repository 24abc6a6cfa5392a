#pragma once

#include "models/digital_account.h"

#include <QString>

namespace test_support {

// A digital account of the shop at a bank, with its balance.
inline DigitalAccount shopWallet(const QString& bankName, double balance) {
    DigitalAccount wallet;
    wallet.bankName = bankName;
    wallet.accountTitle = QStringLiteral("Corner Shop");
    wallet.accountNumber = QStringLiteral("03001234567");
    wallet.balance = Money::fromDouble(balance);
    return wallet;
}

} // namespace test_support

using test_support::shopWallet;
