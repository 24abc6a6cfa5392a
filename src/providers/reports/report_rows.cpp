/*
 * Derives the list of report types and their titles from the registry's descriptors, so that
 * neither has to be kept in step here.
 */
#include "providers/reports/report_rows.h"

#include "providers/reports/report_registry.h"

const QList<ReportType>& ReportTypes::all() {
    static const QList<ReportType> types = [] {
        QList<ReportType> listed;
        for (const ReportDescriptor* report : ReportRegistry::all()) {
            listed.append(report->type);
        }
        return listed;
    }();
    return types;
}

QString ReportTypes::title(ReportType type) {
    return ReportRegistry::of(type).title;
}
