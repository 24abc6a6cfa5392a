/*
 * Numbers purchases in one rising series held in _last. The constructor and storedSince raise it
 * to the highest stored number, taken raises it past a single reference, and next steps it by one.
 */
#include "services/purchase_references.h"

#include "models/purchase.h"
#include "services/database/sql_rows.h"

#include <algorithm>

namespace {
// "PUR-" and digits only, at most 18 of them, so that the next number still fits.
constexpr qsizetype referencePrefixLength = 4;
constexpr qsizetype referenceDigitsReach = 18;
} // namespace

PurchaseReferences::PurchaseReferences(SQLite::Database& db) {
    storedSince(db);
}

void PurchaseReferences::storedSince(SQLite::Database& db) {
    // Selects the same form as numberOf: 22 characters are the prefix's 4 and 18 digits, and the
    // second GLOB turns away a tail holding a non-digit.
    const qint64 highest = SqlRows::scalar(
        db, QStringLiteral("SELECT MAX(CAST(SUBSTR(reference, 5) AS INTEGER)) FROM purchases "
                           "WHERE reference GLOB 'PUR-[0-9]*' AND SUBSTR(reference, 5) NOT GLOB '*[^0-9]*' "
                           "AND LENGTH(reference) <= 22"));
    // Moves forward only, so numbers already handed out but not stored yet are not given twice.
    _last = std::max(_last, highest);
}

QString PurchaseReferences::next() {
    return Purchase::referenceFor(++_last);
}

void PurchaseReferences::taken(const QString& reference) {
    if (const std::optional<qint64> number = numberOf(reference)) {
        _last = std::max(_last, *number);
    }
}

std::optional<qint64> PurchaseReferences::numberOf(const QString& reference) {
    const qsizetype digits = reference.size() - referencePrefixLength;
    if (!reference.startsWith(QLatin1String("PUR-")) || digits < 1 || digits > referenceDigitsReach) {
        return std::nullopt;
    }
    qint64 number = 0;
    for (qsizetype at = referencePrefixLength; at < reference.size(); ++at) {
        const QChar digit = reference.at(at);
        // QChar::isDigit would let in digits of other scripts, whose distance from '0' is not
        // their value.
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) {
            return std::nullopt;
        }
        number = number * 10 + (digit.unicode() - '0');
    }
    return number;
}
