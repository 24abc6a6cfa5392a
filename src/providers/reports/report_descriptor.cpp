#include "providers/reports/report_descriptor.h"

#include "core/values/report_text.h"

#include <cstring>

ReportFigure ReportDescriptor::figure(const char* name, const ReportView& view) const {
    for (const ReportFigureOf& candidate : figures) {
        if (std::strcmp(candidate.name, name) == 0) {
            return candidate.of(view);
        }
    }
    return ReportFigure{};
}

QString ReportDescriptor::countLine(qint64 count, const char* words, Money amount) {
    return QString::number(count) + QString::fromUtf8(words) + ReportText::money(amount);
}
