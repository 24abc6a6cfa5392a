#pragma once

#include <QString>
#include <QStringView>

// The reports' search test: a row matches when the search text is blank (after trimming) or when
// any of its searched texts, lower-cased, holds the search text, lower-cased and not trimmed, as a
// plain substring ("tea" with a leading blank finds "green tea", not "tea bags").
class ReportSearch {
public:
    explicit ReportSearch(const QString& query = QString());

    bool matchesEverything() const { return _everything; }
    // Whether the text, lower-cased, holds the search text.
    bool in(QStringView text) const;
    const QString& query() const { return _query; }

private:
    QString _query;
    QString _lowered;
    bool _everything = true;
    bool _asciiQuery = true;
};

// The reports' order of two texts: lower-cased, by character codes. Negative, 0 or positive.
int compareReportTexts(QStringView a, QStringView b);
