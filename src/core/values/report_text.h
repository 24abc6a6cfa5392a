#pragma once

#include "core/values/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// How the reports write numbers and dates, on screen and in their exports, in English whatever the
// interface language or the system's locale.
class ReportText {
public:
    // "#,##0.00" under the English (United States) conventions: 1,234.50, 0.00, -12.00. No currency.
    static QString money(Money amount);
    // A percentage with one decimal and "%": 33.3%, -12.5%, 0.0%.
    static QString percent(double value);
    // A whole number as plain decimal digits: 1234, -3.
    static QString count(qint64 value);
    // A row's date, "05 Mar 2025" (English month abbreviations).
    static QString rowDate(QDate day);
    static QString rowDate(const QDateTime& moment) { return rowDate(moment.toLocalTime().date()); }
};
