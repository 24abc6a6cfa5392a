#include "core/values/report_text.h"

#include <QLocale>

namespace {
const QLocale& reportLocale() {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}
} // namespace

QString ReportText::money(Money amount) {
    const qint64 units = amount.minorUnits();
    const qint64 magnitude = units < 0 ? -units : units;
    // The whole part grouped by the locale, the minor units appended as they are: the amount is exact,
    // never rounded again through a floating-point number.
    QString text = reportLocale().toString(magnitude / Money::minorUnitsPerUnit);
    text += QLatin1Char('.');
    text += QStringLiteral("%1").arg(magnitude % Money::minorUnitsPerUnit, Money::decimals, 10, QLatin1Char('0'));
    return units < 0 ? QLatin1Char('-') + text : text;
}

QString ReportText::percent(double value) {
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QString ReportText::count(qint64 value) {
    return QString::number(value);
}

QString ReportText::rowDate(QDate day) {
    return reportLocale().toString(day, QStringLiteral("dd MMM yyyy"));
}
