#pragma once

#include "providers/reports/report_descriptor.h"

#include <QList>

// Every report the engine knows, in the order the report builder lists them. A new report is a
// descriptor in a file of its own and one line here.
class ReportRegistry {
public:
    static const QList<const ReportDescriptor*>& all();
    // The descriptor of the type (every type has one).
    static const ReportDescriptor& of(ReportType type);
    // The place of the type in all().
    static qsizetype indexOf(ReportType type);
};
