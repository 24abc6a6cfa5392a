/*
 * Reads the typed fields of a product form and builds margin texts, barcode values and SKUs. The
 * clock reading and the sequence number come from the caller, so equal inputs give equal results,
 * and finding out whether a SKU is already taken is left to the caller too.
 */
#include "core/values/product_form_rules.h"

std::optional<Money> ProductFormRules::price(const QString& typed) {
    return Money::parse(typed.trimmed());
}

std::optional<qint64> ProductFormRules::wholeNumber(const QString& typed) {
    const QString text = typed.trimmed();
    bool ok = false;
    // A number too large for 64 bits also clears ok and so reads as nothing.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

QString ProductFormRules::marginText(const QString& purchaseTyped, const QString& saleTyped) {
    const Money purchase = price(purchaseTyped).value_or(Money());
    const Money sale = price(saleTyped).value_or(Money());
    if (!sale.isPositive()) {
        return {};
    }
    const Money margin = sale - purchase;
    // Going through Money rounds the percentage to two decimals. A loss keeps its sign in both
    // parts: bought at 150 and sold at 100 gives "-50.00 (-50.00%)".
    const Money percentage = Money::fromDouble(margin.ratioTo(sale) * 100.0);
    return margin.toString() + QStringLiteral(" (") + percentage.toString() + QStringLiteral("%)");
}

QString ProductFormRules::barcodeFromSku(const QString& sku, qint64 epochMilliseconds) {
    QString value;
    for (const QChar c : sku) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            value.append(c);
        }
    }
    // For "STA-0042" at 1765700000123 this appends "000123" to "0042"; the ten characters are then
    // padded to "004200012300".
    value.append(QString::number(epochMilliseconds).mid(7));
    if (value.size() < 12) {
        return value.leftJustified(12, QLatin1Char('0'));
    }
    return value.left(12);
}

QString ProductFormRules::skuPart(const QString& text) {
    QString part;
    for (const QChar c : text) {
        if (part.size() == 3) {
            break;
        }
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) {
            part.append(c);
        } else if (u >= u'a' && u <= u'z') {
            part.append(QChar(u - u'a' + u'A'));
        }
    }
    return part;
}

QString ProductFormRules::skuCandidate(const QString& prefix, const QString& namePart, qint64 sequence) {
    // Only pads, never cuts: 42 gives "0042" and 12345 stays whole.
    const QString number = QString::number(sequence).rightJustified(4, QLatin1Char('0'));
    if (namePart.isEmpty()) {
        return prefix + QLatin1Char('-') + number;
    }
    return prefix + QLatin1Char('-') + namePart + QLatin1Char('-') + number;
}

QString ProductFormRules::skuFallback(const QString& prefix, qint64 epochMilliseconds) {
    return prefix + QLatin1Char('-') + QString::number(epochMilliseconds).mid(7);
}
