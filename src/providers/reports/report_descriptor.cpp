/*
 * Looks up a report's figures by name and makes its summary lines. The two summary makers return
 * functions that run later, with the report and the view of that moment, and both leave the
 * wording to countLine().
 */
#include "providers/reports/report_descriptor.h"

#include "core/values/report_text.h"

#include <QDebug>
#include <cstring>

ReportFigure ReportDescriptor::figure(const char* name, const ReportView& view) const {
    for (const ReportFigureOf& candidate : figures) {
        // Compares the characters, as equal names may lie at different addresses.
        if (std::strcmp(candidate.name, name) == 0) {
            return candidate.of(view);
        }
    }
    qWarning().noquote() << title + QStringLiteral(" has no figure ") + QString::fromLatin1(name);
    // Holds the variant's first type, a qint64 of 0; the typed figure() finds no Money in it and
    // returns an empty one.
    return ReportFigure{};
}

std::function<QString(const ReportDescriptor&, const ReportView&)>
ReportDescriptor::countSummary(ReportFigureKey<qint64> count, const char* words,
                               ReportFigureKey<Money> amount) {
    // words is kept as a bare pointer, so it must outlive the returned function, as a string
    // literal does.
    return [count, words, amount](const ReportDescriptor& report, const ReportView& view) {
        return countLine(report.figure(count, view), words, report.figure(amount, view));
    };
}

std::function<QString(const ReportDescriptor&, const ReportView&)>
ReportDescriptor::shownSummary(const char* words, ReportFigureKey<Money> amount) {
    return [words, amount](const ReportDescriptor& report, const ReportView& view) {
        // The count follows the search, while the amount follows whatever its figure is computed
        // from.
        return countLine(view.shownCount(), words, report.figure(amount, view));
    };
}

QString ReportDescriptor::countLine(qint64 count, const char* words, Money amount) {
    // words brings its own spaces, and is read as UTF-8 because it may hold a bullet.
    return QString::number(count) + QString::fromUtf8(words) + ReportText::money(amount);
}
