#pragma once

#include "core/values/money.h"

#include <QString>
#include <optional>

// The rules of the product forms and of new SKUs that need nothing but their inputs.
class ProductFormRules {
public:
    // A typed price: Money's reading of the trimmed text; nothing when it is not an amount.
    static std::optional<Money> price(const QString& typed);
    // A typed whole number (an optional sign and decimal digits, after trimming); nothing otherwise,
    // so 12.5 and 1,000 are not whole numbers.
    static std::optional<qint64> wholeNumber(const QString& typed);

    // The margin shown while prices are typed: "50.00 (33.33%)" for a purchase price of 100 and a sale
    // price of 150; empty while the sale price is not above 0. A text that is no amount counts as 0.
    static QString marginText(const QString& purchaseTyped, const QString& saleTyped);

    // A barcode value of 12 characters: the SKU's digits, then the epoch milliseconds without their
    // first seven characters, padded on the right with "0" or cut to 12.
    static QString barcodeFromSku(const QString& sku, qint64 epochMilliseconds);

    // Up to three upper-cased ASCII letters and digits of a text: "Star Mart" gives "STA".
    static QString skuPart(const QString& text);
    // Prefix, name part and the sequence (at least four digits) joined by "-", without the name part
    // when it is empty: STA-GRE-0042, STA-0042.
    static QString skuCandidate(const QString& prefix, const QString& namePart, qint64 sequence);
    // The SKU taken when the candidate exists: prefix, "-" and the epoch milliseconds without their
    // first seven characters.
    static QString skuFallback(const QString& prefix, qint64 epochMilliseconds);
};
