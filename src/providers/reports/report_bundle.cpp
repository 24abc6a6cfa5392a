/*
 * Makes two texts from a report's title: a plain name of letters, digits and underscores, and a
 * subtitle with the period.
 */
#include "providers/reports/report_bundle.h"

QString ReportBundle::baseName(const QString& title) {
    QString name;
    // True while the current run already has its "_": "P & L" gives "p_l". A run at the start or
    // the end leaves one too.
    bool gap = false;
    for (const QChar character : title.toLower()) {
        const char16_t code = character.unicode();
        if ((code >= u'a' && code <= u'z') || (code >= u'0' && code <= u'9')) {
            name.append(character);
            gap = false;
        } else if (!gap) {
            name.append(QLatin1Char('_'));
            gap = true;
        }
    }
    return name;
}

QString ReportBundle::subtitle(const QString& title, const std::optional<DateRange>& range) {
    if (!range) {
        return title;
    }
    return title + QStringLiteral("  \u2022  ") + range->text();
}
