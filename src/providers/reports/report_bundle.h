#pragma once

#include "core/values/date_range.h"
#include "core/documents/report_export.h"

#include <QString>
#include <QStringList>
#include <optional>

// One generated report as the report builder shows and exports it: its title, its export headers
// and rows, and a one-line summary. The rows are made when asked (a year of invoices is never held
// twice); the bundle is fixed once built.
struct ReportBundle {
    QString title;
    ReportExport report;
    QString summary;
    // The engine's range when the bundle was made: the period of its rows (the subtitle's).
    std::optional<DateRange> range;

    const QStringList& headers() const { return report.headers; }
    qsizetype rowCount() const { return report.rowCount; }
    QStringList row(qsizetype index) const { return report.rowAt(index); }
    bool isEmpty() const { return report.rowCount == 0; }

    // The title in lower case, every run of characters other than a-z and 0-9 made one "_":
    // "Profit & Loss" gives "profit_loss".
    static QString baseName(const QString& title);
    // "Sales Report  •  01-03-2025 - 31-03-2025"; the title alone without a range.
    static QString subtitle(const QString& title, const std::optional<DateRange>& range);
};
