#pragma once

#include "providers/reports_provider.h"

#include <QList>
#include <QStringList>

// A report's shown rows as the texts it exports, and their first column alone.
inline QList<QStringList> reportTexts(ReportsProvider& engine, ReportType type) {
    return engine.exportRowsOf(type);
}

inline QStringList reportFirstColumn(ReportsProvider& engine, ReportType type) {
    QStringList texts;
    for (const QStringList& row : engine.exportRowsOf(type)) {
        texts << row.first();
    }
    return texts;
}
